/*
 * Converts outline and fill colours between pixel values and text, in a form with '#' before the
 * digits and a shorter one for links. Both forms share ParsePair, which takes the single-colour
 * parser as an argument, and Digits, which writes lower case. Parsers write their result only on
 * success, so a refused text leaves the caller's colours as they were.
 */
#include "carpet/colours.hpp"

#include "carpet/texts.hpp"

namespace carpet {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Six hexadecimal digits, without the '#'.
bool ParseDigits(std::string_view digits, Pixel* colour) {
    // With exactly six digits the value stays within 24 bits; the three-digit shorthand is refused
    // here.
    if (digits.size() != 6) {
        return false;
    }
    Pixel value = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return false;
        }
        // The first digit ends up highest: "ff8000" gives 0xff8000.
        value = (value << 4) | static_cast<Pixel>(digit);
    }
    *colour = value;
    return true;
}

// The six digits, after prefix.
std::string Digits(Pixel colour, std::string text = {}) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Goes from the highest of six digits down to the lowest, keeping leading zeros: 0x00000a
    // gives "00000a". Bits above the 24th are not written.
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += kDigits[(colour >> shift) & 0xFu];
    }
    return text;
}

// The outline and the fill of "OUTLINE,FILL", each read by parse; the reason names what
// was given.
bool ParsePair(std::string_view text, bool (*parse)(std::string_view, Pixel*), Colours* colours,
               std::string* err) {
    const std::size_t comma = text.find(',');
    // Exactly one comma is allowed, so "#000000" and "#000000,#ffffff," are both refused.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
        *err = texts::Format(texts::Text::kColoursNotTwo, {{"value", std::string(text)}});
        return false;
    }
    Colours read;
    for (const auto& [part, out] : {std::pair{text.substr(0, comma), &read.outline},
                                    std::pair{text.substr(comma + 1), &read.fill}}) {
        if (!parse(part, out)) {
            *err = texts::Format(texts::Text::kColourNotHex, {{"value", std::string(part)}});
            return false;
        }
    }
    // Compared as values, not as text, so "#FFFFFF,#ffffff" is refused as the same colour twice.
    if (read.outline == read.fill) {
        *err = SameColoursRefusal(read.outline);
        return false;
    }
    *colours = read;
    return true;
}

bool ParseHashed(std::string_view text, Pixel* colour) {
    return text.starts_with('#') && ParseDigits(text.substr(1), colour);
}

// Takes the digits bare, after '#' or after "%23", which is '#' percent-encoded in a URL. One such
// mark is removed at most, so "##000000" fails on its length.
bool ParseLinkColour(std::string_view text, Pixel* colour) {
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    } else if (text.starts_with("%23")) {
        text.remove_prefix(3);
    }
    return ParseDigits(text, colour);
}

}  // namespace

bool ParseColour(std::string_view text, Pixel* colour, std::string* err) {
    if (!ParseHashed(text, colour)) {
        *err = texts::Format(texts::Text::kColourNotHex, {{"value", std::string(text)}});
        return false;
    }
    return true;
}

std::string FormatColour(Pixel colour) {
    return Digits(colour, "#");
}

bool ParseColours(std::string_view text, Colours* colours, std::string* err) {
    return ParsePair(text, ParseHashed, colours, err);
}

std::string FormatColours(const Colours& colours) {
    // The outline's text is passed as the prefix, and the fill's digits are appended to it:
    // "#000000,#ffffff".
    return Digits(colours.fill, FormatColour(colours.outline) + ",#");
}

std::string SameColoursRefusal(Pixel colour) {
    return texts::Format(texts::Text::kColoursSame, {{"value", FormatColour(colour)}});
}

std::string LinkColours(const Colours& colours) {
    return Digits(colours.fill, Digits(colours.outline) + ",");
}

bool ParseLinkColours(std::string_view text, Colours* colours, std::string* err) {
    return ParsePair(text, ParseLinkColour, colours, err);
}

}  // namespace carpet
