#include "carpet/raster_canvas.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace carpet {

RasterCanvas::RasterCanvas(Pixel background, int width, int height)
    : background_(background),
      width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background) {}

// The smallest squares of a carpet are 5 pixels wide, and thousands of them make up the
// densest picture: each of their rows is written as two overlapping 4-pixel copies, which
// compilers turn into two vector stores, instead of a loop.
void RasterCanvas::FillSmallOutline(Pixel* top_row, Pixel* bottom_row, std::size_t width) {
    static constexpr Pixel kBlackRow[4] = {kBlack, kBlack, kBlack, kBlack};
    static constexpr Pixel kLeftEdge[4] = {kBlack, kWhite, kWhite, kWhite};
    static constexpr Pixel kRightEdge[4] = {kWhite, kWhite, kWhite, kBlack};
    const auto copy_row = [width](Pixel* row, const Pixel* left, const Pixel* right) {
        std::memcpy(row + width - 4, right, sizeof kBlackRow);
        std::memcpy(row, left, sizeof kBlackRow);
    };
    copy_row(top_row, kBlackRow, kBlackRow);
    for (Pixel* row = top_row + width_; row < bottom_row; row += width_) {
        copy_row(row, kLeftEdge, kRightEdge);
    }
    copy_row(bottom_row, kBlackRow, kBlackRow);
}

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
    const auto width = static_cast<std::size_t>(x1 - x0 + 1);
    Pixel* row = pixels_.data() + Offset(static_cast<int>(x0), static_cast<int>(y0));
    if (left == x0 && last_x == x1 && top == y0 && last_y == y1 && width >= 2 && y1 > y0) {
        // Wholly inside the area, as every square of the carpet is: a plain outline.
        Pixel* const bottom_row = row + (y1 - y0) * width_;
        if (width >= 5 && width <= 8) {
            FillSmallOutline(row, bottom_row, width);
            return;
        }
        std::fill_n(row, width, kBlack);
        for (row += width_; row < bottom_row; row += width_) {
            row[0] = kBlack;
            std::fill_n(row + 1, width - 2, kWhite);
            row[width - 1] = kBlack;
        }
        std::fill_n(bottom_row, width, kBlack);
        return;
    }
    for (std::int64_t y = y0; y <= y1; ++y) {
        // Each row from the first, so the pointer never steps past the last one.
        row = pixels_.data() + Offset(static_cast<int>(x0), static_cast<int>(y));
        if (y == top || y == last_y) {
            std::fill_n(row, width, kBlack);
            continue;
        }
        // Interior rows: white, with the outline's columns where they fall inside the area.
        std::fill_n(row, width, kWhite);
        if (left == x0) {
            row[0] = kBlack;
        }
        if (last_x == x1) {
            row[width - 1] = kBlack;
        }
    }
}

}  // namespace carpet
