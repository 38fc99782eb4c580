#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "carpet/pattern.hpp"

namespace render {

enum class Format { kPng, kSvg, kRects, kPattern };

struct Options {
    // Tick counts, one pass each; empty with a fixed pattern, or for one pass at the
    // current tick count.
    std::vector<std::uint32_t> seeds;
    std::optional<carpet::Pattern> pattern;
    // "-" is standard output.
    std::string output = "-";
    Format format = Format::kRects;
    bool help = false;
};

struct UsageError {
    std::string message;
};

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace render
