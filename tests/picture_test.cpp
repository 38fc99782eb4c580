// What every face hands its toolkit: the proposed name, the failure text, the pixel
// layouts, the palette image and the recipe it writes.
#include "carpet/picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

namespace {

using carpet::Pattern;
using carpet::RasterCanvas;
using carpet::picture::FileType;

constexpr carpet::Pixel kGrey = carpet::Rgb(0x12, 0x34, 0x56);

// 6 x 4 pixels on grey: a 4 x 3 rectangle at (1, 0), so that every row holds all three
// colours but the last, which is background alone.
//   row 0: g K K K K g
//   row 1: g K W W K g
//   row 2: g K K K K g
//   row 3: g g g g g g
RasterCanvas SmallArea() {
    RasterCanvas area(kGrey, 6, 4);
    area.Rectangle(1, 0, 5, 3);
    return area;
}

TEST(Picture, ProposedFileNameNamesThePattern) {
    EXPECT_EQ(carpet::picture::ProposedFileName(Pattern::FromMask(0x010), FileType::kPng),
              "carpet-000010000.png");
    EXPECT_EQ(carpet::picture::ProposedFileName(Pattern::FromMask(0x1FF), FileType::kSvg),
              "carpet-111111111.svg");
    EXPECT_EQ(carpet::picture::ProposedFileName(Pattern(), FileType::kPng), "carpet-000000000.png");
}

TEST(Picture, RgbaIsTopDownRedFirstAndOpaque) {
    const std::vector<std::uint8_t> rgba = carpet::picture::ToRgba(SmallArea());
    ASSERT_EQ(rgba.size(), 6u * 4u * 4u);
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 6 + static_cast<std::size_t>(x)) * 4;
        return std::vector<int>(rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0x12, 0x34, 0x56, 255}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(2, 1), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(5, 3), (std::vector<int>{0x12, 0x34, 0x56, 255}));
}

TEST(Picture, BgraIsBottomUpBlueFirstWithTheGivenAlpha) {
    for (const std::uint8_t alpha : {std::uint8_t{0}, std::uint8_t{255}}) {
        const std::vector<std::uint8_t> bgra = carpet::picture::ToBgraBottomUp(SmallArea(), alpha);
        ASSERT_EQ(bgra.size(), 6u * 4u * 4u);
        // The first row stored is the area's last: background alone.
        EXPECT_EQ(std::vector<int>(bgra.begin(), bgra.begin() + 4),
                  (std::vector<int>{0x56, 0x34, 0x12, alpha}));
        // The last row stored is the area's first: background, then the black outline.
        const std::size_t top = 3u * 6u * 4u;
        EXPECT_EQ(std::vector<int>(bgra.begin() + top + 4, bgra.begin() + top + 8),
                  (std::vector<int>{0, 0, 0, alpha}));
        // Row 1 of the area, stored second from the end, has white inside.
        const std::size_t middle = 2u * 6u * 4u + 2u * 4u;
        EXPECT_EQ(std::vector<int>(bgra.begin() + middle, bgra.begin() + middle + 4),
                  (std::vector<int>{255, 255, 255, alpha}));
    }
}

TEST(PaletteImage, FourPixelsAByteLeftmostHighRowsPadded) {
    const carpet::PaletteImage image = carpet::ToPaletteImage(SmallArea());
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.stride, 2u);
    EXPECT_EQ(image.colours[0], kGrey);
    EXPECT_EQ(image.colours[1], carpet::kBlack);
    EXPECT_EQ(image.colours[2], carpet::kWhite);
    // Indices 0 background, 1 black, 2 white; the last byte of a row has two pixels and
    // two bits of padding pairs, which stay 0.
    const std::vector<std::uint8_t> expected = {
        0b00'01'01'01, 0b01'00'00'00,  // g K K K | K g
        0b00'01'10'10, 0b01'00'00'00,  // g K W W | K g
        0b00'01'01'01, 0b01'00'00'00,  // g K K K | K g
        0b00'00'00'00, 0b00'00'00'00,  // g g g g | g g
    };
    EXPECT_EQ(image.rows, expected);
}

TEST(PaletteImage, TheDrawingAreaPacksToWholeBytes) {
    RasterCanvas area;  // 560 wide: 140 bytes a row, no padding
    area.Rectangle(1, 1, 406, 406);
    const carpet::PaletteImage image = carpet::ToPaletteImage(area);
    EXPECT_EQ(image.stride, 140u);
    ASSERT_EQ(image.rows.size(), 140u * 485u);
    EXPECT_EQ(image.rows[0], 0);                // row 0: background
    EXPECT_EQ(image.rows[140], 0b00'01'01'01);  // row 1: g K K K
    EXPECT_EQ(image.rows[280], 0b00'01'10'10);  // row 2: g K W W
}

TEST(Recipe, DescribesThePatternItsTickCountTheProgramAndTheSquares) {
    const struct {
        unsigned mask;
        std::optional<std::uint32_t> tick;
        carpet::recipe::Entries expected;
    } cases[] = {
        {0x010,
         1234u,
         {{"Carpet Pattern", "000010000"},
          {"Carpet Tick Count", "1234"},
          {"Software", "test 1.0"},
          {"Description",
           "A self-similar carpet of a 3 x 3 pattern: "
           "top row off, off, off; middle row off, on, off; bottom row off, off, off (5 "
           "squares)"}}},
        {0x1FF,
         std::nullopt,
         {{"Carpet Pattern", "111111111"},
          {"Software", "test 1.0"},
          {"Description",
           "A self-similar carpet of a 3 x 3 pattern: "
           "top row on, on, on; middle row on, on, on; bottom row on, on, on (7,381 squares)"}}},
        {0x000,
         0u,
         {{"Carpet Pattern", "000000000"},
          {"Carpet Tick Count", "0"},
          {"Software", "test 1.0"},
          {"Description",
           "A self-similar carpet of a 3 x 3 pattern: "
           "top row off, off, off; middle row off, off, off; bottom row off, off, off (1 "
           "square)"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::recipe::Describe(Pattern::FromMask(c.mask), c.tick, "test 1.0"),
                  c.expected);
    }
    const auto entries = carpet::recipe::Describe(Pattern::FromMask(0x010), 7u, "x");
    EXPECT_EQ(carpet::recipe::ValueOf(entries, carpet::recipe::kTickCountKey), "7");
    EXPECT_EQ(carpet::recipe::ValueOf(entries, "Comment"), std::nullopt);
}

}  // namespace
