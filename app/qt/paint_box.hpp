#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "carpet/canvas.hpp"

// A drawing area that paints nothing of its own: what it shows comes from OnPaint, on a
// canvas whose origin is its corner and which is clipped to it.
class TPaintBox final : public QWidget {
  public:
    explicit TPaintBox(QWidget* parent);

    std::function<void(carpet::Canvas& Canvas)> OnPaint;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The last paint's converted picture, its memory kept for the next.
    QImage frame_;
};
