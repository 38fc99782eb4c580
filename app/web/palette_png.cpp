/*
 * Turns packed palette rows into a PNG without a compression library. Rows, each led by a zero
 * filter byte, go through Deflater, which picks repeats, writes their codes through BitWriter and
 * keeps a running Adler-32. EncodePalettePng hands over the whole picture at once, while
 * PalettePngStream feeds the same compressor row by row and wraps each band's output in a chunk.
 * The order matters: the header comes from the constructor, then the Adds, then one Finish, which
 * closes the block.
 */
#include "palette_png.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "carpet/png_chunks.hpp"

namespace web_png {

namespace {

// A repeat shorter than this has no length code in deflate, so Add writes its bytes as literals.
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMaxDistance = 32768;

// The smallest length of each symbol from 257 up; kLengthExtra at the same index says how many
// bits carry the rest. Match searches down from the end, so the order must stay ascending.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate's bit order: values from the least significant bit, Huffman codes from the
// most significant.
class BitWriter {
  public:
    explicit BitWriter(std::string* out) : out_(out) {}

    // Lowest bit first: Bits(1, 2) writes a 1, then a 0.
    void Bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            Bit((value >> i) & 1u);
        }
    }
    // Highest bit first, as a decoder walks a Huffman code from its root: Code(0x30, 8) on a byte
    // boundary gives the byte 0x0C.
    void Code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            Bit((code >> i) & 1u);
        }
    }
    // Pads a part-filled byte with zero bits. Calling it between symbols would put stray bits into
    // the stream, so outside Bit it belongs only after the end-of-block symbol.
    void Flush() {
        if (used_ > 0) {
            *out_ += static_cast<char>(pending_);
            pending_ = 0;
            used_ = 0;
        }
    }

  private:
    void Bit(std::uint32_t bit) {
        pending_ = static_cast<std::uint8_t>(pending_ | (bit << used_));
        if (++used_ == 8) {
            Flush();
        }
    }

    std::string* out_;
    // Bits not yet in out_. They stay here from one Add to the next, so a symbol may straddle two
    // returned pieces.
    std::uint8_t pending_ = 0;
    int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol (RFC 1951, 3.2.6).
void LiteralOrLength(BitWriter& bits, unsigned symbol) {
    if (symbol < 144) {
        bits.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        bits.Code(0x190 + (symbol - 144), 9);
    } else if (symbol < 280) {
        bits.Code(symbol - 256, 7);
    } else {
        bits.Code(0xC0 + (symbol - 280), 8);
    }
}

// Length 20 at distance 100 takes base 19 (index 12), so symbol 269 and the value 1 in 2 extra
// bits; then base 97 (index 13), so code 13 in 5 bits and the value 3 in 5 extra bits. Both
// searches end because the first bases are 3 and 1, the least Add passes.
void Match(BitWriter& bits, std::size_t length, std::size_t distance) {
    std::size_t code = kLengthBase.size() - 1;
    while (kLengthBase[code] > length) {
        --code;
    }
    LiteralOrLength(bits, static_cast<unsigned>(257 + code));
    bits.Bits(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    std::size_t dcode = kDistanceBase.size() - 1;
    while (kDistanceBase[dcode] > distance) {
        --dcode;
    }
    bits.Code(static_cast<std::uint32_t>(dcode), 5);
    bits.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[dcode]), kDistanceExtra[dcode]);
}

// Needs at within bytes, or the subtraction for limit would wrap. A distance beyond at would read
// before the start, so it counts as no match.
std::size_t MatchLength(std::string_view bytes, std::size_t at, std::size_t distance) {
    if (distance == 0 || distance > at || distance > kMaxDistance) {
        return 0;
    }
    const std::size_t limit = std::min(kMaxMatch, bytes.size() - at);
    std::size_t length = 0;
    // The source may overlap the bytes being matched: at distance 1, a run of equal bytes matches
    // itself, as a decoder copies byte by byte.
    while (length < limit && bytes[at + length] == bytes[at + length - distance]) {
        ++length;
    }
    return length;
}

}  // namespace

std::uint32_t Adler32(std::string_view bytes) {
    return UpdateAdler32(1, bytes);
}

std::uint32_t UpdateAdler32(std::uint32_t adler, std::string_view bytes) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t low = adler & 0xFFFFu;
    std::uint32_t high = adler >> 16;
    for (const char byte : bytes) {
        // Reducing at each byte keeps both sums below 65521, so neither addition can overflow.
        // From 1, the single byte 97 gives 98 in both halves.
        low = (low + static_cast<std::uint8_t>(byte)) % kModulus;
        high = (high + low) % kModulus;
    }
    return (high << 16) | low;
}

// The writer points at out beside it, so the two must stay at one address; the heap allocation
// sees to that.
struct Deflater::Bits {
    std::string out;
    BitWriter writer{&out};
};

Deflater::Deflater(std::size_t row_distance)
    : row_distance_(row_distance), bits_(std::make_unique<Bits>()) {
    bits_->out = "\x78\x01";   // deflate, 32 KiB window, no dictionary
    bits_->writer.Bits(1, 1);  // the final block
    bits_->writer.Bits(1, 2);  // fixed Huffman codes
}

Deflater::~Deflater() = default;

std::string Deflater::Add(std::string_view bytes) {
    adler_ = UpdateAdler32(adler_, bytes);
    // Matches reach back into what came before, up to the window's 32 KiB.
    std::size_t at = window_.size();
    window_.append(bytes);
    // Taken after the append, which may move the window's storage; the window must not change
    // again until the loop is done.
    const std::string_view all = window_;
    BitWriter& bits = bits_->writer;
    while (at < all.size()) {
        // The longest of a run of the byte before and a repeat of a row above.
        std::size_t length = MatchLength(all, at, 1);
        std::size_t distance = 1;
        for (std::size_t back = row_distance_;
             back != 0 && back <= std::min(at, kMaxDistance) && length < kMaxMatch;
             back += row_distance_) {
            const std::size_t above = MatchLength(all, at, back);
            // Only a strictly longer match wins, so a tie keeps the nearer distance, which never
            // needs more extra bits.
            if (above > length) {
                length = above;
                distance = back;
            }
        }
        if (length >= kMinMatch) {
            Match(bits, length, distance);
            at += length;
        } else {
            // The cast keeps bytes from 0x80 up in 128 to 255 where char is signed.
            LiteralOrLength(bits, static_cast<std::uint8_t>(all[at]));
            ++at;
        }
    }
    // Trimmed only after the loop, since at and the view count from the window's old start.
    if (window_.size() > kMaxDistance) {
        window_.erase(0, window_.size() - kMaxDistance);
    }
    // Empties out without replacing the string object, so the writer's pointer still holds.
    return std::exchange(bits_->out, std::string());
}

std::string Deflater::Finish() {
    // Symbol 256 ends the block. The check value must start on a whole byte, hence the flush
    // before it.
    LiteralOrLength(bits_->writer, 256);
    bits_->writer.Flush();
    carpet::png_chunks::PutU32(bits_->out, adler_);
    return std::exchange(bits_->out, std::string());
}

std::string Deflate(std::string_view bytes, std::size_t row_distance) {
    Deflater deflater(row_distance);
    std::string out = deflater.Add(bytes);
    return out + deflater.Finish();
}

std::string EncodePalettePng(const carpet::PaletteImage& image,
                             const carpet::recipe::Entries& entries) {
    namespace chunks = carpet::png_chunks;
    std::string rows;
    rows.reserve((image.stride + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows += '\0';  // no filter
        rows.append(reinterpret_cast<const char*>(image.rows.data()) +
                        static_cast<std::size_t>(y) * image.stride,
                    image.stride);
    }

    std::string png =
        chunks::PaletteHead(static_cast<std::uint32_t>(image.width),
                            static_cast<std::uint32_t>(image.height), image.colours, entries);
    png += chunks::Chunk("IDAT", Deflate(rows, image.stride + 1));
    png += chunks::Chunk("IEND", "");
    return png;
}

}  // namespace web_png

namespace web_png {

PalettePngStream::PalettePngStream(std::int32_t width, std::int32_t height,
                                   const std::array<carpet::Pixel, 3>& colours,
                                   const carpet::recipe::Entries& entries, std::string* out)
    : row_(1 + (static_cast<std::size_t>(width) + 3) / 4, '\0'),
      rows_left_(height),
      deflater_(row_.size()),
      out_(out) {
    *out_ += carpet::png_chunks::PaletteHead(static_cast<std::uint32_t>(width),
                                             static_cast<std::uint32_t>(height), colours, entries);
}

void PalettePngStream::AddRows(const carpet::RasterCanvas& band, std::int32_t rows) {
    std::string data;
    // Rows beyond the picture's height are ignored.
    for (std::int32_t y = 0; y < rows && rows_left_ > 0; ++y, --rows_left_) {
        carpet::PackPaletteRow(band, y, reinterpret_cast<std::uint8_t*>(row_.data()) + 1);
        data += deflater_.Add(row_);
    }
    if (rows_left_ == 0) {
        data += deflater_.Finish();
    }
    // Empty when no row was taken, as in a call after the end.
    if (!data.empty()) {
        *out_ += carpet::png_chunks::Chunk("IDAT", data);
    }
    if (rows_left_ == 0) {
        *out_ += carpet::png_chunks::Chunk("IEND", "");
        // Marks the file as ended, so a further call adds neither rows nor a second IEND.
        rows_left_ = -1;
    }
}

}  // namespace web_png
