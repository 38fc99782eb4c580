#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "carpet/named_carpet.hpp"
#include "carpet/recipe.hpp"

// Reads the recipe of a picture (a PNG or an SVG that any of the programs wrote) from
// bytes nobody vouches for: a file, the clipboard, a drop. Every length is bounded
// before anything is allocated, nothing is read twice, and the bytes are pulled once,
// front to back, so a pipe does as well as a file.
namespace carpet::recipe {

// Fills buffer with up to size bytes and says how many; 0 at the end; -1, with the
// reason in *err, when reading fails.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size, std::string* err)>;

// Inflates a zlib stream into *out, stopping with false beyond limit bytes or on
// damaged data. Where a program has zlib it passes one; without it zTXt chunks and
// compressed iTXt chunks are skipped.
using Inflate = bool (*)(std::string_view compressed, std::size_t limit, std::string* out,
                         std::string* err);

struct ReadOptions {
    Inflate inflate = nullptr;
};

// The recipe's entries: PNG tEXt, iTXt and zTXt chunks, or an SVG's <metadata> entries.
// False, with a one-line reason that names no file, when the bytes are not a PNG or SVG
// picture, are damaged or truncated, or go beyond what a picture of the programs holds.
bool ReadEntries(const ByteSource& source, const ReadOptions& options, Entries* entries,
                 std::string* err);

// The carpet that a picture's recipe names: its pattern, and its tick count where the
// recipe has one. False, with the reason, as ReadEntries, and for a recipe without a
// pattern, with a pattern that is not nine 0/1 flags, or with two different patterns.
bool ReadCarpet(const ByteSource& source, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err);
// The same from bytes in memory.
bool ReadCarpet(std::string_view bytes, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err);

}  // namespace carpet::recipe
