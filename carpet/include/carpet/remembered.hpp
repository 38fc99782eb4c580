#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/colours.hpp"
#include "carpet/file_type.hpp"

// What a window remembers between runs, kept by each face as plain strings under names
// of its own store (settings file, registry, local storage). A stored value that is
// damaged or hostile is read as the default, without a word.
namespace carpet {

// The export dialog's choices.
struct RememberedExport {
    std::int32_t size = 4096;
    // None for auto.
    std::optional<std::int32_t> depth;
    FileType type = FileType::kPng;
    // The export's outline and fill colours, two different ones.
    Colours colours;
};

struct Remembered {
    RememberedExport exported;
    // The folder of the last file saved, exported or opened, the one where the next file
    // dialog starts: absolute, in the face's own form. Empty when none is remembered.
    std::string folder;
};

// The stored values by their names; only the names in RememberedNames() are read.
using StoredValues = std::map<std::string, std::string, std::less<>>;

inline constexpr std::string_view kExportSizeName = "ExportSize";
inline constexpr std::string_view kExportDepthName = "ExportDepth";
inline constexpr std::string_view kExportTypeName = "ExportType";
// "#rrggbb,#rrggbb", the outline's then the fill's.
inline constexpr std::string_view kExportColoursName = "ExportColours";
inline constexpr std::string_view kFolderName = "LastFolder";

// Every name a face reads from its store.
std::vector<std::string_view> RememberedNames();

// The most bytes a stored folder holds; a store's reader may refuse longer values.
inline constexpr std::size_t kMostFolderBytes = 4096;

// What the values say, each one that is missing or not a value of its kind taken as the
// default (a default-made Remembered); a type the face does not offer is the default type
// too, as is every name that is not one of ours.
Remembered RememberedFrom(const StoredValues& values, const std::vector<FileType>& offered);

// The values that say exported, to store when the export dialog is accepted.
StoredValues StoredValuesOf(const RememberedExport& exported);
// The value that says folder, to store when a file dialog has used it.
StoredValues StoredFolderOf(std::string_view folder);

// Whether a folder may be remembered: absolute (/x, C:\x, \\server\share), valid UTF-8
// without control characters, and at most kMostFolderBytes long.
bool IsRememberableFolder(std::string_view folder);

}  // namespace carpet
