#pragma once

#include <string>
#include <string_view>

#include "carpet/palette_image.hpp"
#include "carpet/recipe.hpp"

// The 2-bit palette PNG with the recipe that every program writes, for a build without
// zlib: its image data deflated by the deflate the program has at hand (the page's
// script's, make-site's Node's).
namespace web_png {

// bytes as a zlib stream (RFC 1950).
using Deflate = std::string (*)(std::string_view bytes);

// IHDR, PLTE, the entries as tEXt chunks, IDAT and IEND, rows unfiltered.
std::string EncodePalettePng(const carpet::PaletteImage& image,
                             const carpet::recipe::Entries& entries, Deflate deflate);

}  // namespace web_png
