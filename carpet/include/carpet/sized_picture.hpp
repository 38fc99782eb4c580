#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "carpet/canvas.hpp"
#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"

// The carpet as a picture of its own, S x S pixels at any depth, for posters and print:
// its outermost square is the picture's edge, Rectangle(0, 0, S, S), and every square
// inside is worked out with the window's arithmetic. Drawn in bands of rows, so that a
// picture far larger than memory streams to its file.
namespace carpet {

inline constexpr std::int32_t kMinPictureSize = 3;
inline constexpr std::int32_t kMaxPictureSize = 65536;
inline constexpr std::int32_t kMinDepth = 1;
inline constexpr std::int32_t kMaxDepth = 64;
// The side of the window's finest squares (405 / 3^4), which depth "auto" keeps.
inline constexpr std::int32_t kFinestSquare = 5;

// The largest depth d with size >= 5 * 3^(d - 1), and at least 1: 5 at the window's 405
// pixels, 7 at 4,096, 8 at 16,384, 9 at 65,536.
std::int32_t AutoDepth(std::int32_t size);

// DrawCarpet's squares, in its order, with two savings that change no pixel: a square
// whose outline covers all of it (2 pixels or less across, once rounded) is drawn but not
// divided, and only the squares that cross rows first_row to end_row - 1 are drawn.
void DrawCarpetRows(Canvas& canvas, const Pattern& pattern, std::int32_t levels, double X1,
                    double Y1, double X2, double Y2, std::int64_t first_row, std::int64_t end_row);

// Precondition of every function below that takes a picture's depth: at least kMinDepth.
// Below it DrawSizedPicture draws nothing, and DrawPictureInBands and PictureRows refuse.

// The picture of size S: every square of DrawCarpetRows on (0, 0)-(S, S).
void DrawSizedPicture(Canvas& canvas, const Pattern& pattern, std::int32_t size,
                      std::int32_t depth);

// Draws the picture of size S a band of rows at a time into one raster rows_per_band rows
// high, reused, and hands each band to take with the picture's row its first row shows and
// how many of its rows belong to the picture. Stops, returning false, when take does or
// when depth is below kMinDepth.
using TakeBand =
    std::function<bool(const RasterCanvas& band, std::int32_t first_row, std::int32_t rows)>;
bool DrawPictureInBands(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                        std::int32_t rows_per_band, const TakeBand& take);
// The same for the picture's rows first_row to end_row - 1 alone, the first band at
// first_row: a part of the picture, as one of several workers draws it.
bool DrawPictureRowsInBands(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                            std::int32_t rows_per_band, std::int32_t first_row,
                            std::int32_t end_row, const TakeBand& take);

// The picture's rows sorted into classes of rows with the same pixels, so that each class
// is painted once however many rows show it. Most carpets have few: the rows of a square
// that is not divided differ only at its outline, and cells alike show alike rows; and a
// level that would change no pixel is left out, so depth past the pixel adds none.
// Made in a pass over the rows that paints nothing; after that it is only read, so
// threads may paint classes at once.
class PictureRows {
  public:
    // An empty picture when depth is below kMinDepth.
    PictureRows(const Pattern& pattern, std::int32_t size, std::int32_t depth);
    ~PictureRows();
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;

    bool Empty() const { return class_of_.empty(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(class_of_.size()); }
    std::int32_t Classes() const { return static_cast<std::int32_t>(first_row_.size()); }
    std::int32_t ClassOf(std::int32_t row) const {
        return class_of_[static_cast<std::size_t>(row)];
    }
    // The class's pixels, Size() ColourIndex values (black or white), into row.
    void PaintClass(std::int32_t row_class, std::uint8_t* row) const;

  private:
    struct Squares;
    Pattern pattern_;
    std::int32_t depth_;
    std::unique_ptr<const Squares> squares_;
    std::vector<std::int32_t> class_of_;   // each row's class
    std::vector<std::int32_t> first_row_;  // each class's first row
};

// How many squares DrawCarpetRows draws on all rows, counted up to limit and no further
// (so that a caller asking "more than limit?" pays for limit squares at most).
std::uint64_t SquareCount(const Pattern& pattern, std::int32_t levels, double X1, double Y1,
                          double X2, double Y2, std::uint64_t limit);
// The same for the picture of size S.
std::uint64_t SquareCount(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                          std::uint64_t limit);

}  // namespace carpet
