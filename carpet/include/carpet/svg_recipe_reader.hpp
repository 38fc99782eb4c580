#pragma once

#include <string>
#include <string_view>

#include "carpet/byte_puller.hpp"
#include "carpet/recipe_found.hpp"
#include "carpet/recipe_reader.hpp"

// The recipe reader's SVG part: the entries of the carpet namespace's <entry> elements
// inside a <metadata> element, read with the XML scanner.
namespace carpet::recipe {

// Reads an SVG that starts with start (the bytes already taken from in) and goes on
// with in's, into *found; of an SVG larger than kMaxWholeBytes whose recipe has not come
// by then, from the last <metadata> element within its last kMaxTailBytes, where tail
// gives them. False, with the reason, as ReadEntries.
bool ReadSvgRecipe(std::string_view start, BytePuller& in, const TailSource& tail, Found* found,
                   std::string* err);

}  // namespace carpet::recipe
