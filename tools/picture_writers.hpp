#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/byte_sink.hpp"
#include "carpet/carpet.hpp"
#include "carpet/colours.hpp"
#include "carpet/pattern.hpp"
#include "format.hpp"

namespace render {

using carpet::ByteSink;

// One pass of a run: the carpet it draws.
struct Pass {
    carpet::Pattern pattern;
    std::optional<std::uint32_t> tick_count;
};

// What the passes are drawn on: the drawing area as the window shows it (560 x 485, the
// square from 1 to 406), or a picture of a size of its own whose edge is the outermost
// square; at a depth, 5 in the window.
struct Frame {
    std::optional<std::int32_t> size;
    std::int32_t depth = carpet::kLevels;
    // The squares' outline and fill, in the PNG, SVG and PDF pictures.
    carpet::Colours colours;
    // A PDF page's resolution: how many of the picture's pixels make an inch.
    std::int32_t dpi = 300;
    // Threads that draw and deflate a poster's PNG; 0 for the cores the process may use.
    std::int32_t jobs = 0;
};

// Told how far a long write has come: done of total, in rows or squares.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// How many squares a format takes at most, as an export's file of that type does (a list
// of rectangles as an SVG); none for the raster and pattern formats.
std::optional<std::uint64_t> SquareLimit(Format format);

// How many squares the passes draw on the frame, counted up to limit and no further.
std::uint64_t CountSquares(const std::vector<Pass>& passes, const Frame& frame,
                           std::uint64_t limit);

// Writes the passes in one format as they are drawn, so that memory grows neither with
// the number of passes nor, for PNG, with the picture's size. The picture a file shows is
// the last pass's, which covers all earlier ones; its recipe names that pass and the
// frame. False, with the reason, when a write fails.
bool WritePasses(Format format, const std::vector<Pass>& passes, const Frame& frame,
                 const ByteSink& sink, const Progress& progress, std::string* err);

}  // namespace render
