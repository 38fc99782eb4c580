/*
 * Decides which keys count as a recipe's and collects entries under limits on their number and
 * length. AddEntry does not ask IsRecipeKey itself, so checking the key is up to its caller.
 */
#include "carpet/recipe_found.hpp"

#include <algorithm>
#include <array>

#include "carpet/recipe_reader.hpp"

namespace carpet::recipe {

namespace {

// The one list of the keys the reader keeps.
constexpr std::array<std::string_view, 6> kRecipeKeys = {
    kPatternKey, kTickCountKey, kSizeKey, kDepthKey, kSoftwareKey, kDescriptionKey};

}  // namespace

bool IsRecipeKey(std::string_view key) {
    return std::find(kRecipeKeys.begin(), kRecipeKeys.end(), key) != kRecipeKeys.end();
}

// A repeated key is kept as a further entry, and a failure leaves found unchanged. A value of
// exactly kMaxValueBytes still fits.
bool AddEntry(std::string key, std::string value, Found* found, std::string* err) {
    if (found->entries.size() == kMaxEntries) {
        *err = "the recipe has more than " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    if (value.size() > kMaxValueBytes) {
        *err = "a recipe entry is longer than a recipe holds";
        return false;
    }
    found->entries.emplace_back(std::move(key), std::move(value));
    return true;
}

}  // namespace carpet::recipe
