// Pictures of any size and depth: the same pixels as the window's recursion would draw,
// however they are cut short or cut into bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recording_canvas.hpp"
#include "carpet/sized_picture.hpp"

namespace {

using carpet::Pattern;

// Checks that a square picture drawn with pruning, whole or in horizontal bands, has the same
// pixels as the plain recursion and as an independent pixel-by-pixel painter. The helpers turn a
// pattern, size and depth into a flat list of colour indices, row after row, so one equality
// compares two pictures. Patterns are numbered 0 to 511, lowest bit first along the rows: 5 has
// bits 0 and 2, so it sets cells (1,1) and (1,3). The remaining tests compare recorded rectangles,
// automatic depths, square counts and an early stop.
Pattern PatternNumber(int number) {
    Pattern pattern;
    for (int cell = 0; cell < 9; ++cell) {
        pattern(cell / 3 + 1, cell % 3 + 1) = ((number >> cell) & 1) != 0;
    }
    return pattern;
}

// The yardstick for pruning: its cost grows with every level whatever the pixel size, so callers
// keep the depth small.
std::vector<std::uint8_t> Plain(const Pattern& pattern, int size, int depth) {
    carpet::RasterCanvas canvas(carpet::kButtonFace, size, size);
    carpet::DrawCarpet(canvas, pattern, depth, 0.0, 0.0, size, size);
    return canvas.Indices();
}

std::vector<std::uint8_t> Sized(const Pattern& pattern, int size, int depth) {
    carpet::RasterCanvas canvas(carpet::kButtonFace, size, size);
    carpet::DrawSizedPicture(canvas, pattern, size, depth);
    return canvas.Indices();
}

// Joins the bands in the order they arrive, so a band that is missing, repeated or out of order
// shows up as a difference from the whole picture.
std::vector<std::uint8_t> InBands(const Pattern& pattern, int size, int depth, int rows) {
    std::vector<std::uint8_t> pixels;
    const bool whole = carpet::DrawPictureInBands(
        pattern, size, depth, rows,
        [&pixels, size](const carpet::RasterCanvas& band, std::int32_t, std::int32_t taken) {
            const auto& indices = band.Indices();
            // Only the rows reported as taken are appended; a band canvas taller than the rows
            // left would otherwise add surplus pixels.
            pixels.insert(pixels.end(), indices.begin(), indices.begin() + taken * size);
            return true;
        });
    // The callback never refuses, so the drawing must report completion. EXPECT is used because
    // ASSERT cannot return from a function that yields a value.
    EXPECT_TRUE(whole);
    return pixels;
}

// The expected depth is the largest whose finest squares, size / 3^(depth - 1), are still at least
// 5 pixels, and never less than 1. The pairs sit on either side of each step: 405 / 81 is exactly
// 5 and gives depth 5, while 404 falls just short and stays at 4.
TEST(AutoDepthTest, KeepsTheFinestSquaresAsLargeAsTheWindows) {
    const struct {
        int size;
        int depth;
    } cases[] = {{3, 1},    {4, 1},    {5, 1},    {14, 1},    {15, 2},    {404, 4},   {405, 5},
                 {1214, 5}, {1215, 6}, {4096, 7}, {16384, 8}, {32804, 8}, {32805, 9}, {65536, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::AutoDepth(c.size), c.depth) << "size " << c.size;
    }
}

TEST(SizedPictureTest, TheWindowsSquareDrawsTheWindowsRectangles) {
    for (const char* bits : {"111111111", "010111010", "100000000", "000000000"}) {
        const Pattern pattern = *Pattern::FromBits(bits);
        carpet::RecordingCanvas window;
        carpet::DrawPicture(window, pattern);
        carpet::RecordingCanvas rows;
        // Rectangles are compared rather than pixels, so leaving one out fails here even when
        // later squares would have hidden it.
        carpet::DrawCarpetRows(rows, pattern, carpet::kLevels, carpet::kSquareLow,
                               carpet::kSquareLow, carpet::kSquareHigh, carpet::kSquareHigh, 0,
                               carpet::kAreaHeight);
        EXPECT_EQ(rows.Rects(), window.Rects()) << bits;
    }
}

// Squares too small to divide, and squares outside the rows, are left out without
// changing a pixel: every pattern, at sizes and depths the plain recursion can afford,
// sizes that divide by 3 and sizes that round, reaching below a pixel.
TEST(SizedPictureTest, PrunedDrawsThePlainRecursionsPixelsForEveryPattern) {
    // The finest squares are below a pixel in each case: size 100 at depth 6 gets down to 100 /
    // 243, about 0.41.
    const struct {
        int size;
        int depth;
    } cases[] = {{3, 4}, {4, 5}, {10, 5}, {27, 6}, {40, 6}, {100, 6}};
    for (const auto& c : cases) {
        for (int number = 0; number < 512; ++number) {
            const Pattern pattern = PatternNumber(number);
            ASSERT_EQ(Sized(pattern, c.size, c.depth), Plain(pattern, c.size, c.depth))
                << "pattern " << pattern.ToBits() << ", size " << c.size << ", depth " << c.depth;
        }
    }
}

TEST(SizedPictureTest, BandsOfAnyHeightMakeTheWholePicture) {
    for (const char* bits : {"111111111", "101010101", "010111010", "000000001", "000000000"}) {
        const Pattern pattern = *Pattern::FromBits(bits);
        // Squares of every kind: cells wider than a copied row (depth 2), and cells
        // down to the pixel (depth 7).
        for (const int size : {3, 98, 250}) {
            for (const int depth : {1, 2, 3, 7}) {
                const auto whole = Sized(pattern, size, depth);
                // A height of 1 splits every square across bands, and 1000 puts the whole picture
                // in one. 7 divides 98 exactly but leaves a last band of 5 rows at size 250.
                for (const int rows : {1, 2, 7, 64, 1000}) {
                    ASSERT_EQ(InBands(pattern, size, depth, rows), whole)
                        << bits << ", size " << size << ", depth " << depth << ", bands of "
                        << rows;
                }
            }
        }
    }
}

// A band paints each class of alike rows once and copies it: every pattern's rows, alike
// or not, come out as the whole picture's.
TEST(SizedPictureTest, BandsMakeEveryPatternsWholePicture) {
    // None of these sizes divides by 3, so rounding can make neighbouring cells differ in height.
    // Bands of 13 leave a short last one each time, such as 9 rows at size 100.
    for (const int size : {100, 250, 331}) {
        for (int number = 0; number < 512; ++number) {
            const Pattern pattern = PatternNumber(number);
            const auto whole = Sized(pattern, size, 7);
            for (const int rows : {13, 1000}) {
                ASSERT_EQ(InBands(pattern, size, 7, rows), whole)
                    << pattern.ToBits() << ", size " << size << ", bands of " << rows;
            }
        }
    }
}

// Each row's class paints that row's pixels: rows of one class are alike, for every
// pattern at its depth, at a depth or two, and past the pixel.
TEST(PictureRowsTest, EachRowsClassPaintsItsPixels) {
    for (const int size : {3, 40, 100, 243}) {
        for (const int depth : {1, 2, 3, carpet::AutoDepth(size), carpet::kMaxDepth}) {
            for (int number = 0; number < 512; ++number) {
                const Pattern pattern = PatternNumber(number);
                const auto whole = Sized(pattern, size, depth);
                const carpet::PictureRows rows(pattern, size, depth);
                ASSERT_EQ(rows.Size(), size);
                std::vector<std::uint8_t> painted(static_cast<std::size_t>(size) * size);
                for (int y = 0; y < size; ++y) {
                    rows.PaintClass(rows.ClassOf(y),
                                    painted.data() + static_cast<std::size_t>(y) * size);
                }
                ASSERT_EQ(painted, whole)
                    << pattern.ToBits() << ", size " << size << ", depth " << depth;
            }
        }
    }
}

// Rows alike are told alike: a carpet's rows come in far fewer classes than rows.
TEST(PictureRowsTest, APosterHasFewClassesOfRows) {
    const carpet::PictureRows dense(*Pattern::FromBits("111111111"), 16384, 8);
    EXPECT_LT(dense.Classes(), 20);
    const carpet::PictureRows carpet(*Pattern::FromBits("111101111"), 16384, 8);
    EXPECT_LT(carpet.Classes(), 1000);
    // Past the pixel (depth 9 at this size, for this carpet's empty middle) a level
    // changes no pixel, and brings no rows of its own.
    const int past = carpet::PictureRows(*Pattern::FromBits("111101111"), 16384, 9).Classes();
    for (const int depth : {10, 12, carpet::kMaxDepth}) {
        EXPECT_EQ(carpet::PictureRows(*Pattern::FromBits("111101111"), 16384, depth).Classes(),
                  past)
            << "depth " << depth;
    }
}

TEST(PictureRowsTest, ADepthBelowOneIsNoPicture) {
    const Pattern pattern = *Pattern::FromBits("111111111");
    EXPECT_TRUE(carpet::PictureRows(pattern, 30, 0).Empty());
    int bands = 0;
    EXPECT_FALSE(carpet::DrawPictureInBands(
        pattern, 30, 0, 10, [&bands](const carpet::RasterCanvas&, std::int32_t, std::int32_t) {
            ++bands;
            return true;
        }));
    EXPECT_EQ(bands, 0);
}

TEST(SizedPictureTest, ABandThatTakeRefusesEndsTheDrawing) {
    int bands = 0;
    const bool whole = carpet::DrawPictureInBands(
        *Pattern::FromBits("111111111"), 100, 4, 10,
        [&bands](const carpet::RasterCanvas&, std::int32_t first_row, std::int32_t rows) {
            // The counter still holds the number of earlier bands here, so the expected first rows
            // are 0, 10 and 20.
            EXPECT_EQ(first_row, bands * 10);
            EXPECT_EQ(rows, 10);
            // The third call raises the counter to 3 and refuses; ten bands would have covered the
            // picture.
            return ++bands < 3;
        });
    EXPECT_FALSE(whole);
    EXPECT_EQ(bands, 3);
}

// Parts of the picture drawn apart, as several workers draw them, joined, are the whole.
TEST(SizedPictureTest, RowRangesInBandsJoinToTheWholePicture) {
    const struct {
        const char* bits;
        int size;
        int depth;
        int rows_per_band;
        std::vector<int> cuts;  // where one part ends and the next starts
    } cases[] = {{"111111111", 100, 4, 7, {1, 33, 34, 99}},
                 {"010111010", 243, 5, 1000, {81, 162}},
                 {"101000101", 50, 3, 1, {25}}};
    for (const auto& c : cases) {
        const Pattern pattern = *Pattern::FromBits(c.bits);
        std::vector<std::uint8_t> joined;
        std::vector<int> bounds = {0};
        bounds.insert(bounds.end(), c.cuts.begin(), c.cuts.end());
        bounds.push_back(c.size);
        for (std::size_t part = 0; part + 1 < bounds.size(); ++part) {
            int next_row = bounds[part];
            ASSERT_TRUE(carpet::DrawPictureRowsInBands(
                pattern, c.size, c.depth, c.rows_per_band, bounds[part], bounds[part + 1],
                [&](const carpet::RasterCanvas& band, std::int32_t first_row, std::int32_t rows) {
                    EXPECT_EQ(first_row, next_row);
                    next_row += rows;
                    const auto& indices = band.Indices();
                    joined.insert(joined.end(), indices.begin(), indices.begin() + rows * c.size);
                    return true;
                }));
            EXPECT_EQ(next_row, bounds[part + 1]) << c.bits;
        }
        EXPECT_EQ(joined, Sized(pattern, c.size, c.depth)) << c.bits;
    }
}

// A reference that knows nothing of the recursion's arithmetic: at sizes 3^n every corner
// is a whole number, every square is painted pixel by pixel, deepest last.
std::vector<std::uint8_t> Reference(const Pattern& pattern, int size, int depth) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size,
                                     carpet::kBackgroundIndex);
    const auto paint = [&](int left, int top, int side) {
        for (int y = top; y < top + side; ++y) {
            for (int x = left; x < left + side; ++x) {
                const bool edge =
                    x == left || y == top || x == left + side - 1 || y == top + side - 1;
                // A square of side 1 is all edge and so comes out black; side 3 keeps a single
                // white pixel in the middle.
                pixels[static_cast<std::size_t>(y) * size + x] =
                    edge ? carpet::kBlackIndex : carpet::kWhiteIndex;
            }
        }
    };
    // A lambda cannot name itself, so it receives itself as the first argument to recurse.
    const auto square = [&](const auto& self, int left, int top, int side, int levels) -> void {
        // Whole-number division ends the descent below a pixel: side 3 goes to 1 and then 0, even
        // when levels remain.
        if (levels == 0 || side == 0) {
            return;
        }
        // The parent goes first because it fills its whole area and would wipe out its children if
        // painted after them.
        paint(left, top, side);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (pattern(row + 1, column + 1)) {
                    self(self, left + column * side / 3, top + row * side / 3, side / 3,
                         levels - 1);
                }
            }
        }
    };
    square(square, 0, 0, size, depth);
    return pixels;
}

TEST(SizedPictureTest, DrawsWhatASquareBySquareReferencePaints) {
    for (const int size : {3, 9, 81, 243}) {
        for (const int depth : {1, 2, 6}) {
            // Steps of 7 keep the slow reference affordable and still include both the empty
            // pattern, 0, and the full one, 511.
            for (int number = 0; number < 512; number += 7) {
                const Pattern pattern = PatternNumber(number);
                ASSERT_EQ(Sized(pattern, size, depth), Reference(pattern, size, depth))
                    << pattern.ToBits() << ", size " << size << ", depth " << depth;
            }
        }
    }
}

TEST(SizedPictureTest, MoreDepthThanPixelsDrawsTheSamePicture) {
    const Pattern pattern = *Pattern::FromBits("110101011");
    // At depth 7 the finest squares are already 500 / 729 of a pixel, about 0.69, so deeper levels
    // must not change anything. Six cells are set, so without pruning each further level would
    // multiply the squares by six.
    EXPECT_EQ(Sized(pattern, 500, carpet::kMaxDepth), Sized(pattern, 500, 7));
}

TEST(SquareCountTest, CountsTheSquaresDrawnUpToTheLimit) {
    for (const char* bits : {"111111111", "010111010", "000000000", "100000001"}) {
        const Pattern pattern = *Pattern::FromBits(bits);
        for (const int size : {3, 100, 729}) {
            for (const int depth : {1, 5, 64}) {
                carpet::RecordingCanvas canvas;
                carpet::DrawSizedPicture(canvas, pattern, size, depth);
                const auto drawn = static_cast<std::uint64_t>(canvas.Rects().size());
                EXPECT_EQ(carpet::SquareCount(pattern, size, depth, UINT64_MAX), drawn)
                    << bits << ", size " << size << ", depth " << depth;
                // With a limit of 3, larger counts must come back as exactly 3 and smaller ones
                // unchanged.
                EXPECT_EQ(carpet::SquareCount(pattern, size, depth, 3),
                          std::min<std::uint64_t>(drawn, 3));
            }
        }
    }
    // Nothing is pruned while the finest squares are 5 pixels: 1 + 9 + ... + 9^6.
    EXPECT_EQ(carpet::SquareCount(*Pattern::FromBits("111111111"), 4096, 7, UINT64_MAX), 597871u);
}

// A limit that the levels surely divided whole reach is answered without a walk: the answer
// is the walk's, for every pattern, at limits on either side of the count.
TEST(SquareCountTest, ALimitReachedEarlyIsTheWalksAnswer) {
    for (unsigned mask = 0; mask < 512; ++mask) {
        const Pattern pattern = Pattern::FromMask(mask);
        for (const int size : {10, 31, 244}) {
            for (const int depth : {3, 64}) {
                carpet::RecordingCanvas canvas;
                carpet::DrawSizedPicture(canvas, pattern, size, depth);
                const auto drawn = static_cast<std::uint64_t>(canvas.Rects().size());
                for (const std::uint64_t limit : {drawn - 1, drawn, drawn + 1, std::uint64_t{10}}) {
                    ASSERT_EQ(carpet::SquareCount(pattern, size, depth, limit),
                              std::min(drawn, limit))
                        << pattern.ToBits() << ", size " << size << ", depth " << depth
                        << ", limit " << limit;
                }
            }
        }
    }
}

}  // namespace
