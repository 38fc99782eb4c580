#include "render_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "carpet/recipe.hpp"
#include "carpet/version_text.hpp"
#include "quoted.hpp"

namespace render {

// At most 79 columns a line, for an 80-column terminal.
const char* const kUsage =
    "Usage: carpet-render [--seed T[,T...] | --pattern BITS|LINK | --from FILE]\n"
    "                     [--size S] [--depth N|auto] [--dpi DPI]\n"
    "                     [-o FILE] [--format FORMAT] [-q]\n"
    "Draws carpets without a window, as presses of the button do, and writes them.\n"
    "\n"
    "  --seed T[,T...]     tick counts (0 to 4294967295), one pass each, in order,\n"
    "                      as successive presses; without it, one pass at the\n"
    "                      current tick count; given more than once, the lists are\n"
    "                      joined\n"
    "  --pattern BITS|LINK\n"
    "                      draw this carpet instead of a random one: nine 0/1\n"
    "                      flags, row by row from the top, or a link to the web\n"
    "                      page's carpet, or its fragment (pattern=BITS&tick=N,\n"
    "                      with &size=S&depth=N for a poster)\n"
    "  --from FILE         draw the carpet that the recipe of a PNG or SVG picture\n"
    "                      names, at the size and depth it records, as\n"
    "                      carpet-render or either window wrote it; '-' is\n"
    "                      standard input\n"
    "  --size S            a picture of its own, S x S pixels (3 to 65536), the\n"
    "                      carpet's outermost square its edge; without it, the\n"
    "                      drawing area as the window shows it\n"
    "  --depth N|auto      how many levels deep (1 to 64); auto keeps the finest\n"
    "                      squares 5 pixels wide, as the window's (7 levels at\n"
    "                      4096, 8 at 16384, 9 at 65536); the default is auto\n"
    "                      with --size, else 5\n"
    "  --dpi DPI           a PDF page's pixels an inch (1 to 100000; 300)\n"
    "  -o, --output FILE   where to write; '-' is standard output, the default\n"
    "  --format FORMAT     png: the picture, pixel for pixel, as the window draws\n"
    "                      svg: the same squares as an SVG picture\n"
    "                      pdf: the same squares as vector paths on one page\n"
    "                      rects: one square a line, 'X1 Y1 X2 Y2', in order\n"
    "                      pattern: each pass's nine flags as one line of 0/1\n"
    "                      (default: from the extension of FILE, .png, .svg or\n"
    "                      .pdf; else rects)\n"
    "  -q, --quiet         no progress line (shown on a terminal for a render\n"
    "                      that takes more than a second)\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "  --                  end of options\n"
    "\n"
    "--seed, --pattern and --from exclude one another; every option but --seed may\n"
    "be given once. --size and --depth override what a recipe or link records.\n"
    "Without -o, a PNG or PDF is not written to a terminal (-o - writes it).\n"
    "SVG, PDF and rects list every square: above 50 million squares (10 million\n"
    "for PDF) they are refused; PNG has no such limit.\n"
    "Bad input or a failed write: one line on standard error and exit status 2.\n"
    "\n"
    "A poster, 16384 pixels square (1.39 m at 300 dpi), 8 levels deep:\n"
    "  carpet-render --pattern 111101111 --size 16384 -o poster.png\n"
    "  carpet-render --pattern 111101111 --size 16384 -o poster.pdf\n"
    "\n"
    "Home page: <" CARPET_HOMEPAGE_URL
    ">\n"
    "Report bugs to: <" CARPET_BUGS_URL ">\n";

std::string VersionText() {
    return carpet::VersionText("carpet-render");
}

bool ParseDpi(std::string_view text, std::int32_t* dpi) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    const int value = std::stoi(std::string(text));
    if (value < 1 || value > 100000) {
        return false;
    }
    *dpi = value;
    return true;
}

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - suffix.size(),
        [](char wanted, char c) { return wanted == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
}

// A check whose message quotes the value it refuses.
CLI::Validator Check(bool (*accepts)(const std::string& value, std::string* reason),
                     std::string description) {
    return CLI::Validator(
        [accepts](std::string& value) {
            std::string reason;
            return accepts(value, &reason) ? std::string() : reason;
        },
        std::move(description));
}

bool IsTickCount(const std::string& value, std::string* reason) {
    std::uint32_t tick = 0;
    if (carpet::ParseTickCount(value, &tick)) {
        return true;
    }
    *reason = "bad tick count " + QuotedValue(value) + ": expected a number from 0 to 4294967295";
    return false;
}

bool NamesCarpet(const std::string& value, std::string* reason) {
    carpet::NamedCarpet carpet;
    if (carpet::ParseCarpetText(value, &carpet, reason)) {
        return true;
    }
    *reason = "bad pattern " + QuotedValue(value) + ": " + *reason;
    return false;
}

bool IsPictureSize(const std::string& value, std::string* reason) {
    std::int32_t size = 0;
    if (carpet::ParsePictureSize(value, &size)) {
        return true;
    }
    *reason = "bad size " + QuotedValue(value) + ": expected a number of pixels from 3 to 65536";
    return false;
}

bool IsDepth(const std::string& value, std::string* reason) {
    std::int32_t depth = 0;
    if (value == "auto" || carpet::ParseDepth(value, &depth)) {
        return true;
    }
    *reason =
        "bad depth " + QuotedValue(value) + ": expected a number of levels from 1 to 64, or auto";
    return false;
}

bool IsDpi(const std::string& value, std::string* reason) {
    std::int32_t dpi = 0;
    if (ParseDpi(value, &dpi)) {
        return true;
    }
    *reason = "bad resolution " + QuotedValue(value) + ": expected pixels an inch from 1 to 100000";
    return false;
}

bool IsFileName(const std::string& value, std::string* reason) {
    if (!value.empty()) {
        return true;
    }
    *reason = "the file name is empty";
    return false;
}

// The format's name, whatever its case, turned into the format; the numbers the
// library would also take for the names are refused.
CLI::Validator FormatName() {
    static const std::map<std::string, Format> kNames{{"png", Format::kPng},
                                                      {"svg", Format::kSvg},
                                                      {"pdf", Format::kPdf},
                                                      {"rects", Format::kRects},
                                                      {"pattern", Format::kPattern}};
    const CLI::CheckedTransformer to_format(kNames, CLI::ignore_case);
    return CLI::Validator(
        [to_format](std::string& value) {
            const std::string given = value;
            const bool is_name = given.find_first_of("0123456789") == std::string::npos;
            if (is_name && to_format(value).empty()) {
                return std::string();
            }
            return "unknown format " + QuotedValue(given) +
                   ": expected png, svg, pdf, rects or pattern";
        },
        "FORMAT");
}

// What the library leaves as it is: "-o=FILE" (which it would read as the name
// "=FILE") and a value given to a flag ("--help=1").
bool CheckSpelling(const std::vector<std::string>& arguments, std::string* err) {
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--") {
            break;
        }
        // A list of commas alone names no tick count; the library would skip its empty
        // items and take the next argument for the list.
        std::string_view list;
        if (argument == "--seed" && at + 1 < arguments.size()) {
            list = arguments[at + 1];
        } else if (argument.rfind("--seed=", 0) == 0) {
            list = std::string_view(argument).substr(7);
        }
        if (!list.empty() && list.find_first_not_of(',') == std::string_view::npos) {
            *err = "option --seed: " + QuotedValue(list) + " is a list of no tick counts";
            return false;
        }
        if (argument.rfind("-o=", 0) == 0) {
            *err = "write -o FILE or --output=FILE, not " + QuotedValue(argument);
            return false;
        }
        for (const std::string_view flag : {"--help=", "--version=", "-h=", "--quiet=", "-q="}) {
            if (argument.rfind(flag, 0) == 0) {
                *err = "option " + std::string(flag.substr(0, flag.size() - 1)) + " takes no value";
                return false;
            }
        }
    }
    return true;
}

// The first argument that nothing took, as the user wrote it.
std::string UnexpectedArgument(const std::vector<std::string>& extras) {
    const std::string first = extras.empty() ? std::string() : extras.front();
    if (first.size() > 1 && first[0] == '-' && first != "--") {
        return "unknown option " + QuotedValue(first);
    }
    if (first == "--" && extras.size() > 1) {
        return "unexpected argument " + QuotedValue(extras[1]);
    }
    return "unexpected argument " + QuotedValue(first);
}

// An option given too often, or without its value ("--seed: 1 required TICK missing").
std::string CountMismatch(const std::vector<const CLI::Option*>& singles,
                          const std::string& message) {
    for (const CLI::Option* single : singles) {
        if (single->count() > 1) {
            return "option " + single->get_name() + " is given more than once";
        }
    }
    return "option " + Escaped(message.substr(0, message.find(':'))) + " needs a value";
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* err) {
    if (!CheckSpelling(arguments, err)) {
        return false;
    }
    CLI::App app;
    app.set_help_flag();  // the help text is kUsage, printed by the caller
    app.allow_extras(false);
    Options parsed;
    app.add_flag("-h,--help", parsed.help);
    app.add_flag("--version", parsed.version);
    // The values are checked before these run, so that they cannot fail.
    const auto add_ticks = [&parsed](const std::vector<std::string>& ticks) {
        for (const std::string& tick : ticks) {
            carpet::ParseTickCount(tick, &parsed.seeds.emplace_back());
        }
    };
    const auto name_carpet = [&parsed](const std::string& text) {
        std::string unused;
        carpet::ParseCarpetText(text, &parsed.carpet.emplace(), &unused);
    };
    CLI::Option* seed = app.add_option_function<std::vector<std::string>>("--seed", add_ticks)
                            ->delimiter(',')
                            ->allow_extra_args(false)
                            ->check(Check(IsTickCount, "TICK"));
    CLI::Option* pattern = app.add_option_function<std::string>("--pattern", name_carpet)
                               ->check(Check(NamesCarpet, "BITS|LINK"));
    CLI::Option* from = app.add_option("--from", parsed.from)->check(Check(IsFileName, "FILE"));
    CLI::Option* output =
        app.add_option("-o,--output", parsed.output)->check(Check(IsFileName, "FILE"));
    CLI::Option* format = app.add_option("--format", parsed.format)->transform(FormatName());
    const auto take_size = [&parsed](const std::string& text) {
        carpet::ParsePictureSize(text, &parsed.size.emplace());
    };
    const auto take_depth = [&parsed](const std::string& text) {
        parsed.depth_given = true;
        if (text != "auto") {
            carpet::ParseDepth(text, &parsed.depth.emplace());
        }
    };
    const auto take_dpi = [&parsed](const std::string& text) { ParseDpi(text, &parsed.dpi); };
    CLI::Option* size =
        app.add_option_function<std::string>("--size", take_size)->check(Check(IsPictureSize, "S"));
    CLI::Option* depth = app.add_option_function<std::string>("--depth", take_depth)
                             ->check(Check(IsDepth, "N|auto"));
    CLI::Option* dpi =
        app.add_option_function<std::string>("--dpi", take_dpi)->check(Check(IsDpi, "DPI"));
    app.add_flag("-q,--quiet", parsed.quiet);
    const std::vector<const CLI::Option*> singles = {pattern, from,  output, format,
                                                     size,    depth, dpi};
    for (CLI::Option* single : {pattern, from, output, format, size, depth, dpi}) {
        single->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
    seed->excludes(pattern)->excludes(from);
    pattern->excludes(from);

    // The library reads arguments from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ExtrasError&) {
        *err = UnexpectedArgument(app.remaining());
        return false;
    } catch (const CLI::ArgumentMismatch& error) {
        *err = CountMismatch(singles, error.what());
        return false;
    } catch (const CLI::ParseError& error) {
        // Its own words, which quote what the checks refuse.
        *err = Escaped(error.what());
        return false;
    }
    if (format->count() == 0 && parsed.output) {
        if (EndsWith(*parsed.output, ".png")) {
            parsed.format = Format::kPng;
        } else if (EndsWith(*parsed.output, ".svg")) {
            parsed.format = Format::kSvg;
        } else if (EndsWith(*parsed.output, ".pdf")) {
            parsed.format = Format::kPdf;
        }
    }
    *options = std::move(parsed);
    return true;
}

}  // namespace render
