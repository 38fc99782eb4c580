#pragma once

#include <QPushButton>
#include <QWidget>

#include "carpet/carpet.hpp"
#include "paint_box.hpp"

// The program's one window: the drawing area and the button that draws a new carpet.
class TForm1 final : public QWidget {
  public:
    TForm1();

    QPushButton* const Button1;
    TPaintBox* const PaintBox1;

    // One press: a fresh pattern from the tick count, painted at once.
    void Button1Click();

  private:
    // The last carpet, at every paint; before the first press there is none.
    void PaintBox1Paint(carpet::Canvas& Canvas) const;

    bool carpet_drawn_ = false;
};

// The pattern of the last press; all off before the first.
extern carpet::Pattern Pattern;
