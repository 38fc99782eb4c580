#include "quoted.hpp"

#include "carpet/texts.hpp"

namespace render {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at the front of text; 0 when it is none.
std::size_t SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned lowest_second = 0x80, highest_second = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest_second = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        highest_second = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest_second = lead == 0xF0 ? 0x90 : 0x80;
        highest_second = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned lowest = i == 1 ? lowest_second : 0x80;
        const unsigned highest = i == 1 ? highest_second : 0xBF;
        if (byte < lowest || byte > highest) {
            return 0;
        }
    }
    return length;
}

// U+202A to U+202E and U+2066 to U+2069, the controls that turn the direction of the text
// after them, so that a message would show other words than it holds.
bool IsBidiControl(std::string_view sequence) {
    const auto second = static_cast<unsigned char>(sequence[1]);
    const auto third = static_cast<unsigned char>(sequence[2]);
    return static_cast<unsigned char>(sequence[0]) == 0xE2 &&
           ((second == 0x80 && third >= 0xAA && third <= 0xAE) ||
            (second == 0x81 && third >= 0xA6 && third <= 0xA9));
}

// Appends text with control characters escaped: C0, DEL, C1 (U+0080 to U+009F, which
// terminals obey as commands, CSI among them) and the bidirectional controls. A byte that is no
// part of well-formed UTF-8 is escaped too, as a terminal in another encoding may take it for a C1
// control.
void AppendEscaped(std::string& out, std::string_view text, bool quote) {
    while (!text.empty()) {
        const char c = text[0];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = SequenceLength(text);
            // U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F.
            const bool c1 =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F;
            const bool bidi = length == 3 && IsBidiControl(text);
            if (length == 0 || c1 || bidi) {
                const std::size_t escaped = length == 0 ? 1 : length;
                for (std::size_t i = 0; i < escaped; ++i) {
                    AppendHex(out, static_cast<unsigned char>(text[i]));
                }
                text.remove_prefix(escaped);
            } else {
                out.append(text.substr(0, length));
                text.remove_prefix(length);
            }
            continue;
        }
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (quote && (c == '\\' || c == '\'')) {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendHex(out, byte);
        } else {
            out += c;
        }
        text.remove_prefix(1);
    }
}

}  // namespace

std::string Quoted(std::string_view argument) {
    std::string quoted = "'";
    AppendEscaped(quoted, argument, true);
    return quoted + "'";
}

std::string QuotedValue(std::string_view argument) {
    if (argument.size() <= kMostQuoted) {
        return Quoted(argument);
    }
    // Cut where a character begins, so that no sequence is split into escapes.
    std::size_t shown = kMostQuoted;
    while (shown > 0 && (static_cast<unsigned char>(argument[shown]) & 0xC0) == 0x80) {
        --shown;
    }
    std::string start;
    AppendEscaped(start, argument.substr(0, shown), true);
    return carpet::texts::Format(carpet::texts::Text::kRenderValueCut,
                                 {{"start", start},
                                  {"shown", carpet::texts::FormatCount(shown)},
                                  {"size", carpet::texts::FormatCount(argument.size())}});
}

std::string Escaped(std::string_view text) {
    std::string escaped;
    AppendEscaped(escaped, text, false);
    return escaped;
}

}  // namespace render
