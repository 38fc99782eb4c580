#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "carpet/named_carpet.hpp"
#include "carpet/recipe.hpp"

// Reads the recipe of a picture (a PNG or an SVG that any of the programs wrote) from
// bytes nobody vouches for: a file, the clipboard, a drop. Every length is bounded
// before anything is allocated, nothing is read twice, and the bytes are pulled once,
// front to back, so a pipe does as well as a file; of a file that can be read from its
// end, a large SVG's last bytes too.
namespace carpet::recipe {

// Fills buffer with up to size bytes and says how many; 0 at the end; -1, with the
// reason in *err, when reading fails.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size, std::string* err)>;

// Inflates a zlib stream into *out, stopping with false beyond limit bytes or on
// damaged data. Where a program has zlib it passes one; without it zTXt chunks and
// compressed iTXt chunks are skipped.
using Inflate = bool (*)(std::string_view compressed, std::size_t limit, std::string* out,
                         std::string* err);

// Fills *tail with the picture's last bytes, size of them or all where it is shorter;
// false, with the reason in *err, when reading fails. Only a file that can be read from
// its end gives one, never a pipe.
using TailSource = std::function<bool(std::size_t size, std::string* tail, std::string* err)>;

struct ReadOptions {
    Inflate inflate = nullptr;
};

// What the reader takes at most.
//
// A picture of up to kMaxWholeBytes is read to its end and checked whole. A larger one
// is read as far as its recipe and no further, so its recipe has to come first, ahead
// of the image, as every picture the programs write has it (their PNGs have their text
// chunks before the first IDAT, their SVGs the <metadata> before the first square):
// - a PNG is larger when its chunk lengths say so: the first chunk that ends past
//   kMaxWholeBytes. When that chunk is the first IDAT or comes after it, the reader
//   stops at its length and answers from the chunks before, each of them checked;
//   when it comes before the image data, the PNG is refused before its bytes are read.
// - an SVG is larger when the reader has pulled kMaxWholeBytes and more bytes follow.
//   It answers from those bytes when the <metadata> that holds the recipe has closed
//   within them. Else, where the caller gives a tail, it reads the last kMaxTailBytes
//   and answers from their last <metadata> element, read as XML to the file's end (as
//   a writer that keeps the recipe for the end leaves it); it refuses the SVG otherwise.
// So every answer comes after at most kMaxHeadBytes pulled and kMaxTailBytes read from
// the end.
inline constexpr std::uint64_t kMaxWholeBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kMaxHeadBytes = kMaxWholeBytes + (64 << 10);
inline constexpr std::size_t kMaxTailBytes = std::size_t{1} << 20;
inline constexpr std::uint32_t kMaxPngChunks = 1u << 16;
// One recipe chunk (key, headers and value, compressed or not), and one value.
inline constexpr std::size_t kMaxRecipeChunkBytes = 64 << 10;
inline constexpr std::size_t kMaxValueBytes = 4 << 10;
// Recipe entries, counting repeats.
inline constexpr std::size_t kMaxEntries = 64;
// One SVG tag; the open elements, and their names, namespace prefixes and namespaces
// together.
inline constexpr std::size_t kMaxSvgTagBytes = 1 << 20;
inline constexpr std::size_t kMaxSvgDepth = 1024;
inline constexpr std::size_t kMaxSvgOpenBytes = 1 << 20;

// The recipe's entries (the keys of recipe.hpp; other text is passed over): PNG tEXt,
// iTXt and zTXt chunks, or the entries of an SVG's <metadata>, in file order, repeats
// included; of a picture larger than kMaxWholeBytes, those before where it stops. False,
// with a one-line reason that names no file, when the bytes are not a PNG or SVG
// picture (a PDF, which is for printing, is told apart), are damaged or truncated, or go
// beyond what a picture holds.
bool ReadEntries(const ByteSource& source, const ReadOptions& options, Entries* entries,
                 std::string* err);

// The carpet that a picture's recipe names: its pattern, and its tick count, a poster's
// size and its depth where the recipe has them. False, with the reason, as ReadEntries,
// and for a recipe without a pattern, with a pattern that is not nine 0/1 flags, a tick
// count that is not 0 to 4294967295, a size not 3 to 65536 or a depth not 1 to 64, or
// with two different values of one of them.
bool ReadCarpet(const ByteSource& source, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err);
// The same from a file that can be read from its end too: tail gives its last bytes.
bool ReadCarpet(const ByteSource& source, const TailSource& tail, const ReadOptions& options,
                NamedCarpet* carpet, std::string* err);
// The same from bytes in memory, whose end is at hand as a file's is.
bool ReadCarpet(std::string_view bytes, const ReadOptions& options, NamedCarpet* carpet,
                std::string* err);
// The same from a file's two ends, as a page reads slices of a file: head its first
// kMaxHeadBytes (the whole file when it is no longer), tail its last kMaxTailBytes (all
// of it when it is shorter). A head shorter than kMaxHeadBytes is the whole file and the
// tail goes unread.
bool ReadCarpetFromEnds(std::string_view head, std::string_view tail, const ReadOptions& options,
                        NamedCarpet* carpet, std::string* err);

// The carpet on a clipboard, as both windows paste it: the recipe of the picture it holds
// (empty for none), else the carpet its text names (empty for none). The reason is the
// text's where there is text, else the picture's.
bool ReadPastedCarpet(std::string_view picture, std::string_view text, const ReadOptions& options,
                      NamedCarpet* carpet, std::string* err);

// Reads up to size bytes at offset into buffer and says how many; 0 at the end; -1, with
// the reason in *err, when reading fails.
using ReadAt = std::function<std::ptrdiff_t(std::uint64_t offset, char* buffer, std::size_t size,
                                            std::string* err)>;
// The tail of a file of file_size bytes that read_at reads: what a file that can be read
// from its end passes to ReadCarpet.
TailSource FileTail(std::uint64_t file_size, ReadAt read_at);

// A source that hands out bytes in memory, at most block bytes a call (as many as asked
// for 0); the bytes must outlive it.
ByteSource MemorySource(std::string_view bytes, std::size_t block = 0);

}  // namespace carpet::recipe
