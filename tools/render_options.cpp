#include "render_options.hpp"

#include <CLI/CLI.hpp>
#include <string_view>

namespace render {

const char* const kUsage =
    "Usage: carpet-render [--seed T[,T...] | --pattern BITS | --from FILE] [-o FILE]\n"
    "                     [--format FORMAT]\n"
    "Draws carpets without a window, as presses of the button would, and writes them.\n"
    "\n"
    "  --seed T[,T...]   tick counts (0..4294967295), one pass each, in order, like\n"
    "                    successive presses; without it, one pass at the current tick count;\n"
    "                    given more than once, the lists are joined\n"
    "  --pattern BITS    draw this pattern instead of a random one: nine 0/1 flags,\n"
    "                    row by row, top row first\n"
    "  --from FILE       draw the pattern that the recipe of a PNG or SVG picture names,\n"
    "                    as written by carpet-render or saved by either window\n"
    "  -o, --output FILE where to write; '-' (the default) is standard output\n"
    "  --format FORMAT   png: the drawing area as it shows on screen (560 x 485)\n"
    "                    svg: the same rectangles as an SVG picture\n"
    "                    rects: one rectangle a line, 'X1 Y1 X2 Y2', in drawing order\n"
    "                    pattern: each pass's nine flags as one line of 0/1\n"
    "                    (default: from the extension of FILE, .png or .svg; else rects)\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "  --                end of options\n"
    "\n"
    "--seed, --pattern and --from exclude one another; every option but --seed may be given\n"
    "once. Bad input: one line on standard error and exit status 2.\n";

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

bool AppendTicks(std::string_view list, std::vector<std::uint32_t>& ticks) {
    while (true) {
        const std::size_t comma = list.find(',');
        const auto tick = ParseTick(list.substr(0, comma));
        if (!tick) {
            return false;
        }
        ticks.push_back(*tick);
        if (comma == std::string_view::npos) {
            return true;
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

// What the library leaves as it is: "-o=FILE" (which it would read as the name
// "=FILE") and a value given to a flag ("--help=1").
std::optional<UsageError> CheckSpelling(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument.rfind("-o=", 0) == 0) {
            return UsageError{"write -o FILE or --output=FILE, not " + Quoted(argument)};
        }
        for (const char* flag : {"--help=", "--version=", "-h="}) {
            if (argument.rfind(flag, 0) == 0) {
                const std::string name(flag, std::string_view(flag).size() - 1);
                return UsageError{"option " + name + " takes no value"};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string Quoted(const std::string& argument) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "'";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\\' || c == '\'') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments) {
    if (auto error = CheckSpelling(arguments)) {
        return *error;
    }

    CLI::App app;
    app.set_help_flag();  // the help text is kUsage, printed by the caller
    app.allow_extras(false);
    Options options;
    std::vector<std::string> seed_lists, patterns, froms, outputs, formats;
    app.add_flag("-h,--help", options.help);
    app.add_flag("--version", options.version);
    CLI::Option* seed = app.add_option("--seed", seed_lists);
    CLI::Option* pattern = app.add_option("--pattern", patterns);
    CLI::Option* from = app.add_option("--from", froms);
    CLI::Option* output = app.add_option("-o,--output", outputs);
    CLI::Option* format = app.add_option("--format", formats);
    for (CLI::Option* option : {seed, pattern, from, output, format}) {
        option->type_size(1)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        option->allow_extra_args(false);
    }

    // The library reads arguments from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ExtrasError&) {
        // The first argument that nothing took, as the user wrote it.
        std::vector<std::string> extras = app.remaining();
        const std::string first = extras.empty() ? std::string() : extras.front();
        if (first.size() > 1 && first[0] == '-' && first != "--") {
            return UsageError{"unknown option " + Quoted(first)};
        }
        if (first == "--" && extras.size() > 1) {
            return UsageError{"unexpected argument " + Quoted(extras[1])};
        }
        return UsageError{"unexpected argument " + Quoted(first)};
    } catch (const CLI::ArgumentMismatch& error) {
        // Only a missing value is left to it: "--seed: 1 required TEXT missing".
        const std::string text = error.what();
        return UsageError{"option " + text.substr(0, text.find(':')) + " needs a value"};
    } catch (const CLI::ParseError& error) {
        return UsageError{Quoted(error.what())};
    }

    for (const auto& [option, values] :
         {std::pair{pattern, &patterns}, std::pair{from, &froms}, std::pair{output, &outputs},
          std::pair{format, &formats}}) {
        if (values->size() > 1) {
            return UsageError{"option " + option->get_name() + " is given more than once"};
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if ((seed->count() > 0) + !patterns.empty() + !froms.empty() > 1) {
        return UsageError{"--seed, --pattern and --from cannot be used together"};
    }
    for (const std::string& list : seed_lists) {
        if (!AppendTicks(list, options.seeds)) {
            return UsageError{"bad seed list " + Quoted(list) +
                              ": expected tick counts 0..4294967295, separated by commas"};
        }
    }
    if (!patterns.empty()) {
        options.pattern = carpet::Pattern::FromBits(patterns.front());
        if (!options.pattern) {
            return UsageError{"bad pattern " + Quoted(patterns.front()) +
                              ": expected nine characters 0 or 1, row by row"};
        }
    }
    if (!froms.empty()) {
        if (froms.front().empty()) {
            return UsageError{"the --from file name is empty"};
        }
        options.from = froms.front();
    }
    if (!outputs.empty()) {
        if (outputs.front().empty()) {
            return UsageError{"the output file name is empty"};
        }
        options.output = outputs.front();
    }
    if (!formats.empty()) {
        const auto parsed = ParseFormat(formats.front());
        if (!parsed) {
            return UsageError{"unknown format " + Quoted(formats.front()) +
                              ": expected png, svg, rects or pattern"};
        }
        options.format = *parsed;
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
