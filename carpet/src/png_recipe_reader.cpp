#include "carpet/png_recipe_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "carpet/png_chunks.hpp"
#include "carpet/texts.hpp"

namespace carpet::recipe {

namespace {

using png_chunks::GetU32;

// The longest keyword, 79 bytes, and its NUL.
constexpr std::size_t kKeywordBytes = 80;

std::string Damaged(std::string_view why) {
    return texts::Format(texts::Text::kReaderDamagedPng, {{"why", why}});
}

// "a tEXt chunk", "an iTXt chunk": the article is the English's alone.
std::string AChunk(std::string_view type) {
    return texts::Format(type == "iTXt" ? texts::Text::kPngAnChunk : texts::Text::kPngAChunk,
                         {{"type", type}});
}

std::string Damaged(texts::Text why) {
    return Damaged(texts::Get(why));
}

bool IsChunkType(std::string_view type) {
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool DepthFits(unsigned colour, unsigned depth) {
    switch (colour) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

bool CheckHeader(std::string_view data, std::string* err) {
    const std::uint32_t width = GetU32(data, 0);
    const std::uint32_t height = GetU32(data, 4);
    const auto depth = static_cast<unsigned char>(data[8]);
    const auto colour = static_cast<unsigned char>(data[9]);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
        !DepthFits(colour, depth) || data[10] != 0 || data[11] != 0 ||
        static_cast<unsigned char>(data[12]) > 1) {
        *err = Damaged(texts::Text::kPngBadHeader);
        return false;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// How a text chunk's value is kept, after the headers between its keyword and value.
struct TextForm {
    bool compressed = false;
    bool latin1 = true;
};

// Passes over the headers of a zTXt or iTXt chunk that come before its value.
bool SkipTextHeaders(std::string_view type, std::string_view* rest, TextForm* form) {
    if (type == "zTXt") {
        if (rest->empty() || (*rest)[0] != 0) {
            return false;
        }
        rest->remove_prefix(1);
        form->compressed = true;
    } else if (type == "iTXt") {
        if (rest->size() < 2 || static_cast<unsigned char>((*rest)[0]) > 1 ||
            ((*rest)[0] == 1 && (*rest)[1] != 0)) {
            return false;
        }
        form->compressed = (*rest)[0] == 1;
        rest->remove_prefix(2);
        // The language tag and the translated keyword.
        for (int i = 0; i < 2; ++i) {
            const std::size_t nul = rest->find('\0');
            if (nul == std::string_view::npos) {
                return false;
            }
            rest->remove_prefix(nul + 1);
        }
        form->latin1 = false;
    }
    return true;
}

// The text after the keyword's NUL of a tEXt, zTXt or iTXt chunk with a recipe key.
bool ReadTextValue(std::string_view type, std::string_view key, std::string_view rest,
                   const ReadOptions& options, Found* found, std::string* err) {
    TextForm form;
    if (!SkipTextHeaders(type, &rest, &form)) {
        *err = Damaged(texts::Format(texts::Text::kPngUnreadableText, {{"chunk", AChunk(type)}}));
        return false;
    }
    std::string value;
    if (form.compressed) {
        if (options.inflate == nullptr) {
            found->compressed_pattern_skipped |= key == kPatternKey;
            return true;
        }
        std::string reason;
        if (!options.inflate(rest, kMaxValueBytes, &value, &reason)) {
            *err = Damaged(AChunk(type) + ": " + reason);
            return false;
        }
    } else {
        value = rest;
    }
    return AddEntry(std::string(key), form.latin1 ? Latin1ToUtf8(value) : std::move(value), found,
                    err);
}

bool IsTextChunk(std::string_view type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// The chunk being read: its framing, and its data as far as it is kept.
struct ChunkRead {
    std::uint32_t length = 0;
    std::string type;
    std::string data;
    std::uint64_t unread = 0;
    // A recipe entry's keyword, at the start of data; empty for other chunks.
    std::size_t key_bytes = 0;
};

// Walks the chunks, judging each length before its bytes are pulled.
class PngReader {
  public:
    PngReader(BytePuller& in, const ReadOptions& options, Found* found)
        : in_(in), options_(options), found_(found) {}

    bool Read(std::string* err) {
        for (std::uint32_t index = 0;; ++index) {
            ChunkRead chunk;
            if (!ReadHead(index, &chunk, err)) {
                return false;
            }
            if (found_->read_in_part) {
                return true;
            }
            if (!ReadKnownPart(&chunk, err) || !ReadKeyword(&chunk, err) ||
                !CheckCrc(&chunk, err) || !ReadText(chunk, err)) {
                return false;
            }
            seen_image_data_ |= chunk.type == "IDAT";
            if (chunk.type == "IEND") {
                return CheckEnd(err);
            }
        }
    }

  private:
    // The chunk's length and type, judged against the limits and the chunks before.
    bool ReadHead(std::uint32_t index, ChunkRead* chunk, std::string* err) {
        if (index == kMaxPngChunks) {
            *err = texts::Format(texts::Text::kReaderPngTooManyChunks,
                                 {{"count", std::to_string(kMaxPngChunks)}});
            return false;
        }
        std::string head;
        if (!in_.Take(8, &head, err)) {
            return false;
        }
        if (head.size() < 8) {
            *err = texts::Get(texts::Text::kReaderTruncatedPng);
            return false;
        }
        chunk->length = GetU32(head, 0);
        chunk->type = head.substr(4);
        chunk->unread = chunk->length;
        if (chunk->length > 0x7FFFFFFFu || !IsChunkType(chunk->type)) {
            *err = Damaged(texts::Text::kPngBadChunkHead);
            return false;
        }
        total_ += 12 + std::uint64_t{chunk->length};
        if (total_ > kMaxWholeBytes) {
            // A large picture's image: what comes before it is all that is read.
            if (index > 0 && (chunk->type == "IDAT" || seen_image_data_)) {
                found_->read_in_part = true;
                return true;
            }
            *err = texts::Format(texts::Text::kReaderPngTooLarge,
                                 {{"size", std::to_string(kMaxWholeBytes >> 20)}});
            return false;
        }
        if ((index == 0) != (chunk->type == "IHDR")) {
            *err = Damaged(index == 0 ? texts::Text::kPngHeaderNotFirst
                                      : texts::Text::kPngSecondHeader);
            return false;
        }
        return true;
    }

    // The bytes of IHDR, IEND and a text chunk's keyword, which say what the chunk is.
    bool ReadKnownPart(ChunkRead* chunk, std::string* err) {
        const std::string& type = chunk->type;
        const bool text = IsTextChunk(type);
        if (type != "IHDR" && type != "IEND" && !text) {
            return true;
        }
        const std::size_t wanted =
            std::min<std::size_t>(chunk->length, type == "IHDR"   ? 13
                                                 : type == "IEND" ? 0
                                                                  : kKeywordBytes);
        if (!TakeWhole(wanted, chunk, err)) {
            return false;
        }
        if (type == "IHDR" && chunk->length != 13) {
            *err = Damaged(texts::Text::kPngHeaderSize);
            return false;
        }
        if (type == "IHDR") {
            return CheckHeader(chunk->data, err);
        }
        if (type == "IEND" && chunk->length != 0) {
            *err = Damaged(texts::Text::kPngEndNotEmpty);
            return false;
        }
        return true;
    }

    // A text chunk's keyword; the rest of the chunk too where it is the recipe's.
    bool ReadKeyword(ChunkRead* chunk, std::string* err) {
        if (!IsTextChunk(chunk->type)) {
            return true;
        }
        const std::size_t nul = chunk->data.find('\0');
        if (nul == 0 || nul == std::string::npos) {
            // No NUL within the longest keyword's reach: a keyword too long.
            const bool too_long = nul != 0 && chunk->data.size() == kKeywordBytes;
            *err = Damaged(
                texts::Format(too_long ? texts::Text::kPngLongKeyword : texts::Text::kPngNoKeyword,
                              {{"chunk", AChunk(chunk->type)}}));
            return false;
        }
        if (!IsRecipeKey(std::string_view(chunk->data).substr(0, nul))) {
            return true;
        }
        if (chunk->length > kMaxRecipeChunkBytes) {
            *err = texts::Get(texts::Text::kReaderEntryTooLong);
            return false;
        }
        chunk->key_bytes = nul;
        return TakeWhole(static_cast<std::size_t>(chunk->unread), chunk, err);
    }

    // The rest of the chunk passed over, and its CRC against all of its bytes.
    bool CheckCrc(ChunkRead* chunk, std::string* err) {
        std::uint32_t crc = png_chunks::UpdateCrc32(png_chunks::Crc32(chunk->type), chunk->data);
        std::uint64_t skipped = 0;
        std::string tail;
        if (!in_.Skip(chunk->unread, &crc, &skipped, err) || !in_.Take(4, &tail, err)) {
            return false;
        }
        if (skipped < chunk->unread || tail.size() < 4) {
            *err = texts::Get(texts::Text::kReaderTruncatedPng);
            return false;
        }
        if (GetU32(tail, 0) != crc) {
            *err = Damaged(texts::Format(texts::Text::kPngBadCrc, {{"type", chunk->type}}));
            return false;
        }
        return true;
    }

    bool ReadText(const ChunkRead& chunk, std::string* err) {
        if (chunk.key_bytes == 0) {
            return true;
        }
        const std::string_view data = chunk.data;
        return ReadTextValue(chunk.type, data.substr(0, chunk.key_bytes),
                             data.substr(chunk.key_bytes + 1), options_, found_, err);
    }

    // n more of the chunk's bytes into its data, all of them or the file is truncated.
    bool TakeWhole(std::size_t n, ChunkRead* chunk, std::string* err) {
        const std::size_t had = chunk->data.size();
        if (!in_.Take(n, &chunk->data, err)) {
            return false;
        }
        if (chunk->data.size() - had < n) {
            *err = texts::Get(texts::Text::kReaderTruncatedPng);
            return false;
        }
        chunk->unread -= n;
        return true;
    }

    // After IEND: the picture had image data, and nothing follows.
    bool CheckEnd(std::string* err) {
        if (!seen_image_data_) {
            *err = Damaged(texts::Text::kPngNoImageChunk);
            return false;
        }
        std::string after;
        if (!in_.Take(1, &after, err)) {
            return false;
        }
        if (!after.empty()) {
            *err = Damaged(texts::Text::kPngBytesAfterEnd);
            return false;
        }
        return true;
    }

    BytePuller& in_;
    const ReadOptions& options_;
    Found* found_;
    std::uint64_t total_ = png_chunks::kSignature.size();
    bool seen_image_data_ = false;
};

}  // namespace

bool ReadPngRecipe(BytePuller& in, const ReadOptions& options, Found* found, std::string* err) {
    return PngReader(in, options, found).Read(err);
}

}  // namespace carpet::recipe
