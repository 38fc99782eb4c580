/*
 * Decides which recipe keys are kept, when two values of one key mean the same, and how an entry
 * joins a Found. Exact text is compared first; after that the key picks the parser, so numbers and
 * colours are compared by parsed value. The entry and byte limits are enforced at the moment of
 * adding.
 */
#include "carpet/recipe_found.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "carpet/named_carpet.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"

namespace carpet::recipe {

namespace {

// The one list of the keys the reader keeps.
constexpr std::array<std::string_view, 7> kRecipeKeys = {
    kPatternKey, kTickCountKey, kSizeKey, kDepthKey, kColoursKey, kSoftwareKey, kDescriptionKey};

}  // namespace

bool IsRecipeKey(std::string_view key) {
    return std::find(kRecipeKeys.begin(), kRecipeKeys.end(), key) != kRecipeKeys.end();
}

// Two unequal texts match only when both parse, so a malformed value matches nothing but its exact
// copy. A key without a parser here, such as the pattern, needs identical text.
bool SameValue(std::string_view key, std::string_view first, std::string_view second) {
    if (first == second) {
        return true;
    }
    // Numbers are the same number however they are written: "243" and "0243".
    if (key == kTickCountKey) {
        std::uint32_t a = 0, b = 0;
        return ParseTickCount(first, &a) && ParseTickCount(second, &b) && a == b;
    }
    const auto same_number = [&](bool (*parse)(std::string_view, std::int32_t*)) {
        std::int32_t a = 0, b = 0;
        return parse(first, &a) && parse(second, &b) && a == b;
    };
    if (key == kSizeKey) {
        return same_number(ParsePictureSize);
    }
    if (key == kDepthKey) {
        return same_number(ParseDepth);
    }
    // Colours are the same however their digits are cased.
    if (key == kColoursKey) {
        Colours a, b;
        std::string reason;
        return ParseColours(first, &a, &reason) && ParseColours(second, &b, &reason) && a == b;
    }
    return false;
}

// Both limits are checked before the append, so a refused entry leaves found as it was. A value of
// exactly kMaxValueBytes is still accepted.
bool AddEntry(std::string key, std::string value, Found* found, std::string* err) {
    if (found->entries.size() == kMaxEntries) {
        *err = texts::Format(texts::Text::kReaderTooManyEntries,
                             {{"count", std::to_string(kMaxEntries)}});
        return false;
    }
    if (value.size() > kMaxValueBytes) {
        *err = texts::Get(texts::Text::kReaderEntryTooLong);
        return false;
    }
    found->entries.emplace_back(std::move(key), std::move(value));
    return true;
}

}  // namespace carpet::recipe
