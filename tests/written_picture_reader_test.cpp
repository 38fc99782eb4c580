// Every picture carpet-render writes, read back from its file as --from reads it, and
// from its front alone as a pipe gives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "carpet/press_state.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/svg_picture.hpp"
#include "codec/png_codec.hpp"
#include "picture_writers.hpp"
#include "recipe_file.hpp"
#include "temp_folder.hpp"

namespace {

using render::Format;
using render::Pass;

// The passes of `--seed 1,2,...,count`: one press each, as the windows press.
std::vector<Pass> Seeds(std::uint32_t count) {
    carpet::PressState state;
    std::vector<Pass> passes;
    for (std::uint32_t tick = 1; tick <= count; ++tick) {
        state.Press(tick);
        passes.push_back(Pass{state.Pattern(), state.TickCount()});
    }
    return passes;
}

TEST(WrittenPictureReader, EveryPictureOpensAgainFromItsFrontAndItsFile) {
    const carpet_test::TempFolder folder("carpet-written");
    const std::vector<Pass> long_run = Seeds(400);
    const std::vector<Pass> one_press = Seeds(1);
    const struct {
        const char* name;
        Format format;
        std::optional<std::int32_t> size;
        const std::vector<Pass>& passes;
        std::optional<carpet::Colours> colours = std::nullopt;
    } cases[] = {
        // More than 16 MiB of squares: the recipe has to come first.
        {"WindowSvgOfALongRun", Format::kSvg, std::nullopt, long_run},
        {"WindowPngOfALongRun", Format::kPng, std::nullopt, long_run},
        {"WindowSvg", Format::kSvg, std::nullopt, one_press},
        {"PosterSvg", Format::kSvg, 1000, one_press},
        {"PosterPngOfALongRun", Format::kPng, 1000, long_run},
        // Colours of their own, recorded with the rest.
        {"ColouredWindowPng", Format::kPng, std::nullopt, one_press,
         carpet::Colours{0xFF0000, 0xFFFF00}},
        {"ColouredPosterPng", Format::kPng, 1000, one_press, carpet::Colours{0xFFFFFF, 0x000000}},
        {"ColouredWindowSvgOfALongRun", Format::kSvg, std::nullopt, long_run,
         carpet::Colours{0x0000FF, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        render::Frame frame;
        frame.size = c.size;
        if (c.size) {
            frame.depth = 6;
        }
        frame.colours = c.colours.value_or(carpet::Colours{});
        std::string bytes;
        std::string err;
        ASSERT_TRUE(render::WritePasses(
            c.format, c.passes, frame,
            [&bytes](std::string_view more, std::string*) {
                bytes += more;
                return true;
            },
            nullptr, &err))
            << c.name << ": " << err;
        const carpet::NamedCarpet expected{c.passes.back().pattern, c.passes.back().tick_count,
                                           c.size, c.size ? std::optional(6) : std::nullopt,
                                           c.colours};

        carpet::NamedCarpet from_front;
        ASSERT_TRUE(carpet::recipe::ReadCarpet(carpet::recipe::MemorySource(bytes),
                                               {codec::InflateZlib}, &from_front, &err))
            << c.name << " (" << bytes.size() << " bytes): " << err;
        EXPECT_EQ(from_front, expected) << c.name;

        const std::string path = (folder.Path() / c.name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        carpet::NamedCarpet from_file;
        ASSERT_TRUE(render::ReadRecipeFile(path, &from_file, &err)) << c.name << ": " << err;
        EXPECT_EQ(from_file, expected) << c.name;
    }
}

// A PDF is for printing: opening one says so, and where to turn instead.
TEST(WrittenPictureReader, APdfIsRefusedAsAPictureForPrinting) {
    const carpet_test::TempFolder folder("carpet-written");
    const std::string path = (folder.Path() / "carpet.pdf").string();
    std::ofstream file(path, std::ios::binary);
    std::string err;
    render::Frame frame;
    frame.size = 100;
    ASSERT_TRUE(render::WritePasses(
        Format::kPdf, Seeds(1), frame,
        [&file](std::string_view more, std::string*) {
            file << more;
            return true;
        },
        nullptr, &err))
        << err;
    file.close();
    carpet::NamedCarpet carpet;
    EXPECT_FALSE(render::ReadRecipeFile(path, &carpet, &err));
    EXPECT_NE(err.find("a PDF is for printing and is not drawn again; open the carpet's PNG or "
                       "SVG picture instead"),
              std::string::npos)
        << err;
}

// A long SVG with its recipe after the squares, as carpet-render wrote a run of several
// passes before: its file opens from its end; a pipe, read once from the front, cannot.
TEST(WrittenPictureReader, ALongSvgWithItsRecipeAtTheEndOpensFromItsFileNotAPipe) {
    const carpet_test::TempFolder folder("carpet-written");
    const carpet::Pattern pattern = *carpet::Pattern::FromBits("101111101");
    std::string svg = carpet::svg::Header(560, 485, 0xF0F0F0);
    while (svg.size() <= carpet::recipe::kMaxHeadBytes) {
        carpet::svg::AppendRectangle(svg, 1, 1, 406, 406);
    }
    svg += carpet::svg::Footer(carpet::recipe::Describe(pattern, 77, "carpet-render 1.0.0"));
    const std::string path = (folder.Path() / "long.svg").string();
    std::ofstream(path, std::ios::binary) << svg;
    carpet::NamedCarpet carpet;
    std::string err;
    ASSERT_TRUE(render::ReadRecipeFile(path, &carpet, &err)) << err;
    EXPECT_EQ(carpet, (carpet::NamedCarpet{pattern, 77}));

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The reader stops early and the rest is refused: no signal for it.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&svg, in = ends[1]] {
        for (std::size_t at = 0; at < svg.size();) {
            const ssize_t wrote = ::write(in, svg.data() + at, svg.size() - at);
            if (wrote <= 0) {
                break;
            }
            at += static_cast<std::size_t>(wrote);
        }
        ::close(in);
    });
    const bool read = render::ReadRecipeFile("/dev/fd/" + std::to_string(ends[0]), &carpet, &err);
    ::close(ends[0]);
    writer.join();
    std::signal(SIGPIPE, previous);
    EXPECT_FALSE(read);
    EXPECT_NE(err.find("its recipe does not come within the first 16 MiB"), std::string::npos)
        << err;
}

}  // namespace
