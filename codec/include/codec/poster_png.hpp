#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "carpet/byte_sink.hpp"
#include "carpet/pattern.hpp"
#include "carpet/poster_png_rows.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "codec/parallel_deflate.hpp"

// A poster's PNG: the picture of a size of its own, which shows only black and white, as
// a 1-bit palette image (black, white), its rows drawn and deflated on several threads.
// Rows alike are painted once; the file's bytes are the same for any number of threads.
namespace codec {

struct Poster {
    carpet::Pattern pattern;
    std::int32_t size = 0;
    std::int32_t depth = 1;  // at least carpet::kMinDepth
    carpet::recipe::Entries text;
    // The palette: the outline's colour, then the fill's.
    std::array<carpet::Pixel, 2> colours = {carpet::kBlack, carpet::kWhite};
    // The image round the square, which shows the fill (a screen's picture); none for the
    // square alone.
    std::optional<carpet::PosterFrame> frame;
    carpet::PosterDeflate deflate = carpet::kPosterDeflate;
    int jobs = 1;  // threads that draw and deflate; AvailableCores() uses them all
    // The image data's independent chunks (parallel_deflate.hpp): the file depends on
    // their size, not on the threads; 0 for carpet::DeflateChunkBytes of the data.
    std::size_t chunk = 0;
};

// Told, on the caller's thread, how many rows are in the file so far; false stops the
// write, which then fails with whatever reason it left.
using RowsWritten = std::function<bool(std::uint32_t rows, std::string* err)>;

bool WritePosterPng(const Poster& poster, const carpet::ByteSink& sink, const RowsWritten& progress,
                    std::string* err);

}  // namespace codec
