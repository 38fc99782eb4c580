// carpet-render: runs the button's passes without a window and writes what they draw.
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/press_state.hpp"
#include "output_file.hpp"
#include "picture_writers.hpp"
#include "recipe_file.hpp"
#include "render_options.hpp"

namespace {

constexpr int kFailureStatus = 2;

int Fail(const std::string& message) {
    const std::string line = "carpet-render: " + message + "\n";
    // Nothing is left to report to if this write fails too.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    return kFailureStatus;
}

// Help and version, checked like every other write.
int Print(std::string_view text) {
    std::string reason;
    if (!render::WriteAll(STDOUT_FILENO, text, &reason)) {
        return Fail("cannot write to standard output: " + reason);
    }
    return 0;
}

// Draws every pass into the writer as it goes, through the press state the windows
// share, so that a run of seeds draws what that run of presses draws. Stops at the
// first failed write.
void RunPasses(const render::Options& options, const std::optional<carpet::NamedCarpet>& fixed,
               render::PassWriter& writer) {
    carpet::PressState state;
    const auto draw = [&] {
        writer.BeginPass(state.Pattern(), state.TickCount());
        if (writer.WantsRectangles()) {
            state.Paint(writer);
        }
    };
    if (fixed) {
        state.Show(*fixed);
        draw();
        return;
    }
    if (options.seeds.empty()) {
        state.Press(carpet::TickCount());
        draw();
        return;
    }
    for (const std::uint32_t tick : options.seeds) {
        if (writer.Failed()) {
            return;
        }
        state.Press(tick);
        draw();
    }
}

int Run(const std::vector<std::string>& arguments) {
    render::Options options;
    std::string err;
    if (!render::ParseOptions(arguments, &options, &err)) {
        return Fail(err + " (see carpet-render --help)");
    }
    if (options.help) {
        return Print(render::kUsage);
    }
    if (options.version) {
        return Print(render::VersionText());
    }
    // As gzip keeps compressed data from a terminal: there it is noise that may even
    // change the terminal's settings. Naming standard output writes it all the same.
    if (!options.output && render::IsBinary(options.format) && ::isatty(STDOUT_FILENO) == 1) {
        return Fail(
            "a PNG picture is not written to a terminal; name a file with -o (-o - "
            "writes it there all the same)");
    }

    std::optional<carpet::NamedCarpet> fixed = options.carpet;
    if (options.from) {
        // The recipe's tick count too, so that the picture drawn again names it again.
        carpet::NamedCarpet named;
        if (!render::ReadRecipeFile(*options.from, &named, &err)) {
            return Fail(err);
        }
        fixed = named;
    }

    render::OutputFile output;
    if (!output.Open(options.output.value_or("-"), &err)) {
        return Fail(err);
    }
    const auto writer = render::MakeWriter(
        options.format, [&](std::string_view bytes) { return output.Write(bytes, &err); });
    RunPasses(options, fixed, *writer);
    if (!writer->Finish() || !output.Commit(&err)) {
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
