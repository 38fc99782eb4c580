#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// PNG and zlib through libpng and zlib, for the programs that have them (the renderer,
// the icon maker and the Linux window). Encoders throw std::runtime_error on failure.
namespace codec {

// A 2-bit palette PNG of an area, which holds only its background, black and white, at
// zlib's best compression, with the recipe's text chunks.
std::string EncodePalettePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& text);
// An RGBA PNG, every pixel opaque, for icons.
std::string EncodeRgbaPng(const carpet::RasterCanvas& area);

// A zlib stream inflated into *out, at most limit bytes; the recipe reader's Inflate.
bool InflateZlib(std::string_view compressed, std::size_t limit, std::string* out,
                 std::string* err);

}  // namespace codec
