/*
 * Puts named values into template text and escapes text for JSON. ManifestValues escapes its
 * arguments with JsonText and returns a map that Fill can take. Fill inserts values exactly as
 * they stand, so escaping has to happen before.
 */
#include "site_values.hpp"

#include <cstdio>

namespace web_site {

// One pass from left to right: an @ inside an inserted value is not looked at again. On failure
// out keeps what was filled so far. text must not view *out, which is cleared first.
bool Fill(std::string_view text, const Values& values, std::string* out, std::string* err) {
    out->clear();
    std::size_t at = 0;
    while (true) {
        const std::size_t open = text.find('@', at);
        if (open == std::string_view::npos) {
            out->append(text.substr(at));
            return true;
        }
        const std::size_t close = text.find('@', open + 1);
        if (close == std::string_view::npos) {
            *err = "an unclosed @ in a template";
            return false;
        }
        if (close == open + 1) {  // @@, as CSS's at-rules are written in a template
            // Keeps the first @ and skips the second: "a@@b" becomes "a@b".
            out->append(text.substr(at, open - at + 1));
            at = close + 1;
            continue;
        }
        // The map's keys carry no @: in "x@NAME@" the key is NAME.
        const auto value = values.find(std::string(text.substr(open + 1, close - open - 1)));
        if (value == values.end()) {
            *err = "no value for " + std::string(text.substr(open, close - open + 1));
            return false;
        }
        out->append(text.substr(at, open - at));
        out->append(value->second);
        at = close + 1;
    }
}

std::string JsonText(std::string_view text) {
    std::string json;
    for (const char c : text) {
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                // Without the cast, UTF-8 bytes would be negative where char is signed and pass
                // for control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[7];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    json += escaped;
                } else {
                    json += c;
                }
        }
    }
    return json;
}

Values ManifestValues(std::string_view name, std::string_view description,
                      std::string_view background) {
    return {{"NAME", JsonText(name)},
            {"DESCRIPTION", JsonText(description)},
            {"PAGE_BACKGROUND", JsonText(background)}};
}

}  // namespace web_site
