#pragma once

// libpng reading a PNG held in memory, for the tests that check what was written.
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace png_in_memory {

// The file and how far libpng has read it.
struct Source {
    std::string_view bytes;
    std::size_t at = 0;
};

// libpng's read callback over a Source; a file that ends early is libpng's error.
inline void Read(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->bytes.size() - source->at < length) {
        png_error(png, "short");
    }
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

// Reads the file's head, then hands libpng to decode(png, info); false where libpng finds
// the file damaged. libpng leaves decode by longjmp, so decode keeps no object that needs
// destroying in its own frame.
template <typename Decode>
bool ReadPng(std::string_view file, Decode&& decode) {
    Source source{file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, Read);
    png_read_info(png, info);
    decode(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace png_in_memory
