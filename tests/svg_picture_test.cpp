/*
 * Checks the SVG text of a carpet by exact comparison, so a change in spacing, attribute order or
 * number format fails here. One test takes a pattern through its recipe entries to a complete
 * file; the others call the footer, rectangle, coordinate and escaping functions on their own. The
 * coordinates follow one rule throughout: a one-pixel stroke is centred on its path, so paths run
 * through pixel centres, half a unit past the whole number.
 */
#include "carpet/svg_picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using carpet::Pattern;

// The whole file for the pattern with the centre alone: the recipe first, its text
// escaped, then the drawing area on the button face, one square a level, each on the
// pixels the window paints.
TEST(SvgPicture, WritesTheRecipeThenTheDrawingAreaAndItsSquares) {
    const Pattern centre = *Pattern::FromBits("000010000");
    const std::string svg =
        carpet::svg::Picture(centre, carpet::recipe::Describe(centre, 7, "t & <1>"));
    // Each square is a third of the one before, 405, 135, 45, 15 and 5 pixels, and its width is
    // written one less because the stroke adds half a pixel on either side. The second starts 135
    // pixels in, at 136.5.
    EXPECT_EQ(svg,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"560\" height=\"485\" "
              "viewBox=\"0 0 560 485\" shape-rendering=\"crispEdges\">\n"
              "<metadata>\n"
              "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Pattern\" "
              "value=\"000010000\"/>\n"
              "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Tick Count\" "
              "value=\"7\"/>\n"
              "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Software\" "
              "value=\"t &amp; &lt;1&gt;\"/>\n"
              "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Description\" "
              "value=\"A self-similar carpet of a 3 x 3 pattern: top row off, off, off; "
              "middle row off, on, off; bottom row off, off, off (5 squares)\"/>\n"
              "</metadata>\n"
              "<rect width=\"560\" height=\"485\" fill=\"#f0f0f0\"/>\n"
              "<g fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1\">\n"
              "<rect x=\"1.5\" y=\"1.5\" width=\"404\" height=\"404\"/>\n"
              "<rect x=\"136.5\" y=\"136.5\" width=\"134\" height=\"134\"/>\n"
              "<rect x=\"181.5\" y=\"181.5\" width=\"44\" height=\"44\"/>\n"
              "<rect x=\"196.5\" y=\"196.5\" width=\"14\" height=\"14\"/>\n"
              "<rect x=\"201.5\" y=\"201.5\" width=\"4\" height=\"4\"/>\n"
              "</g>\n"
              "</svg>\n");
}

TEST(SvgPicture, WithoutEntriesHasNoMetadata) {
    EXPECT_EQ(carpet::svg::Footer({}), "</g>\n</svg>\n");
}

// Outline and fill cover X1..X2-1 by Y1..Y2-1 whichever way the corners come; a square
// one pixel across is all outline.
TEST(SvgPicture, ARectangleCoversThePixelsTheWindowPaints) {
    // Corners 1 and 11 cover pixels 1 to 10, so the path runs from 1.5 to 10.5 and is 9 wide. One
    // pixel across would leave a path of width 0, which SVG does not draw, hence the plain black
    // fill on whole coordinates. Equal corners cover nothing and add no text.
    const struct {
        std::int32_t x1, y1, x2, y2;
        const char* svg;
    } cases[] = {
        {1, 2, 11, 32, "<rect x=\"1.5\" y=\"2.5\" width=\"9\" height=\"29\"/>\n"},
        {11, 32, 1, 2, "<rect x=\"1.5\" y=\"2.5\" width=\"9\" height=\"29\"/>\n"},
        {-3, -1, 2, 1, "<rect x=\"-2.5\" y=\"-0.5\" width=\"4\" height=\"1\"/>\n"},
        {5, 5, 6, 9,
         "<rect x=\"5\" y=\"5\" width=\"1\" height=\"4\" fill=\"#000000\" stroke=\"none\"/>\n"},
        {5, 5, 9, 6,
         "<rect x=\"5\" y=\"5\" width=\"4\" height=\"1\" fill=\"#000000\" stroke=\"none\"/>\n"},
        {5, 5, 5, 9, ""},
        {5, 9, 8, 9, ""},
    };
    for (const auto& c : cases) {
        // Text already there must survive, even when the rectangle is empty.
        std::string out = "before\n";
        carpet::svg::AppendRectangle(out, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(out, "before\n" + std::string(c.svg))
            << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
}

// Below zero the half moves towards zero: -3 gives -2.5, and -1 gives -0.5, whose sign a whole
// part of 0 would lose. The values of 2^40 need more than 32 bits.
TEST(SvgPicture, PixelCentresAndEscapedText) {
    const struct {
        std::int64_t x;
        const char* text;
    } centres[] = {{0, "0.5"},
                   {404, "404.5"},
                   {-1, "-0.5"},
                   {-3, "-2.5"},
                   {std::int64_t{1} << 40, "1099511627776.5"},
                   {-(std::int64_t{1} << 40), "-1099511627775.5"}};
    for (const auto& c : centres) {
        EXPECT_EQ(carpet::svg::PixelCentre(c.x), c.text);
    }
    // The apostrophe stays, as the attributes are in double quotes.
    EXPECT_EQ(carpet::svg::XmlText("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
}

}  // namespace
