#pragma once

#include <QPainter>

#include "carpet/canvas.hpp"

// Rectangle as the Windows program's GDI draws it, through a QPainter: a one-pixel black
// outline on the covered pixels' border, white inside. Qt's outline of a rectangle covers
// one pixel more to the right and below, so the outline is drawn one pixel smaller.
class PainterCanvas final : public carpet::Canvas {
  public:
    explicit PainterCanvas(QPainter& painter);
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;

  private:
    QPainter& painter_;
};
