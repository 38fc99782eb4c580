#include "codec/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>
#include <vector>

#include "carpet/palette_image.hpp"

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

}  // namespace

std::string EncodePalettePng(const carpet::RasterCanvas& area,
                             const carpet::recipe::Entries& text) {
    carpet::PaletteImage image = carpet::ToPaletteImage(area);
    std::vector<png_text> chunks;
    std::vector<std::string> strings;
    strings.reserve(text.size() * 2);
    for (const auto& [key, value] : text) {
        strings.push_back(key);
        strings.push_back(value);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = strings[2 * i].data();
        chunk.text = strings[2 * i + 1].data();
        chunk.text_length = strings[2 * i + 1].size();
        chunks.push_back(chunk);
    }

    std::string bytes;
    PngWrite write;
    std::vector<png_bytep> rows(static_cast<std::size_t>(area.Height()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image.rows.data() + y * image.stride;
    }
    png_color palette[3];
    for (std::size_t i = 0; i < image.colours.size(); ++i) {
        const carpet::Pixel colour = image.colours[i];
        palette[i] = {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                      static_cast<png_byte>(colour)};
    }
    if (setjmp(png_jmpbuf(write.png)) != 0) {
        throw std::runtime_error("the PNG encoder failed");
    }
    png_set_write_fn(write.png, &bytes, AppendToString, nullptr);
    png_set_compression_level(write.png, 9);
    // Filters do nothing for palette images but cost time; every index is valid.
    png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_check_for_invalid_index(write.png, 0);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(area.Width()),
                 static_cast<png_uint_32>(area.Height()), 2, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(write.png, write.info, palette, 3);
    if (!chunks.empty()) {
        png_set_text(write.png, write.info, chunks.data(), static_cast<int>(chunks.size()));
    }
    png_set_rows(write.png, write.info, rows.data());
    png_write_png(write.png, write.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return bytes;
}

std::string EncodeRgbaPng(const carpet::RasterCanvas& area) {
    std::string bytes;
    const auto width = static_cast<std::size_t>(area.Width());
    std::vector<png_byte> rgba(width * 4 * static_cast<std::size_t>(area.Height()), 0xFF);
    std::vector<png_bytep> rows(static_cast<std::size_t>(area.Height()));
    for (int y = 0; y < area.Height(); ++y) {
        png_byte* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        rows[static_cast<std::size_t>(y)] = row;
        for (std::size_t x = 0; x < width; ++x) {
            const carpet::Pixel pixel = area.At(static_cast<int>(x), y);
            row[4 * x] = static_cast<png_byte>(pixel >> 16);
            row[4 * x + 1] = static_cast<png_byte>(pixel >> 8);
            row[4 * x + 2] = static_cast<png_byte>(pixel);
        }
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
