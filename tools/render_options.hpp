#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/named_carpet.hpp"
#include "format.hpp"

namespace render {

struct Options {
    // Tick counts, one pass each; empty with a fixed carpet, or for one pass at the
    // current tick count.
    std::vector<std::uint32_t> seeds;
    // The carpet --pattern names, with its tick count where a link gives one.
    std::optional<carpet::NamedCarpet> carpet;
    // A picture file whose recipe gives the carpet.
    std::optional<std::string> from;
    // Where -o says to write; "-" is standard output, as is no -o at all.
    std::optional<std::string> output;
    Format format = Format::kRects;
    // A picture of this size of its own, S x S pixels; the drawing area without.
    std::optional<std::int32_t> size;
    // Levels deep; none for "auto", and for the default, which is auto with a size and
    // else the recipe's or the window's 5.
    std::optional<std::int32_t> depth;
    bool depth_given = false;
    // The squares' outline and fill colours; none for the carpet's own, else black on
    // white.
    std::optional<carpet::Colours> colours;
    // A PDF page's pixels an inch.
    std::int32_t dpi = 300;
    // Threads that draw and deflate a poster's PNG; 0 for the cores the process may use.
    std::int32_t jobs = 0;
    // No progress line, even on a terminal.
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// The command line after the program's name. False, with one line saying what is
// wrong, for anything else; help and version win only over a command line that is
// otherwise well-formed.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* err);

// A PDF's resolution, 1 to 100,000 pixels an inch, in decimal; leading zeros do not count.
inline constexpr std::int32_t kMostDpi = 100000;
bool ParseDpi(std::string_view text, std::int32_t* dpi);

// A number of jobs, 1 to kMaxJobs.
inline constexpr std::int32_t kMaxJobs = 1024;
bool ParseJobs(std::string_view text, std::int32_t* jobs);

// What --help and --version print.
std::string Usage();
std::string VersionText();

}  // namespace render
