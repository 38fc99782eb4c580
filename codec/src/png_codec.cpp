/*
 * Encodes a raster canvas as PNG and inflates zlib data. The palette path drives zlib itself: the
 * writer is begun, fed its rows from the top in one or more bands, then finished, and finished
 * chunks go to the sink as the output buffer fills. Begin must come first, since it creates the
 * deflate state the other steps share. The RGBA path hands the whole picture to libpng instead.
 * Failures return false with a text in err, and the functions that fill a string assign it only on
 * success.
 */
#include "codec/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/picture.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/texts.hpp"

namespace codec {

namespace {

using carpet::texts::Text;

// libpng's write callback: a failure to grow the string is reported through libpng's
// own error path, so that no exception crosses its C frames.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    bool appended = false;
    try {
        out->append(reinterpret_cast<const char*>(data), length);
        appended = true;
    } catch (...) {
    }
    // png_error jumps away and does not return, so it is called after the handler has ended and
    // the caught exception is gone.
    if (!appended) {
        png_error(png, "out of memory");
    }
}

// libpng reports errors by longjmp: the RGBA encoder keeps its C++ objects outside of it.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWrite() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png != nullptr ? png_create_info_struct(png) : nullptr;
    }
    // libpng accepts null handles here, so a pair that was only half created is released as well.
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
    PngWrite(const PngWrite&) = delete;
    PngWrite& operator=(const PngWrite&) = delete;
};

// As libpng does for small images: the stream's header claims the smallest window that
// holds all of the data (down to 256 bytes, below what zlib compresses with), its check
// bits made anew.
void NarrowWindowInHeader(unsigned char* header, std::size_t data_size) {
    auto cmf = static_cast<unsigned>(header[0]);
    // The low four bits must name deflate (8), and the high four, the window's log2 less 8, may
    // not pass 7, which is 32 KiB; other headers stay untouched.
    if ((cmf & 0x0Fu) != 8 || (cmf & 0xF0u) > 0x70u) {
        return;
    }
    unsigned info = cmf >> 4;
    std::size_t half_window = std::size_t{1} << (info + 7);
    if (data_size > half_window) {
        return;
    }
    // For 1000 bytes under a 32 KiB header, info falls from 7 to 2 as half_window falls from 16384
    // to 512, which no longer holds the data; the header then claims 1024 bytes.
    do {
        half_window >>= 1;
        --info;
    } while (info > 0 && data_size <= half_window);
    cmf = (cmf & 0x0Fu) | (info << 4);
    unsigned flags = header[1] & 0xE0u;
    // The two header bytes, read as one big-endian number, must be a multiple of 31. With 0x28 and
    // 0xC0 the remainder is 16, so 15 is added and the second byte becomes 0xCF.
    flags += 0x1Fu - ((cmf << 8) + flags) % 0x1Fu;
    header[0] = static_cast<unsigned char>(cmf);
    header[1] = static_cast<unsigned char>(flags);
}

// libpng's IDAT chunks hold at most its 8 KiB compression buffer each; so do these.
constexpr std::size_t kIdatSize = 8192;
// Data this small gets the narrow window libpng gives it.
constexpr std::size_t kSmallData = 16384;

}  // namespace

// The zlib state with its buffers: one filtered row going in, one IDAT's worth of data coming out.
// open is set only once deflateInit2 has succeeded, so that the destructor never ends a stream
// that was not started.
struct PalettePngWriter::Deflate {
    z_stream stream{};
    bool open = false;
    std::vector<std::uint8_t> row;
    unsigned char out[kIdatSize];
    ~Deflate() {
        if (open) {
            deflateEnd(&stream);
        }
    }
};

PalettePngWriter::PalettePngWriter(ByteSink sink, int level)
    : sink_(std::move(sink)), level_(level) {}

PalettePngWriter::~PalettePngWriter() {
    delete deflate_;
}

bool PalettePngWriter::Begin(std::uint32_t width, std::uint32_t height,
                             const std::array<carpet::Pixel, 3>& colours,
                             const carpet::recipe::Entries& text, std::string* err) {
    width_ = width;
    height_ = height;
    // Four pixels share a byte, rounded up: a width of 5 takes 2 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4;
    data_size_ = (stride + 1) * height;
    // libpng narrows zlib's window for small images; the stream's header records it.
    int window_bits = 15;
    if (stride < 32768 && height < 32768 && data_size_ <= kSmallData) {
        // 1000 bytes of data end at 11 bits: 1262 still fits in 2048 but not in 1024. The result
        // never drops below 9 bits, because 262 alone is more than 256.
        for (std::size_t half_window = std::size_t{1} << (window_bits - 1);
             data_size_ + 262 <= half_window; half_window >>= 1) {
            --window_bits;
        }
    }
    deflate_ = new Deflate;
    if (deflateInit2(&deflate_->stream, level_, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        *err = carpet::texts::Get(Text::kPngEncoderNotStarted);
        return false;
    }
    deflate_->open = true;
    deflate_->row.assign(stride + 1, 0);  // each row after its filter byte, 0
    deflate_->stream.next_out = deflate_->out;
    deflate_->stream.avail_out = kIdatSize;
    return sink_(carpet::png_chunks::PaletteHead(width, height, colours, text), err);
}

// y counts within the band, while rows_added_ counts over all bands, so a picture can arrive in
// pieces. The row that brings the count to height_ ends the stream, which makes the height given
// to Begin binding.
bool PalettePngWriter::AddRows(const carpet::RasterCanvas& band, std::int32_t rows,
                               std::string* err) {
    for (std::int32_t y = 0; y < rows; ++y) {
        // Packing starts one byte in, leaving the filter byte at 0.
        carpet::PackPaletteRow(band, y, deflate_->row.data() + 1);
        ++rows_added_;
        if (!Compress(deflate_->row.data(), deflate_->row.size(), rows_added_ == height_, err)) {
            return false;
        }
    }
    return true;
}

bool PalettePngWriter::Finish(std::string* err) {
    // The last row has already flushed the compressed data, so only IEND is left to write; with
    // rows missing the stream would still be open.
    if (rows_added_ != height_) {
        *err = carpet::texts::Format(Text::kPngEncoderShortOfRows,
                                     {{"given", carpet::texts::FormatCount(rows_added_)},
                                      {"rows", carpet::texts::FormatCount(height_)}});
        return false;
    }
    return sink_(carpet::png_chunks::Chunk("IEND", {}), err);
}

// Feeds one row to deflate and emits a chunk whenever the output buffer fills. Except on the last
// row it returns once the input is taken; whatever deflate still holds comes out with later rows.
bool PalettePngWriter::Compress(const std::uint8_t* data, std::size_t size, bool last,
                                std::string* err) {
    z_stream& stream = deflate_->stream;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        const int status = deflate(&stream, flush);
        // Z_BUF_ERROR only says that this call could make no progress, which is not fatal to the
        // stream.
        if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
            *err = carpet::texts::Get(Text::kPngEncodingFailed);
            return false;
        }
        if (stream.avail_out == 0 && !EmitChunk(err)) {
            return false;
        }
        if (status == Z_STREAM_END) {
            // A full buffer was emitted just above and reset to kIdatSize, so this test avoids an
            // empty IDAT after it.
            return stream.avail_out == kIdatSize || EmitChunk(err);
        }
        if (stream.avail_in == 0 && !last && stream.avail_out != 0) {
            return true;
        }
    }
}

bool PalettePngWriter::EmitChunk(std::string* err) {
    z_stream& stream = deflate_->stream;
    const std::size_t filled = kIdatSize - stream.avail_out;
    // The zlib header is the first two bytes of the first chunk only, so it must be patched before
    // that chunk leaves.
    if (first_chunk_ && filled >= 2 && data_size_ <= kSmallData) {
        NarrowWindowInHeader(deflate_->out, data_size_);
    }
    first_chunk_ = false;
    const std::string_view data(reinterpret_cast<const char*>(deflate_->out), filled);
    // Resetting the pointers leaves the bytes behind data in place; they are overwritten only by
    // the next deflate call.
    stream.next_out = deflate_->out;
    stream.avail_out = kIdatSize;
    return sink_(carpet::png_chunks::Chunk("IDAT", data), err);
}

bool EncodePalettePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& text,
                      std::string* out, std::string* err) {
    std::string bytes;
    PalettePngWriter writer(
        [&bytes](std::string_view chunk, std::string*) {
            bytes += chunk;
            return true;
        },
        9);
    // The whole canvas goes in as a single band, and the first step to fail skips the rest.
    if (!writer.Begin(static_cast<std::uint32_t>(area.Width()),
                      static_cast<std::uint32_t>(area.Height()), area.Colours(), text, err) ||
        !writer.AddRows(area, area.Height(), err) || !writer.Finish(err)) {
        return false;
    }
    *out = std::move(bytes);
    return true;
}

bool EncodeRgbaPng(const carpet::RasterCanvas& area, std::string* out, std::string* err) {
    std::string bytes;
    std::vector<std::uint8_t> rgba = carpet::picture::ToRgba(area);
    const std::size_t row_bytes = static_cast<std::size_t>(area.Width()) * 4;
    std::vector<png_bytep> rows(static_cast<std::size_t>(area.Height()));
    // libpng takes a pointer to each row; these point into rgba, which must therefore live until
    // the write is over.
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = rgba.data() + y * row_bytes;
    }
    PngWrite write;
    // Any libpng error below comes back here with a nonzero value. The objects with destructors
    // are all built before this point, so the jump skips none of them. A null info also covers a
    // failed png.
    if (write.info == nullptr || setjmp(png_jmpbuf(write.png)) != 0) {
        *err = carpet::texts::Get(Text::kPngEncodingFailed);
        return false;
    }
    png_set_write_fn(write.png, &bytes, AppendToString, nullptr);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(area.Width()),
                 static_cast<png_uint_32>(area.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(write.png, write.info, rows.data());
    png_write_png(write.png, write.info, PNG_TRANSFORM_IDENTITY, nullptr);
    *out = std::move(bytes);
    return true;
}

bool InflateZlib(std::string_view compressed, std::size_t limit, std::string* out,
                 std::string* err) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        *err = carpet::texts::Get(Text::kReaderInflateNoMemory);
        return false;
    }
    std::string result;
    char block[16 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        result.append(block, sizeof block - stream.avail_out);
        // Checked after each block, so oversized data is refused after at most 16 KiB beyond the
        // limit instead of being unpacked whole.
        if (result.size() > limit) {
            inflateEnd(&stream);
            *err = carpet::texts::Get(Text::kReaderCompressedTooLong);
            return false;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;
        }
    }
    inflateEnd(&stream);
    // Only a stream that reached its end, checksum included, is accepted; input cut short stops
    // with another status.
    if (status != Z_STREAM_END) {
        *err = carpet::texts::Get(Text::kReaderCompressedDamaged);
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace codec
