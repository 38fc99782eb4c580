#pragma once

#include <string>
#include <string_view>

#include "carpet/byte_puller.hpp"
#include "carpet/recipe_found.hpp"

// The recipe reader's SVG part: an XML scanner that keeps only what is open (the element
// names and their namespace declarations) and reads the recipe's entries.
namespace carpet::recipe {

// Reads an SVG that starts with start (the bytes already taken from in) and goes on
// with in's, into *found. False, with the reason, as ReadEntries.
bool ReadSvgRecipe(std::string_view start, BytePuller& in, Found* found, std::string* err);

}  // namespace carpet::recipe
