#include "carpet/png_chunks.hpp"

#include <array>

namespace carpet::png_chunks {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFFu);
    }
}

std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
    return UpdateCrc32(0, bytes);
}

std::uint32_t UpdateCrc32(std::uint32_t crc, std::string_view bytes) {
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c = kCrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::string Chunk(std::string_view type, std::string_view data) {
    std::string chunk;
    PutU32(chunk, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed_from = chunk.size();
    chunk += type;
    chunk += data;
    PutU32(chunk, Crc32(std::string_view(chunk).substr(typed_from)));
    return chunk;
}

bool InsertText(std::string_view png, const recipe::Entries& entries, std::string* out,
                std::string* err) {
    if (png.substr(0, kSignature.size()) != kSignature) {
        *err = "not a PNG file";
        return false;
    }
    // Walk the chunks to the first IDAT; every length is checked against what is left.
    std::size_t at = kSignature.size();
    while (true) {
        if (png.size() - at < 12) {
            *err = "the PNG file has no image data";
            return false;
        }
        const std::uint32_t length = GetU32(png, at);
        if (length > png.size() - at - 12) {
            *err = "a PNG chunk runs past the end of the file";
            return false;
        }
        if (png.substr(at + 4, 4) == "IDAT") {
            break;
        }
        at += 12 + std::size_t{length};
    }
    std::string result(png.substr(0, at));
    for (const auto& [key, value] : entries) {
        std::string data = key;
        data += '\0';
        data += value;
        result += Chunk("tEXt", data);
    }
    result += png.substr(at);
    *out = std::move(result);
    return true;
}

}  // namespace carpet::png_chunks
