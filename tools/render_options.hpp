#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "carpet/pattern.hpp"
#include "picture_writers.hpp"

namespace render {

struct Options {
    // Tick counts, one pass each; empty with a fixed pattern, or for one pass at the
    // current tick count.
    std::vector<std::uint32_t> seeds;
    std::optional<carpet::Pattern> pattern;
    // A picture file whose recipe gives the pattern.
    std::optional<std::string> from;
    // "-" is standard output.
    std::string output = "-";
    Format format = Format::kRects;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

// The command line after the program's name. Help and version win only over a command
// line that is otherwise well-formed.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments);

// An argument as an error message quotes it: in single quotes, with control characters
// and the quote itself escaped, so that a message always stays one line.
std::string Quoted(const std::string& argument);

extern const char* const kUsage;

}  // namespace render
