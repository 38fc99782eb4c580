/*
 * Turns a drawn canvas of palette indices into four-byte pixels, in RGBA from the top row down or
 * in BGRA from the bottom row up. Both conversions first build a table with the finished bytes of
 * the three colours, then copy one entry for each pixel.
 */
#include "carpet/picture.hpp"

#include <cstring>

namespace carpet::picture {

std::string ProposedFileName(const Pattern& pattern, FileType type) {
    return carpet::ProposedFileName(pattern, std::nullopt, type);
}

std::vector<std::uint8_t> ToRgba(const RasterCanvas& area) {
    // Indices must be 0 to 2, or the copy reads past the table. Colour 0x112233 becomes the bytes
    // 11 22 33 FF.
    std::uint8_t table[3][4];
    for (std::size_t i = 0; i < 3; ++i) {
        const Pixel colour = area.Colours()[i];
        table[i][0] = static_cast<std::uint8_t>(colour >> 16);
        table[i][1] = static_cast<std::uint8_t>(colour >> 8);
        table[i][2] = static_cast<std::uint8_t>(colour);
        table[i][3] = 0xFF;
    }
    std::vector<std::uint8_t> rgba(area.Indices().size() * 4);
    std::uint8_t* out = rgba.data();
    for (const std::uint8_t index : area.Indices()) {
        std::memcpy(out, table[index], 4);
        out += 4;
    }
    return rgba;
}

// The alpha byte is the caller's and is the same for all pixels; colour 0x112233 becomes 33 22 11
// and then alpha.
std::vector<std::uint8_t> ToBgraBottomUp(const RasterCanvas& area, std::uint8_t alpha) {
    std::uint8_t table[3][4];
    for (std::size_t i = 0; i < 3; ++i) {
        const Pixel colour = area.Colours()[i];
        table[i][0] = static_cast<std::uint8_t>(colour);
        table[i][1] = static_cast<std::uint8_t>(colour >> 8);
        table[i][2] = static_cast<std::uint8_t>(colour >> 16);
        table[i][3] = alpha;
    }
    const auto width = static_cast<std::size_t>(area.Width());
    std::vector<std::uint8_t> bgra(area.Indices().size() * 4);
    std::uint8_t* out = bgra.data();
    // Starts at the last row: indices 0 1 over 2 0 come out in the order 2 0 0 1.
    for (int y = area.Height() - 1; y >= 0; --y) {
        const std::uint8_t* row = area.Indices().data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            std::memcpy(out, table[row[x]], 4);
            out += 4;
        }
    }
    return bgra;
}

}  // namespace carpet::picture
