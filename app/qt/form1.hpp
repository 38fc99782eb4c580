#pragma once

#include <QPushButton>
#include <QWidget>

#include "carpet/pattern.hpp"
#include "carpet/press_state.hpp"
#include "paint_box.hpp"

// The program's one window: the drawing area and the button that draws a new carpet.
class TForm1 final : public QWidget {
  public:
    TForm1();

    QPushButton* const Button1;
    TPaintBox* const PaintBox1;

    // One press: a fresh pattern from the tick count, painted at once.
    void Button1Click();

    // The pattern of the last press; all off before the first.
    const carpet::Pattern& Pattern() const { return presses_.Pattern(); }

  private:
    carpet::PressState presses_;
};
