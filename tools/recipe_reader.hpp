#pragma once

#include <string>
#include <variant>

#include "carpet/pattern.hpp"

namespace render {

struct ReadError {
    std::string message;
};

// The pattern that the recipe of a picture file names: a PNG (read whole with libpng, so
// that a truncated or damaged file is refused) or an SVG written by carpet-render.
std::variant<carpet::Pattern, ReadError> ReadRecipe(const std::string& path);

}  // namespace render
