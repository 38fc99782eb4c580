// The drawing area's model: what one Rectangle call does to the pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/raster_canvas.hpp"

namespace {

using carpet::RasterCanvas;

// '.' background, '#' black, 'o' white.
std::vector<std::string> Art(const RasterCanvas& canvas) {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const carpet::Pixel p = canvas.At(x, y);
            row += p == carpet::kBlack ? '#' : p == carpet::kWhite ? 'o' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

struct RectangleCase {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    std::vector<std::string> art;
};

void PrintTo(const RectangleCase& c, std::ostream* out) {
    *out << c.name;
}

class RasterRectangle : public testing::TestWithParam<RectangleCase> {};

TEST_P(RasterRectangle, PaintsTheseFixturePixels) {
    const RectangleCase& c = GetParam();
    RasterCanvas canvas(carpet::kButtonFace, 7, 5);
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Art(canvas), c.art);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RasterRectangle,
    testing::Values(RectangleCase{"RightAndBottomEdgesExcluded",
                                  1,
                                  1,
                                  6,
                                  4,
                                  {".......", ".#####.", ".#ooo#.", ".#####.", "......."}},
                    RectangleCase{"SmallestWithAnInterior",
                                  2,
                                  1,
                                  5,
                                  4,
                                  {".......", "..###..", "..#o#..", "..###..", "......."}},
                    RectangleCase{"TwoByTwoIsAllOutline",
                                  0,
                                  0,
                                  2,
                                  2,
                                  {"##.....", "##.....", ".......", ".......", "......."}},
                    RectangleCase{"OnePixelWideIsALine",
                                  3,
                                  0,
                                  4,
                                  5,
                                  {"...#...", "...#...", "...#...", "...#...", "...#..."}},
                    RectangleCase{"SwappedCornersAreNormalised",
                                  6,
                                  4,
                                  1,
                                  1,
                                  {".......", ".#####.", ".#ooo#.", ".#####.", "......."}},
                    RectangleCase{"EmptyWidthDrawsNothing",
                                  3,
                                  1,
                                  3,
                                  4,
                                  {".......", ".......", ".......", ".......", "......."}},
                    RectangleCase{"ClippedOnTheLeftAndTop",
                                  -2,
                                  -2,
                                  3,
                                  3,
                                  {"oo#....", "oo#....", "###....", ".......", "......."}},
                    RectangleCase{"ClippedOnTheRightAndBottom",
                                  4,
                                  2,
                                  10,
                                  10,
                                  {".......", ".......", "....###", "....#oo", "....#oo"}},
                    RectangleCase{"CoversTheWholeArea",
                                  INT32_MIN,
                                  INT32_MIN,
                                  INT32_MAX,
                                  INT32_MAX,
                                  {"ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"}},
                    RectangleCase{"EntirelyOutside",
                                  8,
                                  0,
                                  12,
                                  5,
                                  {".......", ".......", ".......", ".......", "......."}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RasterCanvas, NeighbouringCellsShowTwoOutlinesSideBySide) {
    RasterCanvas canvas(carpet::kButtonFace, 7, 3);
    canvas.Rectangle(0, 0, 4, 3);
    canvas.Rectangle(4, 0, 7, 3);
    EXPECT_EQ(Art(canvas), (std::vector<std::string>{"#######", "#oo##o#", "#######"}));
}

TEST(RasterCanvas, StartsWithTheBackgroundItIsGiven) {
    const RasterCanvas grey;
    EXPECT_EQ(grey.Width(), 560);
    EXPECT_EQ(grey.Height(), 485);
    EXPECT_EQ(grey.At(559, 484), carpet::Rgb(240, 240, 240));
    const RasterCanvas other(carpet::Rgb(1, 2, 3), 2, 2);
    EXPECT_EQ(other.At(1, 1), 0x010203u);
}

// Every small size, against the plain rule pixel by pixel: the outline on the border of
// the covered pixels, white inside. Squares of 5 to 8 pixels take a path of their own.
TEST(RasterCanvas, SmallRectanglesFollowThePlainRule) {
    for (int width = 1; width <= 10; ++width) {
        for (int height = 1; height <= 10; ++height) {
            RasterCanvas canvas(carpet::kButtonFace, 14, 14);
            canvas.Rectangle(2, 3, 2 + width, 3 + height);
            for (int y = 0; y < 14; ++y) {
                for (int x = 0; x < 14; ++x) {
                    const bool inside = x >= 2 && x < 2 + width && y >= 3 && y < 3 + height;
                    const bool border = x == 2 || x == 1 + width || y == 3 || y == 2 + height;
                    const carpet::Pixel expected = !inside  ? carpet::kButtonFace
                                                   : border ? carpet::kBlack
                                                            : carpet::kWhite;
                    ASSERT_EQ(canvas.At(x, y), expected)
                        << width << " x " << height << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
