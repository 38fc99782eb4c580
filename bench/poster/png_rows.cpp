// The poster bench's pixels, row by row through libpng, so that no picture is held whole:
//   carpet_png_rows raw1 IN.png OUT   packed rows, 1 bit a pixel, white 1, leftmost high
//   carpet_png_rows raw8 IN.png OUT   one byte a pixel, black 0, white 255
//   carpet_png_rows same A.png B.png  exit status 0 when both show the same pixels
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Rows of any PNG as 8-bit RGB.
class Rows {
  public:
    explicit Rows(const char* path) : file_(std::fopen(path, "rb")) {
        if (file_ == nullptr) {
            return;
        }
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info_ = png_create_info_struct(png_);
        // libpng reports an error by jumping back here. The constructor then returns normally with
        // failed_ set, so the destructor still runs and releases what was opened.
        if (setjmp(png_jmpbuf(png_)) != 0) {
            failed_ = true;
            return;
        }
        png_init_io(png_, file_);
        png_read_info(png_, info_);
        // Palette, low-depth grey, 16-bit and alpha inputs are all brought to three 8-bit
        // channels, so callers can index any row as 3 * x.
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_strip_alpha(png_);
        png_set_gray_to_rgb(png_);
        // Must come after the transformations are requested and before the first row is read,
        // since it puts them into effect for the rows that follow.
        png_read_update_info(png_, info_);
        width_ = png_get_image_width(png_, info_);
        height_ = png_get_image_height(png_, info_);
        row_.resize(std::size_t{width_} * 3);
        opened_ = true;
    }
    ~Rows() {
        if (png_ != nullptr) {
            png_destroy_read_struct(&png_, &info_, nullptr);
        }
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    bool Opened() const { return opened_ && !failed_; }
    png_uint_32 Width() const { return width_; }
    png_uint_32 Height() const { return height_; }
    // The next row's RGB, or nullptr when the file is damaged.
    const unsigned char* Next() {
        // The jump target is set anew on each call, because the one set in the constructor died
        // when that function returned.
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return nullptr;
        }
        png_read_row(png_, row_.data(), nullptr);
        // Each call overwrites the same buffer, so a returned pointer holds its row only until the
        // next call on this object.
        return row_.data();
    }

  private:
    std::FILE* file_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_uint_32 width_ = 0;
    png_uint_32 height_ = 0;
    std::vector<unsigned char> row_;
    bool opened_ = false;
    bool failed_ = false;
};

int Raw(const char* in, const char* out, bool packed) {
    Rows rows(in);
    std::FILE* file = std::fopen(out, "wb");
    if (!rows.Opened() || file == nullptr) {
        std::fprintf(stderr, "carpet_png_rows: cannot read %s or write %s\n", in, out);
        return 2;
    }
    const png_uint_32 width = rows.Width();
    // Packed rows round up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes, with the
    // last six bits left 0.
    std::vector<unsigned char> line(packed ? (width + 7) / 8 : width);
    for (png_uint_32 y = 0; y < rows.Height(); ++y) {
        const unsigned char* rgb = rows.Next();
        if (rgb == nullptr) {
            return 2;
        }
        // Packed pixels are ORed in, so bits of the previous row would otherwise remain.
        std::memset(line.data(), 0, line.size());
        for (png_uint_32 x = 0; x < width; ++x) {
            // Red alone decides, which is enough for grey pixels, whose three channels are equal.
            const bool white = rgb[3 * x] >= 128;
            if (packed) {
                // For x = 10 this sets bit 0x80 >> 2 = 0x20 of byte 1.
                line[x / 8] |= static_cast<unsigned char>((white ? 0x80u : 0u) >> (x % 8));
            } else {
                line[x] = white ? 255 : 0;
            }
        }
        std::fwrite(line.data(), 1, line.size(), file);
    }
    // Closing flushes buffered output, so a write that fails only then still gives status 2.
    return std::fclose(file) == 0 ? 0 : 2;
}

int Same(const char* a, const char* b) {
    Rows first(a);
    Rows second(b);
    if (!first.Opened() || !second.Opened()) {
        std::fprintf(stderr, "carpet_png_rows: cannot read %s or %s\n", a, b);
        return 2;
    }
    // Equal sizes are settled first because the loop below uses the first picture's width and
    // height for both.
    if (first.Width() != second.Width() || first.Height() != second.Height()) {
        std::fprintf(stderr, "carpet_png_rows: %s and %s differ in size\n", a, b);
        return 1;
    }
    for (png_uint_32 y = 0; y < first.Height(); ++y) {
        const unsigned char* one = first.Next();
        const unsigned char* other = second.Next();
        if (one == nullptr || other == nullptr ||
            std::memcmp(one, other, std::size_t{first.Width()} * 3) != 0) {
            std::fprintf(stderr, "carpet_png_rows: %s and %s differ in row %u\n", a, b,
                         static_cast<unsigned>(y));
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // With any other argument count the mode is empty, matches nothing below and ends at the usage
    // message.
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "raw1" || mode == "raw8") {
        return Raw(argv[2], argv[3], mode == "raw1");
    }
    if (mode == "same") {
        return Same(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: carpet_png_rows raw1|raw8 IN.png OUT | same A.png B.png\n");
    return 2;
}
