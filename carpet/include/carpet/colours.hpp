#pragma once

#include <string>
#include <string_view>

#include "carpet/raster_canvas.hpp"

// The two colours of a carpet that leaves the window (an export, a print, a poster): its
// squares' outline and their fill. The window itself always shows black on white.
namespace carpet {

struct Colours {
    Pixel outline = kBlack;
    Pixel fill = kWhite;

    bool IsDefault() const { return outline == kBlack && fill == kWhite; }
    friend bool operator==(const Colours&, const Colours&) = default;
};

// "#rrggbb", hexadecimal digits in any case. False, with the reason, for anything else.
bool ParseColour(std::string_view text, Pixel* colour, std::string* err);
// "#rrggbb" in lower case.
std::string FormatColour(Pixel colour);

// "OUTLINE,FILL", each "#rrggbb", as the command line and the recipe write them. False,
// with the reason, for anything else, and for the same colour twice: a carpet of one
// colour shows nothing.
bool ParseColours(std::string_view text, Colours* colours, std::string* err);
// "#rrggbb,#rrggbb" in lower case.
std::string FormatColours(const Colours& colours);

// The reason given for an outline the same as its fill, wherever colours are chosen.
std::string SameColoursRefusal(Pixel colour);

// The link's form, "rrggbb,rrggbb": a '#' ends an address and starts its fragment, so it
// has no place inside one. Its reader also takes "%23rrggbb" and "#rrggbb" for each.
std::string LinkColours(const Colours& colours);
bool ParseLinkColours(std::string_view text, Colours* colours, std::string* err);

}  // namespace carpet
