/*
 * Reads a carpet from text a user gives, and writes one as the fragment of a link. ParseCarpetText
 * accepts a bare pattern, a fragment or a whole link, and hands the last two to ParseFragment,
 * which splits them into fields and checks each known one. LinkFragment writes the same keys, so
 * the two must change together. The parsers report failure by returning false and leave the
 * caller's result untouched.
 */
#include "carpet/named_carpet.hpp"

#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"

namespace carpet {

namespace {

constexpr std::string_view kSpace = " \t\r\n\f\v";

// The early return is needed: with nothing but space, substr would be given npos as its start and
// throw.
std::string_view Trimmed(std::string_view text) {
    const std::size_t from = text.find_first_not_of(kSpace);
    if (from == std::string_view::npos) {
        return {};
    }
    return text.substr(from, text.find_last_not_of(kSpace) - from + 1);
}

// A decimal number from low to high.
bool ParseBounded(std::string_view text, std::int64_t low, std::int64_t high, std::int32_t* out) {
    // Digits alone are allowed, so a sign, a space or a decimal point is refused; leading zeros
    // pass, and "007" reads as 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    std::int64_t value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
        // Tested after each digit, so a long text ends the loop before the value can overflow.
        // With high at 500, "5000" goes 5, 50, 500 and stops at 5,000.
        if (value > high) {
            return false;
        }
    }
    if (value < low) {
        return false;
    }
    *out = static_cast<std::int32_t>(value);
    return true;
}

// One of the link's numbers, given at most once.
bool ParseField(std::string_view value, bool (*parse)(std::string_view, std::int32_t*),
                std::optional<std::int32_t>* field) {
    // Read into a local first, so the field is set only by a number that passed.
    std::int32_t parsed = 0;
    if (*field || !parse(value, &parsed)) {
        return false;
    }
    *field = parsed;
    return true;
}

// Fields may come in any order, and a known key may appear only once. The results are gathered in
// locals and *carpet is written at the very end, so a bad last field doesn't leave a half-read
// carpet.
bool ParseFragment(std::string_view fragment, NamedCarpet* carpet, std::string* err) {
    std::optional<Pattern> pattern;
    std::optional<std::uint32_t> tick;
    std::optional<std::int32_t> size;
    std::optional<std::int32_t> depth;
    std::optional<Colours> colours;
    while (!fragment.empty()) {
        const std::size_t amp = fragment.find('&');
        const std::string_view field = fragment.substr(0, amp);
        // Without a further '&' the fragment becomes empty, which ends the loop. Two '&' in a row
        // give an empty field, which matches no key and is passed over.
        fragment = amp == std::string_view::npos ? std::string_view() : fragment.substr(amp + 1);
        const std::size_t equals = field.find('=');
        // A field without '=' is all key with an empty value, so a bare "size" is refused as a bad
        // size.
        const std::string_view key = field.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        if (key == "pattern") {
            if (pattern) {
                *err = texts::Get(texts::Text::kLinkPatternTwice);
                return false;
            }
            pattern = Pattern::FromBits(value);
            if (!pattern) {
                *err = texts::Get(texts::Text::kLinkBadPattern);
                return false;
            }
        } else if (key == "tick") {
            std::uint32_t value_read = 0;
            // Not done through ParseField, because a tick count is unsigned and may exceed what an
            // int32 holds.
            if (tick || !ParseTickCount(value, &value_read)) {
                *err = texts::Get(texts::Text::kLinkBadTickCount);
                return false;
            }
            tick = value_read;
        } else if (key == "size") {
            if (!ParseField(value, ParsePictureSize, &size)) {
                *err = texts::Get(texts::Text::kLinkBadSize);
                return false;
            }
        } else if (key == "depth") {
            if (!ParseField(value, ParseDepth, &depth)) {
                *err = texts::Get(texts::Text::kLinkBadDepth);
                return false;
            }
        } else if (key == "colours") {
            Colours read;
            std::string reason;
            // The detailed reason is dropped; the user gets the one text for bad colours in a
            // link.
            if (colours || !ParseLinkColours(value, &read, &reason)) {
                *err = texts::Get(texts::Text::kLinkBadColours);
                return false;
            }
            colours = read;
        }
        // Other fields are for other readers.
    }
    // The pattern is the one field a link can't do without; the others stay unset.
    if (!pattern) {
        *err = texts::Get(texts::Text::kLinkNoPattern);
        return false;
    }
    *carpet =
        NamedCarpet{*pattern, tick, size, depth, colours ? UnlessDefault(*colours) : std::nullopt};
    return true;
}

}  // namespace

bool ParsePictureSize(std::string_view text, std::int32_t* size) {
    return ParseBounded(text, kMinPictureSize, kMaxPictureSize, size);
}

bool ParseDepth(std::string_view text, std::int32_t* depth) {
    return ParseBounded(text, kMinDepth, kMaxDepth, depth);
}

// Gives default colours the same form as no colours, so a carpet has one way to say "default".
std::optional<Colours> UnlessDefault(const Colours& colours) {
    if (colours.IsDefault()) {
        return std::nullopt;
    }
    return colours;
}

// The value is at most 0xFFFFFFFF before each digit, so ten times it plus nine fits 64 bits.
// 4294967295 is read and 4294967296 refused.
bool ParseTickCount(std::string_view text, std::uint32_t* tick_count) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
        if (value > 0xFFFFFFFFu) {
            return false;
        }
    }
    *tick_count = static_cast<std::uint32_t>(value);
    return true;
}

// The forms are tried in order: bare bits, a fragment, then a link cut at its '#'. Space around
// the text is ignored.
bool ParseCarpetText(std::string_view text, NamedCarpet* carpet, std::string* err) {
    text = Trimmed(text);
    if (const auto pattern = Pattern::FromBits(text)) {
        *carpet = NamedCarpet{*pattern, std::nullopt};
        return true;
    }
    // A fragment may hold a '#' of its own, before each colour.
    if (text.substr(0, 8) == "pattern=") {
        return ParseFragment(text, carpet, err);
    }
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        // A link is one word: text around a '#' is not an address.
        if (text.substr(0, hash).find_first_of(kSpace) != std::string_view::npos) {
            *err = texts::Get(texts::Text::kNotCarpetText);
            return false;
        }
        // Cut at the first '#', so those that belong to colours stay in the fragment.
        return ParseFragment(text.substr(hash + 1), carpet, err);
    }
    *err = texts::Get(texts::Text::kNotCarpetText);
    return false;
}

// Unset fields are left out: a carpet with tick 5 and size 300 gives "pattern=", its bits, then
// "&tick=5&size=300". Colours are tested for being default here too, since a caller may have
// filled them in without UnlessDefault.
std::string LinkFragment(const NamedCarpet& carpet) {
    std::string fragment = "pattern=" + carpet.pattern.ToBits();
    if (carpet.tick_count) {
        fragment += "&tick=" + std::to_string(*carpet.tick_count);
    }
    if (carpet.size) {
        fragment += "&size=" + std::to_string(*carpet.size);
    }
    if (carpet.depth) {
        fragment += "&depth=" + std::to_string(*carpet.depth);
    }
    if (carpet.colours && !carpet.colours->IsDefault()) {
        fragment += "&colours=" + LinkColours(*carpet.colours);
    }
    return fragment;
}

}  // namespace carpet
