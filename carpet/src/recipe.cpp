#include "carpet/recipe.hpp"

#include "carpet/carpet.hpp"
#include "carpet/texts.hpp"

namespace carpet {

namespace recipe {

std::string Software(std::string_view program) {
    return std::string(program) + " " + CARPET_VERSION;
}

std::string Description(const Pattern& pattern) {
    const long squares = RectangleCount(pattern.CountOn());
    return texts::Format(texts::Text::kCarpetDescription,
                         {{"pattern", pattern.ToBits()},
                          {"squares", texts::Fill(texts::Get(texts::Text::kSquares, squares),
                                                  {{"count", std::to_string(squares)}})}});
}

Entries Describe(const Pattern& pattern, std::optional<std::uint32_t> tick_count,
                 std::string_view software) {
    Entries entries;
    entries.emplace_back(kPatternKey, pattern.ToBits());
    if (tick_count) {
        entries.emplace_back(kTickCountKey, std::to_string(*tick_count));
    }
    entries.emplace_back(kSoftwareKey, software);
    entries.emplace_back(kDescriptionKey, Description(pattern));
    return entries;
}

std::optional<std::string> ValueOf(const Entries& entries, std::string_view key) {
    for (const auto& [name, value] : entries) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace recipe

}  // namespace carpet
