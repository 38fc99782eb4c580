#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "carpet/raster_canvas.hpp"

namespace carpet {

// The drawing area as a 2-bit palette image, as PNG and Windows bitmaps store one: three
// colours (the background, black, white), four pixels a byte, the leftmost in the high
// bits, each row padded to whole bytes.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::array<Pixel, 3> colours{};
    std::vector<std::uint8_t> rows;
};

// Any pixel neither black nor white is taken for the background.
PaletteImage ToPaletteImage(const RasterCanvas& area);
// Row y of that image alone, into the stride bytes at out, for encoders that take a row at
// a time.
void PackPaletteRow(const RasterCanvas& area, int y, std::uint8_t* out);

// width pixels of black and white (kBlackIndex, kWhiteIndex) as a 1-bit image's row: white
// is 1, eight pixels a byte, the leftmost in the high bit, the last byte padded with 0.
void PackBilevelRow(const std::uint8_t* indices, std::size_t width, std::uint8_t* out);

// A packed row as a poster's PNG holds it, into the stride + 1 bytes at out, its filter
// byte first: None (the row itself) or Up (its difference from the row above, none for
// the first row), whichever leaves the smaller sum of magnitudes as libpng weighs them,
// None for an all-black row. A row the same as the one above is all 0. The choice
// depends on the two rows alone, so every writer of the same rows writes the same bytes.
void FilterPosterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride,
                     std::uint8_t* out);
inline constexpr std::uint8_t kPngFilterNone = 0;
inline constexpr std::uint8_t kPngFilterUp = 2;

}  // namespace carpet
