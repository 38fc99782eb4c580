#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <array>
#include <span>

#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// PNG's chunk framing: length, type, data and CRC-32 of each chunk after the signature.
namespace carpet::png_chunks {

inline constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

// PNG's numbers: four bytes, the most significant first.
void PutU32(std::string& out, std::uint32_t value);
// The number at bytes[at..at+3]; the caller has checked that they are there.
std::uint32_t GetU32(std::string_view bytes, std::size_t at);

std::uint32_t Crc32(std::string_view bytes);
// The CRC-32 of earlier bytes whose CRC-32 was crc, followed by bytes: a chunk checked
// piece by piece as it streams past.
std::uint32_t UpdateCrc32(std::uint32_t crc, std::string_view bytes);
// One whole chunk of this type and data.
std::string Chunk(std::string_view type, std::string_view data);
// The entries as tEXt chunks, in order.
std::string TextChunks(const recipe::Entries& entries);

// What every palette PNG of the programs starts with, up to its image data: the signature,
// IHDR (1 bit a pixel for two colours, 2 bits for three or four; no interlace), PLTE with
// the colours, the entries as tEXt.
std::string PaletteHead(std::uint32_t width, std::uint32_t height, std::span<const Pixel> colours,
                        const recipe::Entries& entries);

// png with the entries as tEXt chunks just before its first IDAT chunk. False, with the
// reason, when png is not a PNG file whose chunks can be walked to an IDAT.
bool InsertText(std::string_view png, const recipe::Entries& entries, std::string* out,
                std::string* err);

}  // namespace carpet::png_chunks
