#pragma once

#include <string>

#include "carpet/named_carpet.hpp"

namespace render {

// The carpet that the recipe of a picture file (PNG or SVG) names, read once from the
// front with the core's reader, so that a pipe, a FIFO or /dev/stdin works as a file
// does; of a regular file, a large SVG's last bytes too, where it may keep its recipe.
// False, with a line that quotes the path, when it cannot be read or holds no good
// recipe (a PDF is for printing, and says so).
bool ReadRecipeFile(const std::string& path, carpet::NamedCarpet* carpet, std::string* err);

}  // namespace render
