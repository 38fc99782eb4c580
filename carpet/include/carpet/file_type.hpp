#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "carpet/pattern.hpp"

// The kinds of file a carpet leaves the program as, and how a file's name says which.
namespace carpet {

enum class FileType { kPng, kSvg, kPdf };

// "png", "svg", "pdf": the suffix a file of the type gets, without the dot.
std::string_view SuffixOf(FileType type);

// The type a name's suffix says, in any case ("a.PNG"); none for any other suffix or none.
std::optional<FileType> TypeOfName(std::string_view name);

// The type a file chosen in a save dialog is written as: the type its typed suffix says
// where the dialog offers it, else the type chosen in the dialog.
FileType TypeForName(std::string_view name, FileType chosen, std::span<const FileType> offered);

// The name a save dialog proposes: "carpet-<pattern>.<suffix>" for the window's picture,
// "carpet-<pattern>-<size>.<suffix>" for a picture of a size of its own.
std::string ProposedFileName(const Pattern& pattern, std::optional<std::int32_t> size,
                             FileType type);

}  // namespace carpet
