/*
 * Turns a carpet's settings into the ordered key and value entries that describe it, and looks
 * values up in such a list. Describe writes the exact settings as plain text, then the software
 * name and a readable description. An ordinary carpet's description spells out the pattern cell by
 * cell, while one with a size or another depth gives the pattern's bits and a square count that
 * stops at a limit. Wording comes from the texts module, but keys and setting values do not pass
 * through it.
 */
#include "carpet/recipe.hpp"

#include "carpet/carpet.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"

namespace carpet {

namespace recipe {

namespace {

// Squares a poster's or a deeper carpet's line counts, each as it is drawn, a few hundredths
// of a second at most; past them it says "more than" so many.
constexpr std::uint64_t kMostSquaresCounted = 1'000'000;

// A poster's or a deeper carpet's line: its depth and size, and how many squares it draws.
std::string SizedDescription(const Pattern& pattern, std::optional<std::int32_t> size,
                             std::int32_t depth) {
    const std::string levels =
        texts::Fill(texts::Get(texts::Text::kLevelsDeep, depth),
                    {{"count", texts::FormatCount(static_cast<std::uint64_t>(depth))}});
    // The bound is one above the limit, so that a full count can be told from a cut one: 1,000,000
    // is still given as exact, while 1,000,001 turns into "more than" 1,000,000.
    const std::uint64_t count =
        size ? SquareCount(pattern, *size, depth, kMostSquaresCounted + 1)
             : SquareCount(pattern, depth, kSquareLow, kSquareLow, kSquareHigh, kSquareHigh,
                           kMostSquaresCounted + 1);
    const bool counted = count <= kMostSquaresCounted;
    const std::uint64_t shown = counted ? count : kMostSquaresCounted;
    // The shown number is used twice, once to pick the text and once, formatted, to fill it, so
    // the two always agree.
    const std::string squares =
        texts::Fill(texts::Get(counted ? texts::Text::kSquares : texts::Text::kMoreSquares,
                               static_cast<long>(shown)),
                    {{"count", texts::FormatCount(shown)}});
    if (size) {
        return texts::Format(texts::Text::kPosterDescription, {{"depth", levels},
                                                               {"size", std::to_string(*size)},
                                                               {"pattern", pattern.ToBits()},
                                                               {"squares", squares}});
    }
    return texts::Format(texts::Text::kDeepCarpetDescription,
                         {{"depth", levels}, {"pattern", pattern.ToBits()}, {"squares", squares}});
}

}  // namespace

std::string SaidPattern(const Pattern& pattern) {
    std::string rows[Pattern::kSide];
    for (int row = 1; row <= Pattern::kSide; ++row) {
        const auto cell = [&pattern, row](int column) {
            return texts::Get(pattern(row, column) ? texts::Text::kCellOn : texts::Text::kCellOff);
        };
        // Pattern cells are numbered from 1, the array from 0.
        rows[row - 1] = texts::Format(texts::Text::kPatternRow,
                                      {{"left", cell(1)}, {"centre", cell(2)}, {"right", cell(3)}});
    }
    return texts::Format(texts::Text::kPatternRows,
                         {{"top", rows[0]}, {"middle", rows[1]}, {"bottom", rows[2]}});
}

std::string Software(std::string_view program) {
    return std::string(program) + " " + CARPET_VERSION;
}

std::string Description(const Pattern& pattern) {
    // The count follows from how many cells are on, not from where they are.
    const long squares = RectangleCount(pattern.CountOn());
    return texts::Format(
        texts::Text::kCarpetDescription,
        {{"pattern", SaidPattern(pattern)},
         {"squares",
          texts::Fill(texts::Get(texts::Text::kSquares, squares),
                      {{"count", texts::FormatCount(static_cast<std::uint64_t>(squares))}})}});
}

Entries Describe(const Pattern& pattern, std::optional<std::uint32_t> tick_count,
                 std::string_view software) {
    return Describe(NamedCarpet{pattern, tick_count}, software);
}

// Entries for default settings are left out, so a carpet with no size, depth or special colours
// gets just its pattern, tick count if known, software and description.
Entries Describe(const NamedCarpet& carpet, std::string_view software) {
    Entries entries;
    entries.emplace_back(kPatternKey, carpet.pattern.ToBits());
    if (carpet.tick_count) {
        entries.emplace_back(kTickCountKey, std::to_string(*carpet.tick_count));
    }
    // A missing depth and an explicit kLevels give the same entries from here on.
    const std::int32_t depth = carpet.depth.value_or(kLevels);
    if (carpet.size) {
        entries.emplace_back(kSizeKey, std::to_string(*carpet.size));
    }
    // A size always brings its depth along, even when that is kLevels; without a size, only a
    // differing depth is written.
    if (carpet.size || depth != kLevels) {
        entries.emplace_back(kDepthKey, std::to_string(depth));
    }
    if (carpet.colours && !carpet.colours->IsDefault()) {
        entries.emplace_back(kColoursKey, FormatColours(*carpet.colours));
    }
    entries.emplace_back(kSoftwareKey, software);
    // The same test as for the depth entry, so the sized description appears exactly when a depth
    // is recorded.
    if (carpet.size || depth != kLevels) {
        entries.emplace_back(kDescriptionKey, SizedDescription(carpet.pattern, carpet.size, depth));
    } else {
        entries.emplace_back(kDescriptionKey, Description(carpet.pattern));
    }
    return entries;
}

// The first entry with the key wins if there are several. A key that is present with an empty
// value gives an empty string, not nullopt.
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
