// carpet-render: runs the button's passes without a window and writes what they draw.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/press_state.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "output_file.hpp"
#include "picture_writers.hpp"
#include "progress_line.hpp"
#include "quoted.hpp"
#include "recipe_file.hpp"
#include "render_options.hpp"

namespace {

constexpr int kFailureStatus = 2;

// Every reason goes through here, with what it quotes from a file or an argument: its
// control characters are escaped once more, so that none reaches the terminal however a
// reason was put together (escaped text passes unchanged).
int Fail(const std::string& message) {
    const std::string line = "carpet-render: " + render::Escaped(message) + "\n";
    // Nothing is left to report to if this write fails too.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    return kFailureStatus;
}

// Help and version, checked like every other write.
int Print(std::string_view text) {
    std::string reason;
    if (!render::WriteAll(STDOUT_FILENO, text, &reason)) {
        return Fail(
            carpet::texts::Format(carpet::texts::Text::kRenderStdoutFailed, {{"reason", reason}}));
    }
    return 0;
}

// The passes a run draws: the fixed carpet, or one pass at each seed through the press
// state the windows share, so that a run of seeds draws what that run of presses draws.
std::vector<render::Pass> Passes(const render::Options& options,
                                 const std::optional<carpet::NamedCarpet>& fixed) {
    if (fixed) {
        return {render::Pass{fixed->pattern, fixed->tick_count}};
    }
    carpet::PressState state;
    std::vector<render::Pass> passes;
    const auto press = [&](std::uint32_t tick) {
        state.Press(tick);
        passes.push_back(render::Pass{state.Pattern(), state.TickCount()});
    };
    if (options.seeds.empty()) {
        press(carpet::TickCount());
    }
    for (const std::uint32_t tick : options.seeds) {
        press(tick);
    }
    return passes;
}

// The size, depth and colours: the options', else the carpet's own, else the window's. A size
// given alone brings depth auto with it, not the depth of another size.
render::Frame FrameOf(const render::Options& options,
                      const std::optional<carpet::NamedCarpet>& fixed) {
    render::Frame frame;
    std::optional<std::int32_t> depth;
    if (fixed) {
        frame.size = fixed->size;
        depth = fixed->depth;
    }
    if (options.size) {
        frame.size = options.size;
        depth.reset();
    }
    if (options.depth_given) {
        depth = options.depth;
    }
    frame.depth = depth ? *depth : frame.size ? carpet::AutoDepth(*frame.size) : carpet::kLevels;
    if (options.colours) {
        frame.colours = *options.colours;
    } else if (fixed && fixed->colours) {
        frame.colours = *fixed->colours;
    }
    frame.dpi = options.dpi;
    frame.jobs = options.jobs;
    return frame;
}

const char* FormatName(render::Format format) {
    switch (format) {
        case render::Format::kSvg:
            return "SVG";
        case render::Format::kPdf:
            return "PDF";
        default:
            return "rects";
    }
}

// Vector formats list every square: one that would list too many is refused before
// anything is written, with the count, which past the limit is worked out level by level
// from the squares' unrounded sides.
bool CheckSquareCount(render::Format format, const std::vector<render::Pass>& passes,
                      const render::Frame& frame, std::string* err) {
    const std::optional<std::uint64_t> limit = render::SquareLimit(format);
    if (!limit || render::CountSquares(passes, frame, *limit + 1) <= *limit) {
        return true;
    }
    const double side = frame.size ? *frame.size : carpet::kSquareHigh - carpet::kSquareLow;
    double estimate = 0;
    for (const render::Pass& pass : passes) {
        double level_side = side;
        double level_count = 1;
        for (std::int32_t level = 0; level < frame.depth; ++level) {
            estimate += level_count;
            if (level_side <= 2) {
                break;
            }
            level_side /= 3;
            level_count *= pass.pattern.CountOn();
        }
    }
    char count[64];
    std::snprintf(count, sizeof count, "%.0f", estimate);
    *err = carpet::texts::Format(carpet::texts::Text::kRenderTooManySquares,
                                 {{"count", carpet::texts::GroupDigits(count)},
                                  {"limit", carpet::texts::FormatCount(*limit)},
                                  {"format", FormatName(format)}});
    return false;
}

int Run(const std::vector<std::string>& arguments) {
    render::Options options;
    std::string err;
    if (!render::ParseOptions(arguments, &options, &err)) {
        return Fail(carpet::texts::Format(carpet::texts::Text::kRenderSeeHelp, {{"message", err}}));
    }
    if (options.help) {
        return Print(render::Usage());
    }
    if (options.version) {
        return Print(render::VersionText());
    }
    // As gzip keeps compressed data from a terminal: there it is noise that may even
    // change the terminal's settings. Naming standard output writes it all the same.
    const bool to_standard_output = !options.output || *options.output == "-";
    if (!options.output && render::IsBinary(options.format) && ::isatty(STDOUT_FILENO) == 1) {
        return Fail(carpet::texts::Format(
            carpet::texts::Text::kRenderNotToTerminal,
            {{"format", options.format == render::Format::kPdf ? "PDF" : "PNG"}}));
    }

    std::optional<carpet::NamedCarpet> fixed = options.carpet;
    // What --from reads, so that the output is never written straight into it.
    struct stat input {};
    bool input_known = false;
    if (options.from) {
        input_known = *options.from == "-" ? ::fstat(STDIN_FILENO, &input) == 0
                                           : ::stat(options.from->c_str(), &input) == 0;
    }
    if (options.from) {
        // The recipe's tick count too, so that the picture drawn again names it again.
        carpet::NamedCarpet named;
        if (!render::ReadRecipeFile(*options.from, &named, &err)) {
            return Fail(err);
        }
        fixed = named;
    }
    const std::vector<render::Pass> passes = Passes(options, fixed);
    const render::Frame frame = FrameOf(options, fixed);
    if (!CheckSquareCount(options.format, passes, frame, &err)) {
        return Fail(err);
    }

    render::OutputFile output;
    if (!output.Open(options.output.value_or("-"), input_known ? &input : nullptr, &err)) {
        return Fail(err);
    }
    // Progress where someone watches: on a terminal that the picture is not going to.
    std::optional<render::ProgressLine> line;
    const bool watched = !options.quiet && ::isatty(STDERR_FILENO) == 1 &&
                         !(to_standard_output && ::isatty(STDOUT_FILENO) == 1);
    if (watched && options.format != render::Format::kPattern) {
        line.emplace(STDERR_FILENO, options.format == render::Format::kPng && frame.size
                                        ? render::ProgressLine::Unit::kRows
                                        : render::ProgressLine::Unit::kSquares);
    }
    const render::Progress progress =
        line ? render::Progress(
                   [&line](std::uint64_t done, std::uint64_t total) { line->Tell(done, total); })
             : render::Progress();
    const auto sink = [&output](std::string_view bytes, std::string* reason) {
        return output.Write(bytes, reason);
    };
    if (!render::WritePasses(options.format, passes, frame, sink, progress, &err)) {
        line.reset();
        return Fail(err);
    }
    line.reset();
    if (!output.Commit(&err)) {
        return Fail(err);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A run is short: the drawing area (a quarter of a megabyte) and the encoder's state
    // come from the heap, not from mappings of their own, which cost as much to unmap at
    // the end as to draw into.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // Its help and messages in the language the environment names, as gettext's.
    carpet::texts::SetLanguage(carpet::texts::ChooseLanguage(carpet::texts::EnvironmentPreferences(
        [](const char* name) -> const char* { return std::getenv(name); })));
    // A closed pipe is a failed write like any other: one line and status 2, not a
    // silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // What the library may still throw (out of memory) ends the run in one line too,
    // after the unwinding has removed any temporary file.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
