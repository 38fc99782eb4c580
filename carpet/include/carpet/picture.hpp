#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/file_type.hpp"
#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// What every program does the same with a picture of the drawing area before handing
// it to its toolkit: the name it proposes and the pixel layouts toolkits take. The SVG
// picture is svg_picture's.
namespace carpet::picture {

using carpet::FileType;

// "carpet-<pattern>.png" (or ".svg").
std::string ProposedFileName(const Pattern& pattern, FileType type);

// Top-down rows of R, G, B, 255: a canvas's ImageData, Qt's RGBA8888.
std::vector<std::uint8_t> ToRgba(const RasterCanvas& area);
// Bottom-up rows of B, G, R, alpha: the pixels of a 32-bit Windows bitmap.
std::vector<std::uint8_t> ToBgraBottomUp(const RasterCanvas& area, std::uint8_t alpha);

}  // namespace carpet::picture
