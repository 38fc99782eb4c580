#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "carpet/palette_image.hpp"
#include "carpet/recipe.hpp"

// The 2-bit palette PNG with the recipe that every program writes, for a build without
// zlib: the image data is one fixed-Huffman deflate block whose only matches repeat the
// byte before or a row above, which is most of what a carpet's rows hold.
namespace web_png {

std::uint32_t Adler32(std::string_view bytes);
// The Adler-32 of earlier bytes whose Adler-32 was adler, followed by bytes.
std::uint32_t UpdateAdler32(std::uint32_t adler, std::string_view bytes);

// Deflate as a stream: each Add hands back the compressed bytes done so far, Finish the
// rest and the check value. Matches reach into earlier Adds, so the stream is the bytes
// Deflate makes of everything at once.
class Deflater {
  public:
    explicit Deflater(std::size_t row_distance);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::string Add(std::string_view bytes);
    std::string Finish();

  private:
    struct Bits;
    std::size_t row_distance_;
    std::unique_ptr<Bits> bits_;
    std::string window_;  // the last 32 KiB added, which matches may reach back into
    std::uint32_t adler_ = 1;
};

// bytes as a zlib stream (RFC 1950) of one fixed-Huffman deflate block; matches reach
// back one byte or whole multiples of row_distance (0 for none).
std::string Deflate(std::string_view bytes, std::size_t row_distance);

// IHDR, PLTE, the entries as tEXt chunks, IDAT and IEND, rows unfiltered.
std::string EncodePalettePng(const carpet::PaletteImage& image,
                             const carpet::recipe::Entries& entries);

// The same picture a band of rows at a time, for one too large to hold whole: each band
// appends an IDAT chunk to out, the last band the end of the file too.
class PalettePngStream {
  public:
    PalettePngStream(std::int32_t width, std::int32_t height,
                     const std::array<carpet::Pixel, 3>& colours,
                     const carpet::recipe::Entries& entries, std::string* out);
    void AddRows(const carpet::RasterCanvas& band, std::int32_t rows);

  private:
    std::string row_;  // the filter byte and the packed pixels
    std::int32_t rows_left_;
    Deflater deflater_;
    std::string* out_;
};

}  // namespace web_png
