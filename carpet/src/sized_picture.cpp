#include "carpet/sized_picture.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "carpet/carpet.hpp"

namespace carpet {

namespace {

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

// The corners of every square of a picture of size S, level by level: the squares of a
// column share their left and right, those of a row their top and bottom, and a picture's
// columns and rows are alike, so one table serves both, each corner worked out once. A
// level is worked out only while some square of the level above is wide enough to divide,
// and kept only while it changes a pixel: past that, more depth draws the same picture.
class Corners {
  public:
    Corners(const Pattern& pattern, std::int32_t size, std::int32_t depth) {
        exact_.push_back({0.0, static_cast<double>(size)});
        rounded_.push_back({0, size});
        while (static_cast<std::int32_t>(exact_.size()) < depth && Divides(exact_.size() - 1)) {
            const std::vector<double>& above = exact_.back();
            std::vector<double> level;
            level.reserve(3 * above.size());
            for (std::size_t i = 0; i + 1 < above.size(); ++i) {
                level.insert(level.end(), {above[i], ThirdPoint(above[i], above[i + 1]),
                                           ThirdPoint(above[i + 1], above[i])});
            }
            level.push_back(above.back());
            std::vector<std::int32_t> rounded(level.size());
            for (std::size_t i = 0; i < level.size(); ++i) {
                rounded[i] = RoundCoordinate(level[i]);
            }
            if (!ChangesAPixel(pattern, rounded_.back(), rounded)) {
                break;
            }
            exact_.push_back(std::move(level));
            rounded_.push_back(std::move(rounded));
        }
    }
    std::size_t Levels() const { return rounded_.size(); }
    // The i-th corner of a level, counting from the picture's top or left edge.
    std::int32_t At(std::size_t level, std::size_t i) const { return rounded_[level][i]; }

  private:
    bool Divides(std::size_t level) const {
        const std::vector<std::int32_t>& corners = rounded_[level];
        for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
            if (corners[i + 1] - corners[i] > 2) {
                return true;
            }
        }
        return false;
    }

    // Whether the squares of the level below paint any pixel otherwise than their parents
    // did. A parent paints its outline black and its inside white; an on cell paints
    // nothing new when it is empty or one pixel across on the parent's outline (all its
    // pixels outline, black on black), and then it is not divided either. Cells are
    // judged by the kinds of thirds the parents' columns and rows have (columns and rows
    // share the table), which is every square of the level and more.
    static bool ChangesAPixel(const Pattern& pattern, const std::vector<std::int32_t>& above,
                              const std::vector<std::int32_t>& below) {
        bool kinds[8] = {};  // by which of the three thirds change nothing, a bit each
        for (std::size_t i = 0; i + 1 < above.size(); ++i) {
            if (above[i + 1] - above[i] <= 2) {
                continue;  // not divided
            }
            unsigned unchanged = 0;
            for (std::size_t third = 0; third < 3; ++third) {
                const std::int32_t from = below[3 * i + third];
                const std::int32_t across = below[3 * i + third + 1] - from;
                if (across == 0 ||
                    (across == 1 && (from == above[i] || from == above[i + 1] - 1))) {
                    unchanged |= 1u << third;
                }
            }
            kinds[unchanged] = true;
        }
        for (unsigned columns = 0; columns < 8; ++columns) {
            for (unsigned rows = 0; rows < 8; ++rows) {
                if (!kinds[columns] || !kinds[rows]) {
                    continue;
                }
                for (int row = 0; row < Pattern::kSide; ++row) {
                    for (int column = 0; column < Pattern::kSide; ++column) {
                        if (pattern(row + 1, column + 1) && ((columns >> column) & 1u) == 0 &&
                            ((rows >> row) & 1u) == 0) {
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    std::vector<std::vector<double>> exact_;
    std::vector<std::vector<std::int32_t>> rounded_;
};

// What a level does with a square, decided by its rows alone (its columns are the same for
// every row): a square is drawn whole at the last level, when the levels run out or when
// it is too low to divide, and its cells are the last ones one level above that. A square
// too narrow to divide is drawn whole as well, alike in every row.
bool DrawnWhole(const Corners& corners, std::int32_t levels, std::size_t level, std::int32_t top,
                std::int32_t bottom) {
    return levels == 1 || bottom - top <= 2 || level + 1 == corners.Levels();
}
bool CellsAreLast(const Corners& corners, std::int32_t levels, std::size_t level) {
    return levels == 2 || level + 2 == corners.Levels();
}

// Paints one row of a picture, onto a band one row high, as its squares would, each pixel
// about once: a square that is divided paints only its outline and the cells it leaves
// off, since the squares of its on cells cover their cells whole, outline and inside,
// after it. The squares that are not divided are drawn as the raster canvas draws any
// square.
class BandPainter {
  public:
    BandPainter(const Pattern& pattern, const Corners& corners, RasterCanvas& band)
        : pattern_(pattern),
          corners_(corners),
          band_(band),
          pixels_(band.MutableIndices()),
          width_(band.Width()) {}

    void PaintRow(std::int32_t depth, std::int32_t row) {
        offset_ = row;
        first_ = row;
        end_ = row + 1;
        Square(depth, 0, 0, 0);
    }

  private:
    // The square in column x and row y of its level, levels deep.
    void Square(std::int32_t levels, std::size_t level, std::size_t x, std::size_t y) {
        const std::int32_t left = corners_.At(level, x);
        const std::int32_t top = corners_.At(level, y);
        const std::int32_t right = corners_.At(level, x + 1);
        const std::int32_t bottom = corners_.At(level, y + 1);
        if (bottom <= first_ || top >= end_) {
            return;
        }
        if (right - left <= 2 || DrawnWhole(corners_, levels, level, top, bottom)) {
            band_.Rectangle(left, top - offset_, right, bottom - offset_);
            return;
        }
        if (CellsAreLast(corners_, levels, level)) {
            LastCells(level + 1, x, y, left, top, right, bottom);
            return;
        }
        Outline(left, top, right, bottom);
        for (int row = 0; row < Pattern::kSide; ++row) {
            for (int column = 0; column < Pattern::kSide; ++column) {
                const std::size_t cell_x = 3 * x + static_cast<std::size_t>(column);
                const std::size_t cell_y = 3 * y + static_cast<std::size_t>(row);
                if (pattern_(row + 1, column + 1)) {
                    Square(levels - 1, level + 1, cell_x, cell_y);
                    continue;
                }
                // The cell's pixels inside the outline stay white.
                Fill(std::max(corners_.At(level + 1, cell_x), left + 1),
                     std::max(corners_.At(level + 1, cell_y), top + 1),
                     std::min(corners_.At(level + 1, cell_x + 1), right - 1),
                     std::min(corners_.At(level + 1, cell_y + 1), bottom - 1), kWhiteIndex);
            }
        }
    }

    // A square whose cells are not divided, row by row: most of a picture's squares are
    // these cells. Every row of one row of cells is one of two: its first and last rows
    // (the cells' outlines) or any other.
    void LastCells(std::size_t level, std::size_t x, std::size_t y, std::int32_t left,
                   std::int32_t top, std::int32_t right, std::int32_t bottom) {
        std::int32_t columns[4];
        std::int32_t rows[4];
        for (std::size_t i = 0; i < 4; ++i) {
            columns[i] = corners_.At(level, 3 * x + i) - left;
            rows[i] = corners_.At(level, 3 * y + i);
        }
        const auto width = static_cast<std::size_t>(right - left);
        const std::int32_t from = std::max(top, first_);
        const std::int32_t to = std::min(bottom, end_);
        int row = 0;
        for (std::int32_t at = from; at < to; ++at) {
            std::uint8_t* pixels = Row(at) + left;
            if (at == top || at == bottom - 1) {
                Run(pixels, width, kBlackIndex);
                continue;
            }
            while (at >= rows[row + 1]) {
                ++row;
            }
            // A cell's first and last rows are outline.
            MakeCellRow(row, columns, at == rows[row] || at == rows[row + 1] - 1, pixels);
        }
    }

    // One row of pixels across a row of cells, with the square's own outline at its ends.
    void MakeCellRow(int row, const std::int32_t (&columns)[4], bool edge,
                     std::uint8_t* pixels) const {
        for (int column = 0; column < 3; ++column) {
            std::uint8_t* cell = pixels + columns[column];
            const auto width = static_cast<std::size_t>(columns[column + 1] - columns[column]);
            if (width == 0) {
                continue;
            }
            if (!pattern_(row + 1, column + 1)) {
                Run(cell, width, kWhiteIndex);
            } else if (edge || width <= 2) {
                Run(cell, width, kBlackIndex);
            } else {
                Run(cell + 1, width - 2, kWhiteIndex);
                cell[0] = kBlackIndex;
                cell[width - 1] = kBlackIndex;
            }
        }
        pixels[0] = kBlackIndex;
        pixels[columns[3] - 1] = kBlackIndex;
    }

    // width pixels of one colour; the cells' runs are mostly a few pixels, below what a
    // call to memset is worth.
    static void Run(std::uint8_t* pixels, std::size_t width, std::uint8_t colour) {
        if (width > 32) {
            std::memset(pixels, colour, width);
            return;
        }
        for (std::size_t i = 0; i < width; ++i) {
            pixels[i] = colour;
        }
    }

    // Pixels left..right-1 by top..bottom-1, those in the band.
    void Fill(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
              std::uint8_t colour) {
        top = std::max(top, first_);
        bottom = std::min(bottom, end_);
        if (right <= left) {
            return;
        }
        for (std::int32_t y = top; y < bottom; ++y) {
            std::memset(Row(y) + left, colour, static_cast<std::size_t>(right - left));
        }
    }

    void Outline(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        if (top >= first_) {
            Fill(left, top, right, top + 1, kBlackIndex);
        }
        if (bottom - 1 < end_) {
            Fill(left, bottom - 1, right, bottom, kBlackIndex);
        }
        const std::int32_t from = std::max(top + 1, first_);
        const std::int32_t to = std::min(bottom - 1, end_);
        for (std::int32_t y = from; y < to; ++y) {
            std::uint8_t* row = Row(y);
            row[left] = kBlackIndex;
            row[right - 1] = kBlackIndex;
        }
    }

    std::uint8_t* Row(std::int32_t y) const {
        return pixels_ + static_cast<std::size_t>(y - offset_) * static_cast<std::size_t>(width_);
    }

    const Pattern& pattern_;
    const Corners& corners_;
    RasterCanvas& band_;
    std::uint8_t* pixels_;
    std::int32_t width_;
    std::int32_t offset_ = 0;  // the picture's row that is the band's first
    std::int32_t first_ = 0;
    std::int32_t end_ = 0;
};

// What decides a row's pixels, as the band painter meets it, level by level down the
// squares that cross it, each level one step of the class's key. The squares' columns are
// the same for every row, so rows of one key show the same pixels.
// - A square drawn whole paints the row as an outline's row or as any other.
// - A square divided paints its outline, then its cells: the row crosses one row of them,
//   told by which of its cells are on (two rows of the same on and off cells paint alike),
//   and is that row's outline or not. The painter goes on down the cell that holds the
//   row, unless the row is the square's outline, which its cells only paint black again,
//   or the cells are the last.
struct RowStep {
    bool drawn_whole = false;
    bool outline = false;
    bool cell_outline = false;
    std::uint8_t cells = 0;  // the on cells of the row of cells, three bits

    // One byte, its bits the fields, so that no two steps share a code.
    char Code() const {
        return static_cast<char>((drawn_whole ? 0x40 : 0) | (outline ? 0x20 : 0) |
                                 (cell_outline ? 0x10 : 0) | cells);
    }
};

void RowClass(const Pattern& pattern, const Corners& corners, std::int32_t depth, std::int32_t y,
              std::string* key) {
    key->clear();
    std::size_t index = 0;
    std::int32_t levels = depth;
    for (std::size_t level = 0;; ++level, --levels) {
        const std::int32_t top = corners.At(level, index);
        const std::int32_t bottom = corners.At(level, index + 1);
        RowStep step;
        step.outline = y == top || y == bottom - 1;
        if (DrawnWhole(corners, levels, level, top, bottom)) {
            step.drawn_whole = true;
            key->push_back(step.Code());
            return;
        }
        std::size_t row = 0;
        while (row < 2 && y >= corners.At(level + 1, 3 * index + row + 1)) {
            ++row;
        }
        step.cell_outline = y == corners.At(level + 1, 3 * index + row) ||
                            y == corners.At(level + 1, 3 * index + row + 1) - 1;
        for (int column = 0; column < Pattern::kSide; ++column) {
            step.cells = static_cast<std::uint8_t>(
                2 * step.cells + (pattern(static_cast<int>(row) + 1, column + 1) ? 1 : 0));
        }
        key->push_back(step.Code());
        if (step.outline || CellsAreLast(corners, levels, level)) {
            return;
        }
        index = 3 * index + row;
    }
}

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

struct PictureRows::Squares {
    Squares(const Pattern& pattern, std::int32_t size, std::int32_t depth)
        : corners(pattern, size, depth) {}
    Corners corners;
};

PictureRows::PictureRows(const Pattern& pattern, std::int32_t size, std::int32_t depth)
    : pattern_(pattern), depth_(depth) {
    if (depth < kMinDepth || size <= 0) {
        return;
    }
    squares_ = std::make_unique<const Squares>(pattern, size, depth);
    class_of_.resize(static_cast<std::size_t>(size));
    std::unordered_map<std::string, std::int32_t> classes;
    std::string key;
    for (std::int32_t y = 0; y < size; ++y) {
        RowClass(pattern_, squares_->corners, depth_, y, &key);
        const auto [at, added] = classes.try_emplace(key, Classes());
        if (added) {
            first_row_.push_back(y);
        }
        class_of_[static_cast<std::size_t>(y)] = at->second;
    }
}

PictureRows::~PictureRows() = default;

void PictureRows::PaintClass(std::int32_t row_class, std::uint8_t* row) const {
    RasterCanvas band(kButtonFace, Size(), 1);
    BandPainter painter(pattern_, squares_->corners, band);
    const std::int32_t y = first_row_[static_cast<std::size_t>(row_class)];
    painter.PaintRow(depth_, y);
    std::memcpy(row, band.Indices().data(), static_cast<std::size_t>(Size()));
}

bool DrawPictureInBands(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                        std::int32_t rows_per_band, const TakeBand& take) {
    return DrawPictureRowsInBands(pattern, size, depth, rows_per_band, 0, size, take);
}

bool DrawPictureRowsInBands(const Pattern& pattern, std::int32_t size, std::int32_t depth,
                            std::int32_t rows_per_band, std::int32_t first_row,
                            std::int32_t end_row, const TakeBand& take) {
    first_row = std::clamp(first_row, 0, size);
    end_row = std::clamp(end_row, first_row, size);
    const PictureRows rows_by_class(pattern, size, depth);
    if (rows_by_class.Empty()) {
        return false;
    }
    // The outermost square covers every pixel of the picture, so a band needs no clearing
    // between uses.
    RasterCanvas band(kButtonFace, size, std::max(1, std::min(rows_per_band, size)));
    // Each class of rows is painted once a band, and copied to the rest of it.
    std::vector<std::int32_t> painted(static_cast<std::size_t>(rows_by_class.Classes()));
    std::uint8_t* pixels = band.MutableIndices();
    const auto width = static_cast<std::size_t>(size);
    for (std::int32_t first = first_row; first < end_row; first += band.Height()) {
        const std::int32_t rows = std::min(band.Height(), end_row - first);
        std::fill(painted.begin(), painted.end(), -1);
        for (std::int32_t y = first; y < first + rows; ++y) {
            std::int32_t& at = painted[static_cast<std::size_t>(rows_by_class.ClassOf(y))];
            std::uint8_t* row = pixels + static_cast<std::size_t>(y - first) * width;
            if (at < 0) {
                rows_by_class.PaintClass(rows_by_class.ClassOf(y), row);
                at = y - first;
            } else {
                std::memcpy(row, pixels + static_cast<std::size_t>(at) * width, width);
            }
        }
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
    // The levels whose squares are all wider than 3 pixels, each rounded corner off by half a
    // pixel at most, are divided whole: level L holds cells^L squares. Where those alone
    // reach the limit, no square need be walked.
    const auto cells = static_cast<std::uint64_t>(pattern.CountOn());
    std::uint64_t surely = 0;
    std::uint64_t at_level = 1;
    double side = size;
    for (std::int32_t level = 0; level < depth && at_level > 0; ++level) {
        surely += at_level;
        if (surely >= limit) {
            return limit;
        }
        if (side <= 3.5) {
            break;
        }
        at_level = std::min(at_level * cells, limit);
        side /= Pattern::kSide;
    }
    return SquareCount(pattern, depth, 0.0, 0.0, size, size, limit);
}

}  // namespace carpet
