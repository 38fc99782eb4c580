#pragma once

#include <string>
#include <string_view>

#include "carpet/recipe.hpp"

// What the recipe reader's PNG and SVG parts collect, under the same limits.
namespace carpet::recipe {

struct Found {
    Entries entries;
    // A pattern passed over because it was compressed and there was no zlib to read it.
    bool compressed_pattern_skipped = false;
    // A picture larger than kMaxWholeBytes, read up to its image and no further.
    bool read_in_part = false;
};

// Whether the reader keeps an entry of this key; other text is passed over.
bool IsRecipeKey(std::string_view key);

// Whether two values of key say the same: the same text, or for a number (a tick count, a
// size, a depth) the same number.
bool SameValue(std::string_view key, std::string_view first, std::string_view second);

// Adds an entry; false, with the reason, beyond kMaxEntries or kMaxValueBytes.
bool AddEntry(std::string key, std::string value, Found* found, std::string* err);

}  // namespace carpet::recipe
