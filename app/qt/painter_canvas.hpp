#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <limits>
#include <optional>

#include "carpet/canvas.hpp"
#include "carpet/raster_canvas.hpp"

// Rectangle as the Windows program's GDI draws it, through a QPainter: a one-pixel black
// outline on the covered pixels' border, white inside.
//
// Where a logical pixel is a device pixel, the rectangles are drawn by the core's raster
// canvas on the background the painter already shows, and reach the painter as one
// opaque image when the canvas goes, which it copies without blending: QPainter costs
// about 0.3 microseconds a rectangle, which for the thousands of small squares of a
// dense carpet is many times the raster canvas. On a denser screen each rectangle is
// painted with a cosmetic pen instead, so that outlines stay one device pixel wide.
class PainterCanvas final : public carpet::Canvas {
  public:
    // background: the flat colour under what is drawn. frame: where the drawn part is
    // converted before it reaches the painter, kept by the caller from paint to paint so
    // that a paint need not map and fault in fresh memory; nullptr for one of its own.
    PainterCanvas(QPainter& painter, carpet::Pixel background, QImage* frame = nullptr);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;

  private:
    void Stroke(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
    void Flush();

    QPainter& painter_;
    carpet::Pixel background_;
    QImage* frame_;
    bool rasterised_;
    // Where logical pixels are device pixels, from the first rectangle on; only the part
    // drawn on is shown.
    std::optional<carpet::RasterCanvas> raster_;
    // The part of it drawn on: nothing until a rectangle covers a pixel.
    struct Extent {
        int left = std::numeric_limits<int>::max();
        int top = std::numeric_limits<int>::max();
        int right = std::numeric_limits<int>::min();
        int bottom = std::numeric_limits<int>::min();
    } drawn_;
};
