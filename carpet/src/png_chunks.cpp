/*
 * Builds and edits the byte layout of a PNG: big-endian integers, CRC-32, chunks, and the start of
 * a palette image up to where its image data would begin. PaletteHead and InsertText both get
 * their text chunks from TextChunks, which frames each entry through Chunk, so the length and CRC
 * are computed in one place. The CRC can also be carried across separate pieces of data, for
 * callers that never hold a whole chunk. The tables behind it are computed at compile time and
 * never change.
 */
#include "carpet/png_chunks.hpp"

#include <array>

#include "carpet/texts.hpp"

namespace carpet::png_chunks {

namespace {

// Eight tables, so that the CRC takes eight bytes a step ("slicing by 8"): table k
// advances a byte's CRC over k more zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            // Bits are taken lowest first, so the shift goes right and the CRC-32 polynomial is
            // written with its bits reversed.
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        tables[0][n] = c;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::size_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = tables[k - 1][n];
            // Feeds one more zero byte through the entry of the table before, which is why the
            // tables must be filled in order of k.
            tables[k][n] = (previous >> 8) ^ tables[0][previous & 0xFFu];
        }
    }
    return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

}  // namespace

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFFu);
    }
}

std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite
        // the higher bytes already gathered.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint32_t Crc32(std::string_view bytes) {
    return UpdateCrc32(0, bytes);
}

// Takes and returns a finished CRC: the inversion on entry undoes the one on exit, so the CRC of
// "ab" equals that of "a" updated with "b", and 0 starts afresh.
std::uint32_t UpdateCrc32(std::uint32_t crc, std::string_view bytes) {
    const auto byte = [&bytes](std::size_t i) -> std::uint32_t {
        return static_cast<unsigned char>(bytes[i]);
    };
    const auto& t = kCrcTables;
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; bytes.size() - i >= 8; i += 8) {
        c ^= byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
        // The first of the eight bytes has seven after it and so uses t[7], while the last has
        // none and uses t[0]. The running CRC spans four bytes, so it is mixed into the first four
        // alone.
        c = t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^ t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^
            t[3][byte(i + 4)] ^ t[2][byte(i + 5)] ^ t[1][byte(i + 6)] ^ t[0][byte(i + 7)];
    }
    for (; i < bytes.size(); ++i) {
        c = t[0][(c ^ byte(i)) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::string Chunk(std::string_view type, std::string_view data) {
    std::string chunk;
    PutU32(chunk, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and data but not the length, so it starts after the four length
    // bytes.
    const std::size_t typed_from = chunk.size();
    chunk += type;
    chunk += data;
    PutU32(chunk, Crc32(std::string_view(chunk).substr(typed_from)));
    return chunk;
}

std::string TextChunks(const recipe::Entries& entries) {
    std::string chunks;
    for (const auto& [key, value] : entries) {
        std::string data = key;
        data += '\0';
        data += value;
        chunks += Chunk("tEXt", data);
    }
    return chunks;
}

std::string PaletteHead(std::uint32_t width, std::uint32_t height, std::span<const Pixel> colours,
                        const recipe::Entries& entries) {
    std::string header;
    PutU32(header, width);
    PutU32(header, height);
    // Two colours or fewer pack eight pixels to a byte; otherwise two bits reach palette indices 0
    // to 3 only.
    header += static_cast<char>(colours.size() <= 2 ? 1 : 2);  // bits a pixel
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string_view("\x03\x00\x00\x00", 4);         // palette, no interlace
    std::string palette;
    for (const Pixel colour : colours) {
        palette += static_cast<char>((colour >> 16) & 0xFFu);
        palette += static_cast<char>((colour >> 8) & 0xFFu);
        palette += static_cast<char>(colour & 0xFFu);
    }
    std::string head(kSignature);
    head += Chunk("IHDR", header);
    head += Chunk("PLTE", palette);
    head += TextChunks(entries);
    return head;
}

bool InsertText(std::string_view png, const recipe::Entries& entries, std::string* out,
                std::string* err) {
    if (png.substr(0, kSignature.size()) != kSignature) {
        *err = texts::Get(texts::Text::kNotPngFile);
        return false;
    }
    // Walk the chunks to the first IDAT; every length is checked against what is left.
    std::size_t at = kSignature.size();
    while (true) {
        // A chunk takes at least 12 bytes: length, type and CRC, four each. This test also keeps
        // the subtraction below from wrapping round.
        if (png.size() - at < 12) {
            *err = texts::Get(texts::Text::kPngWithoutImageData);
            return false;
        }
        const std::uint32_t length = GetU32(png, at);
        if (length > png.size() - at - 12) {
            *err = texts::Get(texts::Text::kPngChunkPastEnd);
            return false;
        }
        if (png.substr(at + 4, 4) == "IDAT") {
            break;
        }
        at += 12 + std::size_t{length};
    }
    // The text goes in just before the first IDAT, with all other bytes kept in order. out is
    // assigned only here, so a failure leaves it as it was.
    std::string result(png.substr(0, at));
    result += TextChunks(entries);
    result += png.substr(at);
    *out = std::move(result);
    return true;
}

}  // namespace carpet::png_chunks
