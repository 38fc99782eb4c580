/*
 * Ties file names to picture types: it reads a type from a name's suffix, settles the type to save
 * as, and builds a proposed name. Reading and building both go through SuffixOf, so a proposed
 * name reads back as the type it was made for.
 */
#include "carpet/file_type.hpp"

#include <algorithm>

namespace carpet {

namespace {

constexpr FileType kAllTypes[] = {FileType::kPng, FileType::kSvg, FileType::kPdf};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view SuffixOf(FileType type) {
    switch (type) {
        case FileType::kSvg:
            return "svg";
        case FileType::kPdf:
            return "pdf";
        case FileType::kPng:
            break;
    }
    return "png";
}

// The last dot decides, so "a.png.svg" is SVG. A name that ends in a dot has an empty suffix,
// which matches no type.
std::optional<FileType> TypeOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot inside a folder's name is no suffix.
    if (dot == std::string_view::npos || name.find_first_of("/\\", dot) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view suffix = name.substr(dot + 1);
    for (const FileType type : kAllTypes) {
        const std::string_view wanted = SuffixOf(type);
        // Sizes are compared first because std::equal reads as many characters from wanted as the
        // suffix has. Only the typed side is lowered, so SuffixOf must return lower case.
        if (suffix.size() == wanted.size() &&
            std::equal(suffix.begin(), suffix.end(), wanted.begin(),
                       [](char a, char b) { return Lower(a) == b; })) {
            return type;
        }
    }
    return std::nullopt;
}

// A typed suffix wins only if its type is on offer: "carpet.pdf" with PNG and SVG offered gives
// the chosen type.
FileType TypeForName(std::string_view name, FileType chosen, std::span<const FileType> offered) {
    const std::optional<FileType> typed = TypeOfName(name);
    if (typed && std::find(offered.begin(), offered.end(), *typed) != offered.end()) {
        return *typed;
    }
    return chosen;
}

// With size 800 and SVG the name is "carpet-", the pattern's bits, then "-800.svg"; without a size
// that number and its dash are left out.
std::string ProposedFileName(const Pattern& pattern, std::optional<std::int32_t> size,
                             FileType type) {
    std::string name = "carpet-";
    name.append(pattern.ToBits());
    if (size) {
        name.push_back('-');
        name.append(std::to_string(*size));
    }
    name.push_back('.');
    name.append(SuffixOf(type));
    return name;
}

}  // namespace carpet
