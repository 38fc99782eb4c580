#include "carpet/raster_canvas.hpp"

#include <algorithm>
#include <utility>

namespace carpet {

RasterCanvas::RasterCanvas(Pixel background, int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background) {}

void RasterCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    // The rectangle is normalised, as GDI does; 64-bit sums keep extreme arguments exact.
    std::int64_t left = X1, right = X2, top = Y1, bottom = Y2;
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    // Covered pixels, inclusive; nothing when either side is empty.
    const std::int64_t last_x = right - 1;
    const std::int64_t last_y = bottom - 1;
    if (last_x < left || last_y < top) {
        return;
    }
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(last_x, width_ - 1);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(last_y, height_ - 1);
    if (x0 > x1 || y0 > y1) {
        return;
    }
    for (std::int64_t y = y0; y <= y1; ++y) {
        Pixel* row = pixels_.data() + Offset(0, static_cast<int>(y));
        Pixel* first = row + x0;
        Pixel* last = row + x1 + 1;
        if (y == top || y == last_y) {
            std::fill(first, last, kBlack);
            continue;
        }
        std::fill(first, last, kWhite);
        if (left == x0) {
            row[left] = kBlack;
        }
        if (last_x == x1) {
            row[last_x] = kBlack;
        }
    }
}

}  // namespace carpet
