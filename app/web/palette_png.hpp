#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "carpet/palette_image.hpp"
#include "carpet/recipe.hpp"

// The 2-bit palette PNG with the recipe that every program writes, for a build without
// zlib: the image data is one fixed-Huffman deflate block whose only matches repeat the
// byte before or a row above, which is most of what a carpet's rows hold.
namespace web_png {

std::uint32_t Adler32(std::string_view bytes);

// bytes as a zlib stream (RFC 1950) of one fixed-Huffman deflate block; matches reach
// back one byte or whole multiples of row_distance (0 for none).
std::string Deflate(std::string_view bytes, std::size_t row_distance);

// IHDR, PLTE, the entries as tEXt chunks, IDAT and IEND, rows unfiltered.
std::string EncodePalettePng(const carpet::PaletteImage& image,
                             const carpet::recipe::Entries& entries);

}  // namespace web_png
