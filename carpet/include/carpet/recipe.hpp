#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"

namespace carpet {

// What a saved or copied picture carries to be drawn again: its pattern, the tick count
// of the press that drew it when there was one, the program that wrote it and a line
// for people. Every program writes the same keys: as PNG text chunks, and in an SVG's
// metadata.
namespace recipe {

inline constexpr std::string_view kPatternKey = "Carpet Pattern";
inline constexpr std::string_view kTickCountKey = "Carpet Tick Count";
inline constexpr std::string_view kSoftwareKey = "Software";
inline constexpr std::string_view kDescriptionKey = "Description";
// Only in pictures of a size or depth of their own.
inline constexpr std::string_view kSizeKey = "Carpet Size";
inline constexpr std::string_view kDepthKey = "Carpet Depth";
// Only in pictures whose colours are not black on white: "#rrggbb,#rrggbb", the outline's
// then the fill's.
inline constexpr std::string_view kColoursKey = "Carpet Colours";

using Entries = std::vector<std::pair<std::string, std::string>>;

// "program version", as Software names the program that wrote a picture.
std::string Software(std::string_view program);

// The pattern as a person says it, row by row from the top, each cell on or off: a
// screen reader reads the nine flags as one large number.
std::string SaidPattern(const Pattern& pattern);

// The line for people: the pattern, as said, and how many squares its carpet draws.
std::string Description(const Pattern& pattern);

// The keys and values, in the order they are written. software is "name version".
Entries Describe(const Pattern& pattern, std::optional<std::uint32_t> tick_count,
                 std::string_view software);
// The same for a carpet that may have a size and a depth of its own: the size where it
// has one, and the depth beside a size, or where it is not the window's five levels; the
// colours where they are not black on white.
Entries Describe(const NamedCarpet& carpet, std::string_view software);

// The value recorded under key; nullopt when there is none.
std::optional<std::string> ValueOf(const Entries& entries, std::string_view key);

}  // namespace recipe

}  // namespace carpet
