/*
 * Converts export choices and the last folder to and from named text values. Reading treats stored
 * text as unreliable: each value is checked by itself, and an unusable one does not stop the
 * others from being read. Writing uses the forms that reading accepts, with the export choices and
 * the folder stored separately. The same folder check guards both directions.
 */
#include "carpet/remembered.hpp"

#include <algorithm>
#include <charconv>

#include "carpet/sized_picture.hpp"

namespace carpet {

namespace {

// Stands for a depth that is not set, both when written and when read.
constexpr std::string_view kAutoDepthValue = "auto";

// A whole number written plainly: digits alone, no sign, space or leading zero; none for
// anything else or one out of [least, most].
std::optional<std::int32_t> PlainNumber(std::string_view text, std::int32_t least,
                                        std::int32_t most) {
    // Ten digits are enough for any 32-bit value and always fit the 64-bit one below, so the range
    // is checked on the true number before narrowing. "0" passes this test, while "007" and "+7"
    // do not.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0') ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// The view points into the map's own string, so it is good only while values is alive and that
// entry unchanged.
std::optional<std::string_view> Find(const StoredValues& values, std::string_view name) {
    const auto found = values.find(name);
    if (found == values.end()) {
        return std::nullopt;
    }
    return std::string_view(found->second);
}

// Whether text is well-formed UTF-8 without control characters (C0, DEL, C1).
bool IsPrintableUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // Read as unsigned because char may be signed, which would make bytes from 0x80 up
        // negative and so less than 0x20.
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x20 || lead == 0x7f) {
            return false;
        }
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // Leads 0xc0 and 0xc1 could only begin overlong forms of ASCII, so they are refused here,
        // and the overlong test below needs to cover just the longer sequences.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            code = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0u) != 0x80u) {
                return false;
            }
            code = (code << 6) | (next & 0x3fu);
        }
        // Overlong forms, surrogates, past U+10FFFF, and the C1 controls.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        // The C1 controls take two bytes, so they show up only once decoded: 0xc2 0x85 gives (2 <<
        // 6) | 5 = 0x85, which is refused.
        if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff ||
            (code >= 0x80 && code <= 0x9f)) {
            return false;
        }
        at += length;
    }
    return true;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::vector<std::string_view> RememberedNames() {
    return {kExportSizeName, kExportDepthName, kExportTypeName, kExportColoursName, kFolderName};
}

// Accepts absolute paths in Unix or Windows form, whatever the platform; the folder itself is not
// looked up. The empty test comes first because front() needs a character.
bool IsRememberableFolder(std::string_view folder) {
    if (folder.empty() || folder.size() > kMostFolderBytes || !IsPrintableUtf8(folder)) {
        return false;
    }
    // A lone "/" passes, but a second slash right after it does not.
    const bool unix_root = folder.front() == '/' && (folder.size() == 1 || folder[1] != '/');
    // The separator is required: "C:" and "C:pictures" are relative to the drive's current folder,
    // so they are refused, while "C:/" is accepted.
    const bool drive =
        folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' && IsSeparator(folder[2]);
    // \\server\share, with a name after the two separators.
    const bool share =
        folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\' && !IsSeparator(folder[2]);
    return unix_root || drive || share;
}

// Starts from the defaults of Remembered and overwrites them only where a stored value is found.
Remembered RememberedFrom(const StoredValues& values, const std::vector<FileType>& offered) {
    Remembered remembered;
    RememberedExport& exported = remembered.exported;
    if (const auto size = Find(values, kExportSizeName)) {
        // A malformed or out-of-range size falls back to the default already held.
        exported.size =
            PlainNumber(*size, kMinPictureSize, kMaxPictureSize).value_or(exported.size);
    }
    // Unlike the size, a malformed or out-of-range depth becomes no depth, the same state that is
    // stored as "auto".
    if (const auto depth = Find(values, kExportDepthName); depth && *depth != kAutoDepthValue) {
        exported.depth = PlainNumber(*depth, kMinDepth, kMaxDepth);
    }
    if (const auto type = Find(values, kExportTypeName)) {
        // Matching against the offered types means that a stored type not offered here leaves the
        // default.
        for (const FileType each : offered) {
            if (*type == SuffixOf(each)) {
                exported.type = each;
            }
        }
    }
    // Longer than "#rrggbb,#rrggbb" is not read at all.
    if (const auto colours = Find(values, kExportColoursName);
        colours && colours->size() == FormatColours({}).size()) {
        std::string unused;
        ParseColours(*colours, &exported.colours, &unused);
    }
    if (const auto folder = Find(values, kFolderName); folder && IsRememberableFolder(*folder)) {
        remembered.folder = std::string(*folder);
    }
    return remembered;
}

// Writes all four export values each time, an unset depth included, so that an older stored depth
// is replaced when these are merged by name.
StoredValues StoredValuesOf(const RememberedExport& exported) {
    return {
        {std::string(kExportSizeName), std::to_string(exported.size)},
        {std::string(kExportDepthName),
         exported.depth ? std::to_string(*exported.depth) : std::string(kAutoDepthValue)},
        {std::string(kExportTypeName), std::string(SuffixOf(exported.type))},
        {std::string(kExportColoursName), FormatColours(exported.colours)},
    };
}

// An unacceptable folder gives an empty map instead of an entry with an empty value.
StoredValues StoredFolderOf(std::string_view folder) {
    if (!IsRememberableFolder(folder)) {
        return {};
    }
    return {{std::string(kFolderName), std::string(folder)}};
}

}  // namespace carpet
