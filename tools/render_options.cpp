#include "render_options.hpp"

#include <charconv>
#include <string_view>

namespace render {

const char* const kUsage =
    "Usage: carpet-render [--seed T[,T...] | --pattern BITS] [-o FILE] [--format FORMAT]\n"
    "Draws carpets without a window, as presses of the button would, and writes them.\n"
    "\n"
    "  --seed T[,T...]   tick counts (0..4294967295), one pass each, in order, like\n"
    "                    successive presses; without it, one pass at the current tick count\n"
    "  --pattern BITS    draw this pattern instead of a random one: nine 0/1 flags,\n"
    "                    row by row, top row first (not together with --seed)\n"
    "  -o, --output FILE where to write; '-' (the default) is standard output\n"
    "  --format FORMAT   png: the drawing area as it shows on screen (560 x 485)\n"
    "                    svg: the same rectangles as an SVG picture\n"
    "                    rects: one rectangle a line, 'X1 Y1 X2 Y2', in drawing order\n"
    "                    pattern: each pass's nine flags as one line of 0/1\n"
    "                    (default: from the extension of FILE, .png or .svg; else rects)\n"
    "  -h, --help        show this help\n";

namespace {

std::optional<std::uint32_t> ParseTick(std::string_view text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    if (value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::vector<std::uint32_t>> ParseTicks(std::string_view list) {
    std::vector<std::uint32_t> ticks;
    while (true) {
        const std::size_t comma = list.find(',');
        const auto tick = ParseTick(list.substr(0, comma));
        if (!tick) {
            return std::nullopt;
        }
        ticks.push_back(*tick);
        if (comma == std::string_view::npos) {
            return ticks;
        }
        list.remove_prefix(comma + 1);
    }
}

std::optional<Format> ParseFormat(std::string_view name) {
    if (name == "png") {
        return Format::kPng;
    }
    if (name == "svg") {
        return Format::kSvg;
    }
    if (name == "rects") {
        return Format::kRects;
    }
    if (name == "pattern") {
        return Format::kPattern;
    }
    return std::nullopt;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    std::string lower(text.substr(text.size() - suffix.size()));
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower == suffix;
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    std::optional<Format> format;
    bool have_seed = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inline_value;
        if (name.rfind("--", 0) == 0) {
            if (const auto equals = name.find('='); equals != std::string::npos) {
                inline_value = name.substr(equals + 1);
                name.resize(equals);
            }
        }
        const auto take_value = [&]() -> std::optional<std::string> {
            if (inline_value) {
                return inline_value;
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            return std::nullopt;
        };

        if (name == "-h" || name == "--help") {
            options.help = true;
            return options;
        }
        if (name == "--seed" || name == "--pattern" || name == "-o" || name == "--output" ||
            name == "--format") {
            const auto value = take_value();
            if (!value) {
                return UsageError{"option " + name + " needs a value"};
            }
            if (name == "--seed") {
                const auto ticks = ParseTicks(*value);
                if (!ticks) {
                    return UsageError{"bad seed list '" + *value +
                                      "': expected tick counts 0..4294967295, separated by commas"};
                }
                options.seeds.insert(options.seeds.end(), ticks->begin(), ticks->end());
                have_seed = true;
            } else if (name == "--pattern") {
                options.pattern = carpet::Pattern::FromBits(*value);
                if (!options.pattern) {
                    return UsageError{"bad pattern '" + *value +
                                      "': expected nine characters 0 or 1, row by row"};
                }
            } else if (name == "--format") {
                format = ParseFormat(*value);
                if (!format) {
                    return UsageError{"unknown format '" + *value +
                                      "': expected png, svg, rects or pattern"};
                }
            } else {
                if (value->empty()) {
                    return UsageError{"the output file name is empty"};
                }
                options.output = *value;
            }
            continue;
        }
        if (inline_value) {
            return UsageError{"unknown option '" + arguments[i] + "'"};
        }
        return UsageError{(name.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") +
                          name + "'"};
    }

    if (have_seed && options.pattern) {
        return UsageError{"--seed and --pattern cannot be used together"};
    }
    if (format) {
        options.format = *format;
    } else if (options.output != "-") {
        if (EndsWith(options.output, ".png")) {
            options.format = Format::kPng;
        } else if (EndsWith(options.output, ".svg")) {
            options.format = Format::kSvg;
        }
    }
    return options;
}

}  // namespace render
