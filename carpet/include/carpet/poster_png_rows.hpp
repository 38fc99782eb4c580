#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"

// A poster's PNG before its image data is deflated: a poster shows no background, so it is
// a 1-bit palette image of its two colours. Every program that writes one (with zlib on
// several threads, or with the page's deflate on several workers) takes its head and its
// rows from here, so the files are the same bytes.
namespace carpet {

// How every program deflates a poster's image data: zlib's level 6 with its search tuned
// (zlib's deflateTune), so that it looks one byte on after every match and keeps the longest
// it finds. A carpet's rows repeat, all 0 after Up, and that search finds the longest runs
// of them: files 2-14% smaller than the level's own search, for a few percent more time.
struct PosterDeflate {
    int level;
    int good_length;
    int max_lazy;
    int nice_length;
    int max_chain;
};
inline constexpr PosterDeflate kPosterDeflate{6, 8, 258, 258, 128};

// The image data is deflated in independent chunks of this many bytes (the last shorter),
// each primed with the 32 KiB before it and ended by a flush: about a 256th of it, so that
// every core gets many and the joins cost little (some 40 bytes each), within 512 KiB and
// 4 MiB. The stream depends on it, not on how many deflate the chunks.
std::size_t DeflateChunkBytes(std::uint64_t total);
// The stream is then cut into IDAT chunks of this size, the last shorter.
inline constexpr std::size_t kPosterIdatBytes = std::size_t{256} << 10;

// Where the square picture sits in the image: a poster is its square alone, a screen's
// picture is wider or taller, and the rest of it shows the fill. The square lies wholly
// inside: left + size <= width, top + size <= height.
struct PosterFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
};
// The poster's own frame: the square and nothing round it.
PosterFrame SquareFrame(std::int32_t size);

// The signature, IHDR (1 bit, palette, no interlace), PLTE with outline then fill, and the
// entries as tEXt: all that comes before the image data.
std::string PosterPngHead(std::uint32_t size, const recipe::Entries& text,
                          const std::array<Pixel, 2>& colours = {kBlack, kWhite});
// The same for a frame of its own size.
std::string PosterPngHead(const PosterFrame& frame, const recipe::Entries& text,
                          const std::array<Pixel, 2>& colours = {kBlack, kWhite});

// The image data before it is deflated: each row its filter byte (chosen by
// FilterPosterRow) and its pixels packed, the outline 0 and the fill 1. Any piece of it can
// be asked for, on several threads at once, each with a number of its own: the bytes depend
// only on where the piece is. Rows alike are painted once.
class PosterPngRows {
  public:
    // For workers numbered 0 to workers - 1; rows must outlive this. The square alone, or
    // placed in a frame that holds it whole.
    PosterPngRows(const PictureRows& rows, int workers);
    PosterPngRows(const PictureRows& rows, int workers, const PosterFrame& frame);
    ~PosterPngRows();
    PosterPngRows(const PosterPngRows&) = delete;
    PosterPngRows& operator=(const PosterPngRows&) = delete;

    // A row's bytes in the image data, its filter byte first.
    std::size_t RowBytes() const { return stride_ + 1; }
    std::uint64_t TotalBytes() const;

    // The image data's size bytes from offset on, into out.
    void Produce(int worker, std::uint64_t offset, std::size_t size, std::uint8_t* out);

  private:
    struct Scratch {
        std::vector<std::uint8_t> filtered;  // the last row asked for, filtered
        std::vector<std::uint8_t> row;       // its pixels, while it is filtered
        std::int32_t filtered_row = -1;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> rows;     // slots of packed rows
        std::vector<std::int32_t> classes;  // each slot's class, or -1
    };

    const std::uint8_t* FilteredRow(int worker, std::int32_t y);
    const std::uint8_t* Row(int worker, std::int32_t y);
    void Paint(Scratch& scratch, std::int32_t row_class, std::uint8_t* out) const;
    const std::uint8_t* OwnRow(Scratch& scratch, std::int32_t row_class) const;
    // The frame's row y as a class: the square's classes, then one of fill alone.
    std::int32_t ClassOf(std::int32_t y) const;

    const PictureRows& rows_;
    PosterFrame frame_;
    std::int32_t fill_class_;
    std::size_t stride_;
    // Every class's packed row, shared by the workers while they fit; else none, and each
    // worker keeps the rows it painted last in slots_ slots of its own.
    std::vector<std::uint8_t> shared_;
    std::unique_ptr<std::atomic<int>[]> states_;
    std::size_t slots_ = 0;
    std::vector<Scratch> scratch_;
};

}  // namespace carpet
