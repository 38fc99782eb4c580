#pragma once

#include <string>

#include "carpet/byte_puller.hpp"
#include "carpet/recipe_found.hpp"
#include "carpet/recipe_reader.hpp"

// The recipe reader's PNG part: the chunks after the signature, checked as they stream
// past, the recipe's text chunks read and every other chunk's data passed over.
namespace carpet::recipe {

// Reads the chunks that follow the signature (already taken from in) into *found.
// False, with the reason, as ReadEntries.
bool ReadPngRecipe(BytePuller& in, const ReadOptions& options, Found* found, std::string* err);

}  // namespace carpet::recipe
