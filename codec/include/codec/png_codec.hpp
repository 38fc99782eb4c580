#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "carpet/byte_sink.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// PNG and zlib through libpng and zlib, for the programs that have them (the renderer,
// the icon maker and the Linux window). Every function says whether it worked, with the
// reason when it did not.
namespace codec {

// Where a streamed PNG's bytes go, in order; false, with the reason, when they could not
// be written.
using carpet::ByteSink;

// A 2-bit palette PNG written as its rows come: the head with the recipe's text chunks
// first, then each row compressed at once and handed on in IDAT chunks, so that memory
// does not grow with the picture. The image holds only its background, black and white.
class PalettePngWriter {
  public:
    // level: zlib's, 0 to 9.
    PalettePngWriter(ByteSink sink, int level);
    ~PalettePngWriter();
    PalettePngWriter(const PalettePngWriter&) = delete;
    PalettePngWriter& operator=(const PalettePngWriter&) = delete;

    bool Begin(std::uint32_t width, std::uint32_t height,
               const std::array<carpet::Pixel, 3>& colours, const carpet::recipe::Entries& text,
               std::string* err);
    // Rows 0 to rows - 1 of band (as wide as the image), after the rows already added.
    bool AddRows(const carpet::RasterCanvas& band, std::int32_t rows, std::string* err);
    // After the last row: the end of the data and the file. False when rows are missing.
    bool Finish(std::string* err);

  private:
    struct Deflate;
    bool Compress(const std::uint8_t* data, std::size_t size, bool last, std::string* err);
    bool EmitChunk(std::string* err);

    ByteSink sink_;
    int level_;
    Deflate* deflate_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t rows_added_ = 0;
    std::size_t data_size_ = 0;
    bool first_chunk_ = true;
};

// The drawing area's PNG, whole: as PalettePngWriter writes it at zlib's best
// compression, byte for byte as libpng writes that image unfiltered at level 9.
bool EncodePalettePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& text,
                      std::string* out, std::string* err);
// An RGBA PNG, every pixel opaque, for icons.
bool EncodeRgbaPng(const carpet::RasterCanvas& area, std::string* out, std::string* err);

// A zlib stream inflated into *out, at most limit bytes; the recipe reader's Inflate.
bool InflateZlib(std::string_view compressed, std::size_t limit, std::string* out,
                 std::string* err);

}  // namespace codec
