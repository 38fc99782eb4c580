#include "carpet/sized_picture.hpp"

#include <algorithm>

#include "carpet/carpet.hpp"

namespace carpet {

namespace {

// One third of the way, as the window's recursion works it out.
double ThirdPoint(double near_end, double far_end) {
    const long double near_ld = near_end;
    const long double far_ld = far_end;
    return static_cast<double>(near_ld * 2.0L / 3.0L + far_ld / 3.0L);
}

struct Rows {
    std::int64_t first;
    std::int64_t end;
};

// Calls visit(X1, Y1, X2, Y2) for every square drawn, in order; visit returns false to
// stop the walk, and Walk then returns false too.
template <typename Visit>
bool Walk(const Pattern& pattern, std::int32_t levels, double X1, double Y1, double X2, double Y2,
          Rows rows, Visit& visit) {
    if (levels <= 0) {
        return true;
    }
    const std::int32_t left = RoundCoordinate(X1);
    const std::int32_t top = RoundCoordinate(Y1);
    const std::int32_t right = RoundCoordinate(X2);
    const std::int32_t bottom = RoundCoordinate(Y2);
    // Squares lie inside their parents, so nothing under one outside the rows shows there.
    if (bottom <= rows.first || top >= rows.end) {
        return true;
    }
    if (!visit(left, top, right, bottom)) {
        return false;
    }
    const std::int64_t across = std::int64_t{right} - left;
    const std::int64_t down = std::int64_t{bottom} - top;
    if (levels == 1 || across <= 2 || down <= 2) {
        return true;
    }
    const double xs[] = {X1, ThirdPoint(X1, X2), ThirdPoint(X2, X1), X2};
    const double ys[] = {Y1, ThirdPoint(Y1, Y2), ThirdPoint(Y2, Y1), Y2};
    for (int row = 1; row <= Pattern::kSide; ++row) {
        for (int column = 1; column <= Pattern::kSide; ++column) {
            if (pattern(row, column) && !Walk(pattern, levels - 1, xs[column - 1], ys[row - 1],
                                              xs[column], ys[row], rows, visit)) {
                return false;
            }
        }
    }
    return true;
}

// Draws rows first_row onwards of a picture onto a band whose top row is row 0.
class ShiftedCanvas final : public Canvas {
  public:
    ShiftedCanvas(Canvas& band, std::int32_t first_row) : band_(band), first_row_(first_row) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        band_.Rectangle(X1, Y1 - first_row_, X2, Y2 - first_row_);
    }

  private:
    Canvas& band_;
    std::int32_t first_row_;
};

}  // namespace

std::int32_t AutoDepth(std::int32_t size) {
    std::int32_t depth = 1;
    std::int64_t finest = kFinestSquare;  // 5 * 3^(depth - 1)
    while (depth < kMaxDepth && size >= finest * 3) {
        finest *= 3;
        ++depth;
    }
    return depth;
}

void DrawCarpetRows(Canvas& canvas, const Pattern& pattern, std::int32_t levels, double X1,
                    double Y1, double X2, double Y2, std::int64_t first_row, std::int64_t end_row) {
    auto draw = [&canvas](std::int32_t left, std::int32_t top, std::int32_t right,
                          std::int32_t bottom) {
        canvas.Rectangle(left, top, right, bottom);
        return true;
    };
    Walk(pattern, levels, X1, Y1, X2, Y2, Rows{first_row, end_row}, draw);
}

void DrawSizedPicture(Canvas& canvas, const Pattern& pattern, std::int32_t size,
                      std::int32_t depth) {
    DrawCarpetRows(canvas, pattern, depth, 0.0, 0.0, size, size, 0, size);
}

bool DrawPictureInBands(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                        std::int32_t rows_per_band, const TakeBand& take) {
    // The outermost square covers every pixel of the picture, so a band needs no clearing
    // between uses.
    RasterCanvas band(kWhite, size, std::min(rows_per_band, size));
    for (std::int32_t first = 0; first < size; first += band.Height()) {
        const std::int32_t rows = std::min(band.Height(), size - first);
        ShiftedCanvas shifted(band, first);
        DrawCarpetRows(shifted, pattern, depth, 0.0, 0.0, size, size, first, first + rows);
        if (!take(band, first, rows)) {
            return false;
        }
    }
    return true;
}

std::uint64_t SquareCount(const Pattern& pattern, std::int32_t levels, double X1, double Y1,
                          double X2, double Y2, std::uint64_t limit) {
    std::uint64_t count = 0;
    auto tally = [&count, limit](std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
        ++count;
        return count < limit;
    };
    if (limit > 0) {
        Walk(pattern, levels, X1, Y1, X2, Y2, Rows{INT64_MIN, INT64_MAX}, tally);
    }
    return count;
}

std::uint64_t SquareCount(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                          std::uint64_t limit) {
    return SquareCount(pattern, depth, 0.0, 0.0, size, size, limit);
}

}  // namespace carpet
