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
    // Corners far outside are pulled in to just outside, where their outline stays unseen.
    // That keeps the numbers small, and it avoids a quirk of Qt's: a cosmetic outline that
    // starts well off the left or top edge loses its far corner pixel.
    constexpr int kNear = -1;
    constexpr int kFar = 1 << 20;
    const int left = std::clamp(std::min(X1, X2), kNear, kFar);
    const int top = std::clamp(std::min(Y1, Y2), kNear, kFar);
    const int right = std::clamp(std::max(X1, X2), kNear, kFar);
    const int bottom = std::clamp(std::max(Y1, Y2), kNear, kFar);
    if (right - left < 1 || bottom - top < 1) {
        return;
    }
    const QRect covered(left, top, right - left, bottom - top);
    if (covered.width() <= 2 || covered.height() <= 2) {
        painter_.fillRect(covered, Qt::black);  // nothing but outline
        return;
    }
    painter_.fillRect(covered, Qt::white);
    painter_.drawRect(covered.adjusted(0, 0, -1, -1));
}
