#pragma once

#include "carpet/canvas.hpp"
#include "forms/canvas.hpp"

// The carpet's drawing operation on a form's canvas: GDI's Rectangle with the DC's
// default pen and brush.
class GdiCanvas final : public carpet::Canvas {
  public:
    explicit GdiCanvas(forms::TCanvas& canvas) : canvas_(canvas) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        canvas_.Rectangle(X1, Y1, X2, Y2);
    }

  private:
    forms::TCanvas& canvas_;
};
