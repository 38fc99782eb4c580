#include "painter_canvas.hpp"

#include <QImage>
#include <QPen>
#include <algorithm>

namespace {

bool OnePixelPerUnit(const QPainter& painter) {
    return painter.device() != nullptr && painter.device()->devicePixelRatioF() == 1.0 &&
           painter.worldTransform().isIdentity();
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, carpet::Pixel background) : painter_(painter) {
    if (OnePixelPerUnit(painter)) {
        raster_.emplace(background, painter.device()->width(), painter.device()->height());
        return;
    }
    painter_.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);  // one device pixel wide at any scale: crisp lines
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

PainterCanvas::~PainterCanvas() {
    Flush();
}

void PainterCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    if (!raster_) {
        Stroke(X1, Y1, X2, Y2);
        return;
    }
    raster_->Rectangle(X1, Y1, X2, Y2);
    const auto clamp = [](std::int32_t v, int high) {
        return std::clamp<std::int64_t>(v, 0, high);
    };
    const auto left = clamp(std::min(X1, X2), raster_->Width());
    const auto right = clamp(std::max(X1, X2), raster_->Width());
    const auto top = clamp(std::min(Y1, Y2), raster_->Height());
    const auto bottom = clamp(std::max(Y1, Y2), raster_->Height());
    if (right > left && bottom > top) {
        drawn_ |= QRect(static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right - left), static_cast<int>(bottom - top));
    }
}

void PainterCanvas::Flush() {
    if (!raster_ || drawn_.isEmpty()) {
        return;
    }
    // Opaque RGB32, which the painter copies row by row onto its own RGB32 or ARGB32.
    QImage image(drawn_.size(), QImage::Format_RGB32);
    const std::size_t stride = static_cast<std::size_t>(raster_->Width());
    for (int y = 0; y < drawn_.height(); ++y) {
        const carpet::Pixel* from = raster_->Pixels().data() +
                                    static_cast<std::size_t>(drawn_.top() + y) * stride +
                                    static_cast<std::size_t>(drawn_.left());
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < drawn_.width(); ++x) {
            to[x] = 0xFF000000u | from[x];
        }
    }
    painter_.drawImage(drawn_.topLeft(), image);
    drawn_ = QRect();
}

void PainterCanvas::Stroke(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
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
    // Qt's outline of a rectangle covers one pixel more to the right and below, so the
    // outline is drawn one pixel smaller.
    painter_.fillRect(covered, Qt::white);
    painter_.drawRect(covered.adjusted(0, 0, -1, -1));
}
