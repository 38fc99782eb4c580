#pragma once

#include <cstdint>

#include "carpet/canvas.hpp"
#include "carpet/pattern.hpp"
#include "carpet/random_source.hpp"

namespace carpet {

// Fixed values of one pass.
inline constexpr std::int32_t kLevels = 5;
inline constexpr double kSquareLow = 1.0;
inline constexpr double kSquareHigh = 406.0;

// A cell is on exactly when its draw is strictly greater than 0.5.
constexpr bool CellIsOn(long double draw) {
    return draw > 0.5L;
}

// One third of the way from near to far: near * 2 / 3 + far / 3, worked out in extended
// precision and then stored as a double, as every corner of the carpet is.
double ThirdPoint(double near_end, double far_end);

// One draw from the source, as a cell's flag.
bool RandomCell(RandomSource& source);

// Nine draws into pattern, row by row, column by column.
void FillPattern(Pattern& pattern, RandomSource& source);

// Draws the square and, while levels remain, the cells that pattern switches on,
// depth-first in row-major order. A level count of 0 or below draws nothing.
void DrawCarpet(Canvas& canvas, const Pattern& pattern, std::int32_t levels, double X1, double Y1,
                double X2, double Y2);

// The whole carpet of a pattern: five levels on the square (1, 1)-(406, 406).
void DrawPicture(Canvas& canvas, const Pattern& pattern);

// One press: seed from the tick count, fill the pattern, draw the picture.
void RunPass(Canvas& canvas, Pattern& pattern, RandomSource& source, std::uint32_t tick_count);

// How many rectangles the picture of a pattern with k cells on consists of.
constexpr long RectangleCount(int cells_on) {
    const long k = cells_on;
    return 1 + k + k * k + k * k * k + k * k * k * k;
}

// Rounds half to even, as the carpet's coordinates are rounded for the canvas: the
// nearest 64-bit integer, of which the low 32 bits are kept.
std::int32_t RoundCoordinate(double value);

// Milliseconds on the steady clock, from a start the platform picks, truncated to 32 bits.
std::uint32_t TickCount();

}  // namespace carpet
