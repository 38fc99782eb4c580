// carpet-render: runs the button's passes without a window and writes what they draw.
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "carpet/carpet.hpp"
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
int Print(const std::string& text) {
    try {
        render::WriteAll(STDOUT_FILENO, text, "to standard output");
    } catch (const render::OutputError& error) {
        return Fail(error.what());
    }
    return 0;
}

// Draws every pass into the writer as it goes.
void RunPasses(const render::Options& options, const carpet::Pattern* fixed,
               render::PassWriter& writer) {
    const auto draw = [&](const carpet::Pattern& pattern, std::optional<std::uint32_t> tick) {
        writer.BeginPass(pattern, tick);
        if (writer.WantsRectangles()) {
            carpet::DrawPicture(writer, pattern);
        }
    };
    if (fixed != nullptr) {
        draw(*fixed, std::nullopt);
        return;
    }
    // The source lives across the passes, as it does across presses of the button.
    carpet::RandomSource source;
    carpet::Pattern pattern;
    const auto pass = [&](std::uint32_t tick) {
        source.SetSeed(tick);
        carpet::FillPattern(pattern, source);
        draw(pattern, tick);
    };
    if (options.seeds.empty()) {
        pass(carpet::TickCount());
    }
    for (const std::uint32_t tick : options.seeds) {
        pass(tick);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A run is short: the drawing area's megabyte comes from the heap, not from a
    // mapping of its own, which costs as much to unmap at the end as to draw into.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = render::ParseOptions(arguments);
    if (const auto* error = std::get_if<render::UsageError>(&parsed)) {
        return Fail(error->message + " (see carpet-render --help)");
    }
    const auto& options = std::get<render::Options>(parsed);
    if (options.help) {
        return Print(render::kUsage);
    }
    if (options.version) {
        return Print(render::SoftwareName() + "\n");
    }

    std::optional<carpet::Pattern> fixed = options.pattern;
    if (options.from) {
        carpet::NamedCarpet named;
        std::string error;
        if (!render::ReadRecipeFile(*options.from, &named, &error)) {
            return Fail(error);
        }
        fixed = named.pattern;
    }

    try {
        render::OutputFile output(options.output);
        const auto writer = render::MakeWriter(
            options.format, [&output](std::string_view bytes) { output.Write(bytes); });
        RunPasses(options, fixed ? &*fixed : nullptr, *writer);
        writer->Finish();
        output.Commit();
    } catch (const render::OutputError& error) {
        return Fail(error.what());
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
    return 0;
}
