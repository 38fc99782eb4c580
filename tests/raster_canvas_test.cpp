// The drawing area's model: what one Rectangle call does to the pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/picture.hpp"
#include "carpet/raster_canvas.hpp"

namespace {

using carpet::RasterCanvas;

// '.' background, '#' black, 'o' white.
std::vector<std::string> Art(const RasterCanvas& canvas) {
    // One string per row, top row first, so a failed comparison prints both drawings as pictures
    // that can be read side by side.
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const carpet::Pixel p = canvas.At(x, y);
            // Whatever is neither black nor white comes out as '.', so Art tells the background
            // apart only on a canvas whose background is some third colour; exact background
            // values are checked through At and Pixels in other tests.
            row += p == carpet::kBlack ? '#' : p == carpet::kWhite ? 'o' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// One Rectangle call on a 7 by 5 area and the drawing it must leave: art holds five strings of
// seven characters, since it is compared whole with what Art returns.
struct RectangleCase {
    const char* name;
    // The first corner is covered and the second is not: 1, 1, 6, 4 paints columns 1 to 5 and rows
    // 1 to 3.
    std::int32_t x1, y1, x2, y2;
    std::vector<std::string> art;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it the parameter would be shown as raw bytes.
void PrintTo(const RectangleCase& c, std::ostream* out) {
    *out << c.name;
}

class RasterRectangle : public testing::TestWithParam<RectangleCase> {};

TEST_P(RasterRectangle, PaintsTheseFixturePixels) {
    const RectangleCase& c = GetParam();
    // The size must match the art of every case below, and the background must be neither black
    // nor white for untouched pixels to show as '.'.
    RasterCanvas canvas(carpet::kButtonFace, 7, 5);
    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Art(canvas), c.art);
}

// Clipping must not move the outline to the edge of the area: from -2, -2 to 3, 3 the left and top
// borders fall outside, so only column 2 and row 2 are black and the pixels before them are white.
// In the case from INT32_MIN to INT32_MAX the whole border is out of sight, and the width,
// 4294967295, does not fit a signed 32-bit number. The names become parts of test names, so they
// must be unique and hold no spaces.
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
    // The two calls share the coordinate 4 but no pixel: the first ends with its border in column
    // 3, the second begins with its own in column 4, which gives the two black columns in the
    // middle row.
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
    // Red is in the highest of the three bytes and blue in the lowest, so 1, 2, 3 reads as
    // 0x010203.
    EXPECT_EQ(other.At(1, 1), 0x010203u);
}

// Every width up to 70 and every small height, against the plain rule pixel by pixel: the
// outline on the border of the covered pixels, white inside, nothing outside. Widths take
// paths of their own by size (5 to 8, 9 to 16, 17 to 32, 33 to 64, wider).
TEST(RasterCanvas, RectanglesOfEverySmallSizeFollowThePlainRule) {
    // The widest rectangle covers columns 2 to 71 and the tallest rows 3 to 12, so background is
    // left on every side and a write past any edge is caught.
    constexpr int kSide = 74;
    for (int width = 1; width <= 70; ++width) {
        for (int height = 1; height <= 10; ++height) {
            // A fresh canvas for each size, so that nothing drawn for the size before can hide a
            // missing pixel.
            RasterCanvas canvas(carpet::kButtonFace, kSide, 14);
            canvas.Rectangle(2, 3, 2 + width, 3 + height);
            for (int y = 0; y < 14; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const bool inside = x >= 2 && x < 2 + width && y >= 3 && y < 3 + height;
                    // True also for pixels beyond the rectangle in the same column or row, such as
                    // 2, 0, which is why inside is asked first below. At width 1 both column tests
                    // name column 2, and all of the rectangle is border.
                    const bool border = x == 2 || x == 1 + width || y == 3 || y == 2 + height;
                    const carpet::Pixel expected = !inside  ? carpet::kButtonFace
                                                   : border ? carpet::kBlack
                                                            : carpet::kWhite;
                    // An assertion, not an expectation: the first wrong pixel ends the test
                    // instead of reporting thousands.
                    ASSERT_EQ(canvas.At(x, y), expected)
                        << width << " x " << height << " at " << x << "," << y;
                }
            }
        }
    }
}

// The 32-bit pixels follow every drawing, however often they are asked for in between.
TEST(RasterCanvas, PixelsFollowEachDrawing) {
    RasterCanvas canvas(carpet::Rgb(1, 2, 3), 4, 3);
    // Pixels run row by row from the top, so x, y is found at index y * 4 + x here.
    EXPECT_EQ(canvas.Pixels(), std::vector<carpet::Pixel>(12, 0x010203u));
    canvas.Rectangle(0, 0, 4, 3);
    const carpet::Pixel b = carpet::kBlack, w = carpet::kWhite;
    EXPECT_EQ(canvas.Pixels(), (std::vector<carpet::Pixel>{b, b, b, b, b, w, w, b, b, b, b, b}));
    // One pixel wide, so all outline: of the two white pixels, at indices 5 and 6, the first turns
    // black.
    canvas.Rectangle(1, 0, 2, 3);
    EXPECT_EQ(canvas.Pixels(), (std::vector<carpet::Pixel>{b, b, b, b, b, b, w, b, b, b, b, b}));
    // A rectangle wholly outside changes nothing.
    canvas.Rectangle(10, 10, 20, 20);
    EXPECT_EQ(canvas.At(2, 1), w);
    // In colours of its own, the same pixels show them in place of black and white.
    const carpet::Pixel o = 0x1A2B3C, f = 0xF0E0D0;
    // Set after the drawing, with no Rectangle call in between: pixels already painted change
    // colour too.
    canvas.SetSquareColours(o, f);
    EXPECT_EQ(canvas.Pixels(), (std::vector<carpet::Pixel>{o, o, o, o, o, o, f, o, o, o, o, o}));
    EXPECT_EQ(canvas.At(2, 1), f);
}

// Three pixels of a 3 x 2 area: background (1, 2, 3), then a 2 x 2 square's black outline
// on the right.
RasterCanvas SmallDrawing() {
    RasterCanvas canvas(carpet::Rgb(1, 2, 3), 3, 2);
    // Two by two leaves no interior, so columns 1 and 2 are black in both rows.
    canvas.Rectangle(1, 0, 3, 2);
    return canvas;
}

TEST(PictureLayouts, RgbaIsTopDownAndOpaque) {
    EXPECT_EQ(carpet::picture::ToRgba(SmallDrawing()),
              (std::vector<std::uint8_t>{1, 2, 3, 255, 0, 0, 0, 255, 0, 0, 0, 255,  //
                                         1, 2, 3, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(PictureLayouts, BgraIsBottomUpWithTheAlphaGiven) {
    // Three different channel values show a swapped order: the background must come out as 3, 2,
    // 1.
    RasterCanvas canvas(carpet::Rgb(1, 2, 3), 2, 3);
    canvas.Rectangle(0, 2, 2, 3);  // the bottom row black
    EXPECT_EQ(carpet::picture::ToBgraBottomUp(canvas, 7),
              (std::vector<std::uint8_t>{0, 0, 0, 7, 0, 0, 0, 7,  //
                                         3, 2, 1, 7, 3, 2, 1, 7,  //
                                         3, 2, 1, 7, 3, 2, 1, 7}));
}

// Two bits a pixel, the leftmost in the high bits; a row that ends inside a byte is padded
// with zero bits.
TEST(PaletteImage, PacksFourPixelsAByteAndPadsEachRow) {
    RasterCanvas canvas(carpet::kButtonFace, 6, 3);
    canvas.Rectangle(1, 0, 6, 3);
    // The middle row, . # o o o #, has the indices 0, 1, 2, 2, 2, 1: the first four pack to 00 01
    // 10 10, the last two to 10 01 and four zero bits of padding.
    const carpet::PaletteImage image = carpet::ToPaletteImage(canvas);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 3);
    // Six pixels need 12 bits, rounded up to whole bytes.
    EXPECT_EQ(image.stride, 2u);
    EXPECT_EQ(image.colours,
              (std::array<carpet::Pixel, 3>{carpet::kButtonFace, carpet::kBlack, carpet::kWhite}));
    // Rows: . # # # # #, . # o o o #, . # # # # #
    EXPECT_EQ(image.rows, (std::vector<std::uint8_t>{0b00010101, 0b01010000, 0b00011010, 0b10010000,
                                                     0b00010101, 0b01010000}));
}

// A background that is black or white is written as that colour's own index, as any pixel
// of that colour would be.
TEST(PaletteImage, ABlackOrWhiteBackgroundTakesThatColoursIndex) {
    struct Case {
        carpet::Pixel background;
        // Four background pixels packed in one byte: index 2 four times for white, index 1 for
        // black, index 0 for any other colour.
        std::uint8_t blank_byte;
    };
    for (const Case& c : {Case{carpet::kWhite, 0b10101010}, Case{carpet::kBlack, 0b01010101},
                          Case{carpet::Rgb(9, 9, 9), 0}}) {
        RasterCanvas canvas(c.background, 8, 1);
        // Column 4 is the first pixel of the second byte, so the first byte stays all background.
        canvas.Rectangle(4, 0, 5, 1);  // one black pixel
        const carpet::PaletteImage image = carpet::ToPaletteImage(canvas);
        EXPECT_EQ(image.rows[0], c.blank_byte) << c.background;
        // The mask clears the two highest bits and index 1 takes their place: on white, 10101010
        // becomes 01101010; on black the byte stays as it was.
        EXPECT_EQ(image.rows[1], (c.blank_byte & 0b00111111) | 0b01000000) << c.background;
    }
}

}  // namespace
