// The carpet's drawing: which rectangles a pattern yields, in which order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/recording_canvas.hpp"

namespace {

using carpet::Pattern;
using carpet::Rect;

// Draws through a canvas that records instead of painting, so the tests can compare the rectangles
// and their order as plain values.
std::vector<Rect> Picture(const Pattern& pattern) {
    carpet::RecordingCanvas canvas;
    carpet::DrawPicture(canvas, pattern);
    return canvas.Rects();
}

// One row of the parameterised test. leading may stop well before the picture's end, because count
// pins the total.
struct PictureCase {
    const char* name;
    const char* bits;
    std::vector<Rect> leading;  // the picture's first rectangles, in order
    long count;
};

// GoogleTest finds this through the argument's namespace and prints the case's name on failure,
// not the bytes of the struct; it has to stay in the same namespace as PictureCase.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, DrawsTheseRectanglesFirstAndThisMany) {
    const auto pattern = Pattern::FromBits(GetParam().bits);
    ASSERT_TRUE(pattern);
    const std::vector<Rect> rects = Picture(*pattern);
    // This must stay an ASSERT ahead of the copy below: count is at least the length of leading in
    // each case, so a matching size keeps the end iterator inside rects.
    ASSERT_EQ(static_cast<long>(rects.size()), GetParam().count);
    const std::vector<Rect> leading(rects.begin(),
                                    rects.begin() + static_cast<long>(GetParam().leading.size()));
    EXPECT_EQ(leading, GetParam().leading);
}

// The outer side is 405 = 5 * 3^4, so thirds stay whole through five levels: 135, 45, 15, 5. The
// centre cell runs from 1 + 135 = 136 to 1 + 270 = 271. With k cells on, the count is 1 + k + k^2
// + k^3 + k^4, which is 31 for two cells. The lambda at the end turns each name into part of a
// test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PictureTest,
    testing::Values(
        PictureCase{"AllOff", "000000000", {{1, 1, 406, 406}}, 1},
        PictureCase{"CentreOnly",
                    "000010000",
                    {{1, 1, 406, 406},
                     {136, 136, 271, 271},
                     {181, 181, 226, 226},
                     {196, 196, 211, 211},
                     {201, 201, 206, 206}},
                    5},
        PictureCase{
            "TopLeftOnly",
            "100000000",
            {{1, 1, 406, 406}, {1, 1, 136, 136}, {1, 1, 46, 46}, {1, 1, 16, 16}, {1, 1, 6, 6}},
            5},
        PictureCase{"TopMiddleOnly", "010000000", {{1, 1, 406, 406}, {136, 1, 271, 136}}, 5},
        PictureCase{"BottomRightOnly", "000000001", {{1, 1, 406, 406}, {271, 271, 406, 406}}, 5},
        // Depth-first: the whole sub-carpet of (1, 1) comes before the cell (1, 3).
        PictureCase{"TopCorners",
                    "101000000",
                    {{1, 1, 406, 406},
                     {1, 1, 136, 136},
                     {1, 1, 46, 46},
                     {1, 1, 16, 16},
                     {1, 1, 6, 6},
                     {11, 1, 16, 6},
                     {31, 1, 46, 16},
                     {31, 1, 36, 6}},
                    31},
        PictureCase{"AllOn",
                    "111111111",
                    {{1, 1, 406, 406},
                     {1, 1, 136, 136},
                     {1, 1, 46, 46},
                     {1, 1, 16, 16},
                     {1, 1, 6, 6},
                     {6, 1, 11, 6}},
                    7381}),
    [](const auto& test) { return std::string(test.param.name); });

// Every pattern: the closed count, and every corner on the grid 1 + 5m with sides of
// 405, 135, 45, 15 or 5 pixels, each square drawn inside the last larger one.
TEST(EveryPattern, FollowsTheClosedCountAndTheGrid) {
    // Nine cells, each on or off, give 2^9 = 512 masks, few enough to try them all.
    for (unsigned mask = 0; mask < 512; ++mask) {
        const Pattern pattern = Pattern::FromMask(mask);
        const std::vector<Rect> rects = Picture(pattern);
        ASSERT_EQ(static_cast<long>(rects.size()), carpet::RectangleCount(pattern.CountOn()))
            << pattern.ToBits();
        // The whole square comes first whatever the mask, even for mask 0, so front() has an
        // element to return.
        ASSERT_EQ(rects.front(), (Rect{1, 1, 406, 406}));
        for (const Rect& r : rects) {
            for (const std::int32_t v : {r.X1, r.Y1, r.X2, r.Y2}) {
                ASSERT_EQ((v - 1) % 5, 0) << pattern.ToBits();
                ASSERT_TRUE(v >= 1 && v <= 406) << pattern.ToBits();
            }
            const std::int32_t side = r.X2 - r.X1;
            ASSERT_EQ(side, r.Y2 - r.Y1);
            ASSERT_TRUE(side == 405 || side == 135 || side == 45 || side == 15 || side == 5);
        }
    }
}

// The recursion written plainly, every third-point worked out where it is needed: the
// pass, which works each out once, must draw exactly these rectangles.
void PlainCarpet(std::vector<Rect>& rects, const Pattern& pattern, int levels, double X1, double Y1,
                 double X2, double Y2) {
    // The level is tested before anything is recorded, so levels counts the squares nested along
    // one path, the outermost included.
    if (levels <= 0) {
        return;
    }
    rects.push_back({carpet::RoundCoordinate(X1), carpet::RoundCoordinate(Y1),
                     carpet::RoundCoordinate(X2), carpet::RoundCoordinate(Y2)});
    // Gives the point a third of the way from near_end to far_end; swapping the arguments gives
    // the other third-point. From 1 and 406 it yields 2/3 + 406/3 = 136, and swapped 812/3 + 1/3 =
    // 271. The products, quotients and sum stay in long double and are rounded to double once, at
    // the end; another order of operations could round differently for large coordinates.
    const auto third = [](double near_end, double far_end) {
        return static_cast<double>(static_cast<long double>(near_end) * 2.0L / 3.0L +
                                   static_cast<long double>(far_end) / 3.0L);
    };
    // Four edges bound three cells: column c lies between xs[c - 1] and xs[c], so neighbours share
    // the very same edge value. For 1 to 406 the edges are 1, 136, 271 and 406.
    const double xs[] = {X1, third(X1, X2), third(X2, X1), X2};
    const double ys[] = {Y1, third(Y1, Y2), third(Y2, Y1), Y2};
    for (int row = 1; row <= Pattern::kSide; ++row) {
        for (int column = 1; column <= Pattern::kSide; ++column) {
            // A cell that is on is followed to its full depth before the next column is looked at.
            // The vectors are compared element by element, so this order matters as much as the
            // rectangles.
            if (pattern(row, column)) {
                PlainCarpet(rects, pattern, levels - 1, xs[column - 1], ys[row - 1], xs[column],
                            ys[row]);
            }
        }
    }
}

TEST(EveryPattern, DrawsWhatThePlainRecursionDraws) {
    struct Square {
        int levels;
        double X1, Y1, X2, Y2;
    };
    // Besides the usual square: an oblong with one level more, one with a negative fractional
    // start and Y running downwards from 17.5 to 9, and one whose coordinates lie far beyond 32
    // bits.
    const Square squares[] = {
        {carpet::kLevels, carpet::kSquareLow, carpet::kSquareLow, carpet::kSquareHigh,
         carpet::kSquareHigh},
        {6, 0.0, 0.0, 1000.0, 700.0},
        {4, -3.25, 17.5, 123456.75, 9.0},
        {3, 2079788005632111.0, 1523837319221296.0, 2450183948362816.0, 1914723689308518.0},
    };
    for (const Square& square : squares) {
        for (unsigned mask = 0; mask < 512; ++mask) {
            const Pattern pattern = Pattern::FromMask(mask);
            std::vector<Rect> plain;
            PlainCarpet(plain, pattern, square.levels, square.X1, square.Y1, square.X2, square.Y2);
            // A fresh canvas for each pattern, since the recorded rectangles pile up in the order
            // they are drawn.
            carpet::RecordingCanvas canvas;
            carpet::DrawCarpet(canvas, pattern, square.levels, square.X1, square.Y1, square.X2,
                               square.Y2);
            ASSERT_EQ(canvas.Rects(), plain) << pattern.ToBits() << " at " << square.X1;
        }
    }
}

// The argument is the number of cells that are on, not a mask. For 9 the sum is 1 + 9 + 81 + 729 +
// 6561 = 7381.
TEST(RectangleCount, MatchesTheFirstAndLastPatterns) {
    EXPECT_EQ(carpet::RectangleCount(0), 1);
    EXPECT_EQ(carpet::RectangleCount(1), 5);
    EXPECT_EQ(carpet::RectangleCount(9), 7381);
}

TEST(DrawCarpet, DrawsNothingAtLevelZeroOrBelow) {
    // INT32_MIN is the edge case: taking one from it would overflow, so a level has to be tested
    // before it is lowered.
    for (const std::int32_t levels : {0, -1, INT32_MIN}) {
        carpet::RecordingCanvas canvas;
        carpet::DrawCarpet(canvas, Pattern::FromMask(0x1FF), levels, 1.0, 1.0, 406.0, 406.0);
        EXPECT_TRUE(canvas.Rects().empty()) << levels;
    }
}

// Each level count draws that many levels: 1 + k + ... + k^(levels-1) rectangles.
TEST(DrawCarpet, DrawsOneLevelPerCount) {
    struct Case {
        std::int32_t levels;
        unsigned mask;
        std::size_t count;
    };
    // 0x1FF turns on nine cells and 0x005 two, so six levels of the latter give 1 + 2 + 4 + 8 + 16
    // + 32 = 63. With mask 0 further levels add nothing to the outer square.
    const Case cases[] = {
        {1, 0x1FF, 1},    {2, 0x1FF, 10}, {3, 0x1FF, 91}, {4, 0x1FF, 820},
        {5, 0x1FF, 7381}, {1, 0x005, 1},  {2, 0x005, 3},  {3, 0x005, 7},
        {4, 0x005, 15},   {5, 0x005, 31}, {6, 0x005, 63}, {3, 0x000, 1},
    };
    for (const Case& c : cases) {
        carpet::RecordingCanvas canvas;
        carpet::DrawCarpet(canvas, Pattern::FromMask(c.mask), c.levels, 1.0, 1.0, 406.0, 406.0);
        EXPECT_EQ(canvas.Rects().size(), c.count) << c.levels << " levels, mask " << c.mask;
    }
}

// The third-points are worked out with a 64-bit significand, then stored as doubles;
// these squares give cells whose rounded corners differ from plain double arithmetic.
// The low 32 bits of the 64-bit rounding reach the canvas.
TEST(DrawCarpet, WorksOutThirdPointsInExtendedPrecision) {
    struct Case {
        std::int64_t low, high, third, two_thirds;
    };
    const Case cases[] = {
        {2079788005632111, 2450183948362816, 2203253319875679, 2326718634119248},
        {1523837319221296, 1914723689308518, 1654132775917037, 1784428232612777},
    };
    // The conversion to unsigned reduces the value modulo 2^32, and the second cast reads the same
    // bits as a signed number.
    const auto low32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    };
    for (const Case& c : cases) {
        carpet::RecordingCanvas canvas;
        // Both ends are below 2^53, so the doubles hold them exactly and a difference can come
        // only from the third-points.
        const auto low = static_cast<double>(c.low);
        const auto high = static_cast<double>(c.high);
        // Bit 4 is the centre cell. With two levels the canvas gets the outer square and then that
        // cell, whose corners are the two third-points themselves.
        carpet::DrawCarpet(canvas, Pattern::FromMask(1u << 4), 2, low, low, high, high);
        ASSERT_EQ(canvas.Rects().size(), 2u);
        EXPECT_EQ(canvas.Rects()[1],
                  (Rect{low32(c.third), low32(c.third), low32(c.two_thirds), low32(c.two_thirds)}));
    }
}

TEST(ExtendedPrecision, IsInEffect) {
    // Under a 53-bit precision setting of the x87 the sum would round back to 1.
    volatile long double one = 1.0L;
    // The sum needs 61 significant bits, which fit a 64-bit significand. volatile makes the
    // addition happen at run time, under the precision then in force, instead of being folded by
    // the compiler.
    volatile long double tiny = 0x1p-60L;
    EXPECT_NE(one + tiny, one);
}

TEST(RoundCoordinate, RoundsHalfToEvenAndKeepsTheLow32Bits) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    // Halves go to the even neighbour, on both sides of zero. Past 32 bits the value wraps: 2^32 +
    // 5 leaves 5, 2^31 becomes INT32_MIN, and -2^31 - 1 becomes INT32_MAX.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999999999999996, 2},
        {406.0, 406},
        {0x1p32 + 5.0, 5},
        {0x1p31, INT32_MIN},
        {-0x1p31 - 1.0, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(carpet::RoundCoordinate(c.value), c.expected) << c.value;
    }
}

TEST(Pattern, ReadsBitsRowByRow) {
    const auto pattern = Pattern::FromBits("100000001");
    ASSERT_TRUE(pattern);
    EXPECT_TRUE((*pattern)(1, 1));
    EXPECT_TRUE((*pattern)(3, 3));
    EXPECT_FALSE((*pattern)(1, 3));
    EXPECT_EQ(pattern->CountOn(), 2);
    // The first character is bit 0, so the second one, the top middle cell, is mask 0b10.
    EXPECT_EQ(Pattern::FromBits("010000000"), Pattern::FromMask(0b10));
    // Empty, one too short, one too long, a wrong character, and a space among nine characters.
    for (const char* bad : {"", "10000000", "1000000000", "10000000x", "1 0000000"}) {
        EXPECT_FALSE(Pattern::FromBits(bad)) << bad;
    }
}

}  // namespace
