#pragma once

#include <array>

#include "carpet/recording_canvas.hpp"

namespace carpet_test {

// Rectangles no carpet draws, for checking a canvas against the raster canvas: thin,
// empty, swapped, overlapping, and crossing every edge of the 560 x 485 area, some by far
// (within the 27-bit coordinates that GDI supports).
inline constexpr std::array<carpet::Rect, 14> kOddRectangles{{
    {10, 10, 30, 20},
    {40, 10, 41, 30},
    {50, 10, 70, 11},
    {80, 10, 82, 12},
    {100, 30, 90, 10},
    {120, 10, 120, 30},
    {-5, -5, 6, 6},
    {550, 470, 600, 520},
    {300, -10, 320, 5},
    {-20, 200, 3, 220},
    {200, 300, 260, 360},
    {210, 310, 250, 350},
    {400, 100, 1 << 26, 110},
    {-(1 << 26), 400, 30, 1 << 26},
}};

}  // namespace carpet_test
