#include "painter_canvas.hpp"

#include <QPen>
#include <algorithm>

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);  // one device pixel wide at any scale: crisp lines
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

void PainterCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    // 64-bit sums: extreme arguments neither overflow nor wrap.
    const std::int64_t left = std::min(X1, X2);
    const std::int64_t top = std::min(Y1, Y2);
    const std::int64_t width = std::int64_t{std::max(X1, X2)} - left;
    const std::int64_t height = std::int64_t{std::max(Y1, Y2)} - top;
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
        return;
    }
    const QRect covered(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                        static_cast<int>(height));
    if (width <= 2 || height <= 2) {
        painter_.fillRect(covered, Qt::black);  // nothing but outline
        return;
    }
    painter_.fillRect(covered, Qt::white);
    painter_.drawRect(covered.adjusted(0, 0, -1, -1));
}
