#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "carpet/colours.hpp"
#include "carpet/pattern.hpp"

namespace carpet {

// A carpet as it is named everywhere it travels (history, recipe, link): its pattern,
// and the tick count of the press that drew it, where a press did. A picture of a size of
// its own (a poster) also names its size; one drawn at another depth than the window's
// five levels names its depth; one to leave the window in colours of its own names them
// (none is black on white, and the readers give none for black on white).
struct NamedCarpet {
    Pattern pattern;
    std::optional<std::uint32_t> tick_count;
    std::optional<std::int32_t> size = std::nullopt;
    std::optional<std::int32_t> depth = std::nullopt;
    std::optional<Colours> colours = std::nullopt;

    // Its colours, black on white where it names none.
    Colours ColoursOrDefault() const { return colours.value_or(Colours{}); }

    friend bool operator==(const NamedCarpet&, const NamedCarpet&) = default;
};

// A tick count in decimal, 0 to 4294967295; leading zeros do not count.
bool ParseTickCount(std::string_view text, std::uint32_t* tick_count);

// The carpet a text names, with surrounding white space ignored:
// - nine 0/1 flags, row by row from the top, as "010111010";
// - a link's fragment, "pattern=BITS" with "&tick=N" where a press drew it, and
//   "&size=S&depth=N" for a picture of its own size or depth, "&colours=OUTLINE,FILL"
//   (ParseLinkColours) for colours of its own, with or without its "#";
// - a whole link ending in such a fragment, as the page's address is.
// False, with the reason, for anything else.
bool ParseCarpetText(std::string_view text, NamedCarpet* carpet, std::string* err);

// The fragment of a link to the carpet, without its "#": "pattern=BITS&tick=N", and
// "&size=S&depth=N" where the carpet has them, and "&colours=rrggbb,rrggbb" where its
// colours are not black on white.
std::string LinkFragment(const NamedCarpet& carpet);

// A picture's size, 3 to 65,536, and a depth, 1 to 64, in decimal; leading zeros do not
// count.
bool ParsePictureSize(std::string_view text, std::int32_t* size);
bool ParseDepth(std::string_view text, std::int32_t* depth);

// None for black on white, so that a carpet named in the default colours is the same
// carpet however it was named.
std::optional<Colours> UnlessDefault(const Colours& colours);

}  // namespace carpet
