#include "carpet/raster_canvas.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace carpet {

RasterCanvas::RasterCanvas(Pixel background, int width, int height)
    : colours_{background, kBlack, kWhite},
      width_(width),
      height_(height),
      indices_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
               kBackgroundIndex) {}

std::vector<Pixel> RasterCanvas::Pixels() const {
    std::vector<Pixel> pixels(indices_.size());
    const std::uint8_t* __restrict index = indices_.data();
    Pixel* __restrict pixel = pixels.data();
    const Pixel background = colours_[kBackgroundIndex];
    const Pixel outline = colours_[kBlackIndex];
    const Pixel fill = colours_[kWhiteIndex];
    // Compares and selects, which compilers vectorise, where a table lookup is not.
    for (std::size_t i = 0; i < indices_.size(); ++i) {
        const unsigned at = index[i];
        pixel[i] = at == kBlackIndex ? outline : at == kWhiteIndex ? fill : background;
    }
    return pixels;
}

namespace {

// Rows of N bytes: all black, and an outline's left and right ends.
template <std::size_t N>
struct RowEnds {
    std::uint8_t black[N];
    std::uint8_t left[N];
    std::uint8_t right[N];
    constexpr RowEnds() : black{}, left{}, right{} {
        for (std::size_t i = 0; i < N; ++i) {
            black[i] = kBlackIndex;
            left[i] = i == 0 ? kBlackIndex : kWhiteIndex;
            right[i] = i == N - 1 ? kBlackIndex : kWhiteIndex;
        }
    }
};

// An outline N + 1 to 2N pixels wide: each row two overlapping copies of N bytes, which
// compilers turn into a store or two each, where a memset a row would cost a call. The
// carpet's squares are mostly this small (5, 15 and 45 pixels wide).
template <std::size_t N>
void FillOutline(std::uint8_t* top_row, std::uint8_t* bottom_row, std::size_t width,
                 std::size_t stride) {
    static constexpr RowEnds<N> kEnds;
    const auto copy_row = [width](std::uint8_t* row, const std::uint8_t* left,
                                  const std::uint8_t* right) {
        std::memcpy(row + width - N, right, N);
        std::memcpy(row, left, N);
    };
    copy_row(top_row, kEnds.black, kEnds.black);
    for (std::uint8_t* row = top_row + stride; row < bottom_row; row += stride) {
        copy_row(row, kEnds.left, kEnds.right);
    }
    copy_row(bottom_row, kEnds.black, kEnds.black);
}

}  // namespace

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
    std::uint8_t* row = indices_.data() + Offset(static_cast<int>(x0), static_cast<int>(y0));
    if (left == x0 && last_x == x1 && top == y0 && last_y == y1 && width >= 2 && y1 > y0) {
        // Wholly inside the area, as every square of the carpet is: a plain outline.
        const auto stride = static_cast<std::size_t>(width_);
        std::uint8_t* const bottom_row = row + static_cast<std::size_t>(y1 - y0) * stride;
        if (width > 4 && width <= 8) {
            FillOutline<4>(row, bottom_row, width, stride);
            return;
        }
        if (width > 8 && width <= 16) {
            FillOutline<8>(row, bottom_row, width, stride);
            return;
        }
        if (width > 16 && width <= 32) {
            FillOutline<16>(row, bottom_row, width, stride);
            return;
        }
        if (width > 32 && width <= 64) {
            FillOutline<32>(row, bottom_row, width, stride);
            return;
        }
        std::memset(row, kBlackIndex, width);
        for (row += stride; row < bottom_row; row += stride) {
            row[0] = kBlackIndex;
            std::memset(row + 1, kWhiteIndex, width - 2);
            row[width - 1] = kBlackIndex;
        }
        std::memset(bottom_row, kBlackIndex, width);
        return;
    }
    for (std::int64_t y = y0; y <= y1; ++y) {
        // Each row from the first, so the pointer never steps past the last one.
        row = indices_.data() + Offset(static_cast<int>(x0), static_cast<int>(y));
        if (y == top || y == last_y) {
            std::memset(row, kBlackIndex, width);
            continue;
        }
        // Interior rows: white, with the outline's columns where they fall inside the area.
        std::memset(row, kWhiteIndex, width);
        if (left == x0) {
            row[0] = kBlackIndex;
        }
        if (last_x == x1) {
            row[width - 1] = kBlackIndex;
        }
    }
}

}  // namespace carpet
