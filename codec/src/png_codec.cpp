#include "codec/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/picture.hpp"
#include "carpet/png_chunks.hpp"

namespace codec {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// libpng reports errors by longjmp; each encoder keeps its C++ objects outside of it.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWrite() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (info == nullptr) {
            png_destroy_write_struct(&png, &info);
            throw std::runtime_error("the PNG encoder failed");
        }
    }
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
    PngWrite(const PngWrite&) = delete;
    PngWrite& operator=(const PngWrite&) = delete;
};

// zlib's deflate at its best compression, as libpng sets it up for an unfiltered image.
class Deflater {
  public:
    explicit Deflater(int window_bits) {
        if (deflateInit2(&stream_, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("the PNG encoder failed");
        }
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Add(const std::uint8_t* data, std::size_t size, bool last) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            // Carpets compress to a few kilobytes: start small, double when full.
            if (output_.size() - stream_.total_out < 1024) {
                output_.resize(std::max<std::size_t>(4096, 2 * output_.size()));
            }
            stream_.next_out = reinterpret_cast<Bytef*>(output_.data() + stream_.total_out);
            stream_.avail_out = static_cast<uInt>(output_.size() - stream_.total_out);
            const int status = deflate(&stream_, flush);
            if (status == Z_STREAM_END) {
                output_.resize(stream_.total_out);
                return;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) {
                throw std::runtime_error("the PNG encoder failed");
            }
            if (stream_.avail_in == 0 && !last) {
                return;
            }
        }
    }
    std::string TakeOutput() { return std::move(output_); }

  private:
    z_stream stream_{};
    std::string output_;
};

// As libpng does for small images: the stream's header claims the smallest window that
// holds all of the data (down to 256 bytes, below what zlib compresses with), its check
// bits made anew.
void NarrowWindowInHeader(std::string& stream, std::size_t data_size) {
    if (stream.size() < 2) {
        return;
    }
    auto cmf = static_cast<unsigned>(static_cast<unsigned char>(stream[0]));
    if ((cmf & 0x0Fu) != 8 || (cmf & 0xF0u) > 0x70u) {
        return;
    }
    unsigned info = cmf >> 4;
    std::size_t half_window = std::size_t{1} << (info + 7);
    if (data_size > half_window) {
        return;
    }
    do {
        half_window >>= 1;
        --info;
    } while (info > 0 && data_size <= half_window);
    cmf = (cmf & 0x0Fu) | (info << 4);
    unsigned flags = static_cast<unsigned char>(stream[1]) & 0xE0u;
    flags += 0x1Fu - ((cmf << 8) + flags) % 0x1Fu;
    stream[0] = static_cast<char>(cmf);
    stream[1] = static_cast<char>(flags);
}

}  // namespace

// The bytes libpng writes for this image at level 9 without filters, chunk for chunk, but
// written here: the rows go to zlib as they are packed, with none of libpng's copies.
std::string EncodePalettePng(const carpet::RasterCanvas& area,
                             const carpet::recipe::Entries& text) {
    namespace chunks = carpet::png_chunks;
    const auto width = static_cast<std::uint32_t>(area.Width());
    const auto height = static_cast<std::uint32_t>(area.Height());
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4;

    std::string bytes = chunks::PaletteHead(width, height, area.Colours(), text);

    // libpng narrows zlib's window for small images; the stream's header records it.
    int window_bits = 15;
    const std::size_t data_size = (stride + 1) * height;
    if (stride < 32768 && height < 32768 && data_size <= 16384) {
        for (std::size_t half_window = std::size_t{1} << (window_bits - 1);
             data_size + 262 <= half_window; half_window >>= 1) {
            --window_bits;
        }
    }
    Deflater deflater(window_bits);
    std::vector<std::uint8_t> row(stride + 1, 0);  // each row after its filter byte, 0
    for (std::uint32_t y = 0; y < height; ++y) {
        carpet::PackPaletteRow(area, static_cast<int>(y), row.data() + 1);
        deflater.Add(row.data(), row.size(), y + 1 == height);
    }
    std::string compressed = deflater.TakeOutput();
    if (data_size <= 16384) {
        NarrowWindowInHeader(compressed, data_size);
    }
    // libpng's IDAT chunks hold at most its 8 KiB compression buffer each.
    constexpr std::size_t kIdatSize = 8192;
    for (std::size_t at = 0; at < compressed.size(); at += kIdatSize) {
        bytes += chunks::Chunk("IDAT", std::string_view(compressed).substr(at, kIdatSize));
    }
    bytes += chunks::Chunk("IEND", {});
    return bytes;
}

std::string EncodeRgbaPng(const carpet::RasterCanvas& area) {
    std::string bytes;
    std::vector<std::uint8_t> rgba = carpet::picture::ToRgba(area);
    const std::size_t row_bytes = static_cast<std::size_t>(area.Width()) * 4;
    std::vector<png_bytep> rows(static_cast<std::size_t>(area.Height()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = rgba.data() + y * row_bytes;
    }
    PngWrite write;
    if (setjmp(png_jmpbuf(write.png)) != 0) {
        throw std::runtime_error("the PNG encoder failed");
    }
    png_set_write_fn(write.png, &bytes, AppendToString, nullptr);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(area.Width()),
                 static_cast<png_uint_32>(area.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(write.png, write.info, rows.data());
    png_write_png(write.png, write.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return bytes;
}

bool InflateZlib(std::string_view compressed, std::size_t limit, std::string* out,
                 std::string* err) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        *err = "out of memory";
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
        if (result.size() > limit) {
            inflateEnd(&stream);
            *err = "compressed text longer than a recipe holds";
            return false;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        *err = "damaged compressed text";
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace codec
