#include "painter_canvas.hpp"

#include <QImage>
#include <QPen>
#include <algorithm>
#include <cstdint>

namespace {

bool OnePixelPerUnit(const QPainter& painter) {
    return painter.device() != nullptr && painter.device()->devicePixelRatioF() == 1.0 &&
           painter.worldTransform().isIdentity();
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, carpet::Pixel background, QImage* frame)
    : painter_(painter),
      background_(background),
      frame_(frame),
      rasterised_(OnePixelPerUnit(painter)) {
    if (rasterised_) {
        return;  // the raster comes with the first rectangle: a paint without one costs nothing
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
    if (!rasterised_) {
        Stroke(X1, Y1, X2, Y2);
        return;
    }
    if (!raster_) {
        raster_.emplace(background_, painter_.device()->width(), painter_.device()->height());
    }
    raster_->Rectangle(X1, Y1, X2, Y2);
    // The part of the device drawn on, as plain numbers: this runs for every square.
    const int left = std::max(std::min(X1, X2), 0);
    const int right = std::min(std::max(X1, X2), raster_->Width());
    const int top = std::max(std::min(Y1, Y2), 0);
    const int bottom = std::min(std::max(Y1, Y2), raster_->Height());
    if (right > left && bottom > top) {
        drawn_.left = std::min(drawn_.left, left);
        drawn_.top = std::min(drawn_.top, top);
        drawn_.right = std::max(drawn_.right, right);
        drawn_.bottom = std::max(drawn_.bottom, bottom);
    }
}

void PainterCanvas::Flush() {
    if (!raster_ || drawn_.right <= drawn_.left) {
        return;
    }
    const QRect drawn(drawn_.left, drawn_.top, drawn_.right - drawn_.left,
                      drawn_.bottom - drawn_.top);
    // Opaque RGB32, which the painter copies row by row onto its own RGB32 or ARGB32.
    // Straight from the raster's colour indices: only the drawn part is converted.
    QImage own;
    QImage& image = frame_ != nullptr ? *frame_ : own;
    if (image.size() != drawn.size() || image.format() != QImage::Format_RGB32) {
        image = QImage(drawn.size(), QImage::Format_RGB32);
    }
    const QRgb first = 0xFF000000u | raster_->Colours()[0];
    const QRgb second = 0xFF000000u | raster_->Colours()[1];
    const QRgb third = 0xFF000000u | raster_->Colours()[2];
    const std::size_t stride = static_cast<std::size_t>(raster_->Width());
    const std::size_t width = static_cast<std::size_t>(drawn.width());
    const std::uint8_t* from = raster_->Indices().data() +
                               static_cast<std::size_t>(drawn.top()) * stride +
                               static_cast<std::size_t>(drawn.left());
    auto* row = image.bits();  // one detach check, not one a row
    const auto image_stride = static_cast<std::size_t>(image.bytesPerLine());
    for (int y = 0; y < drawn.height(); ++y, from += stride, row += image_stride) {
        const std::uint8_t* __restrict index = from;
        auto* __restrict const to = reinterpret_cast<QRgb*>(row);
        // Compares and selects, which compilers vectorise, where a table lookup is not.
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned at = index[x];
            to[x] = at == 0 ? first : at == 1 ? second : third;
        }
    }
    painter_.drawImage(drawn.topLeft(), image);
    drawn_ = Extent();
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
