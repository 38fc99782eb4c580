// A poster's PNG on any number of threads: the same file, and the picture one band on one
// thread draws; -j/--jobs as the command line takes it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "carpet/raster_canvas.hpp"
#include "carpet/sized_picture.hpp"
#include "picture_writers.hpp"
#include "png_in_memory.hpp"
#include "render_options.hpp"
#include "temp_folder.hpp"

namespace {

// A decoded file as the tests compare it: pixels row by row from the top, in the form a canvas
// holds them, so that they can be set against OneBand's. The flag stays false if libpng could not
// read the file.
struct Pixels {
    bool decoded = false;
    std::uint32_t size = 0;
    std::vector<carpet::Pixel> pixels;
};

// libpng's RGB for every pixel, whatever the file's format.
bool DecodeRgb(const std::string& file, std::uint32_t* size, std::vector<std::uint8_t>* rgb) {
    return png_in_memory::ReadPng(file, [size, rgb](png_structp png, png_infop info) {
        // The transformations must be asked for before png_read_update_info, which works out the
        // row layout they lead to. Expanding turns palette entries into RGB and may add alpha from
        // transparency, which stripping then removes.
        png_set_expand(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        *size = png_get_image_width(png, info);
        const std::uint32_t height = png_get_image_height(png, info);
        // Widened to size_t before multiplying, as the product of two 32-bit sides can wrap: 65536
        // by 65536 is already 2^32.
        rgb->resize(std::size_t{*size} * height * 3);
        for (std::uint32_t y = 0; y < height; ++y) {
            png_read_row(png, rgb->data() + std::size_t{y} * *size * 3, nullptr);
        }
    });
}

Pixels Decode(const std::string& file) {
    Pixels out;
    std::vector<std::uint8_t> rgb;
    out.decoded = DecodeRgb(file, &out.size, &rgb);
    // Written as i + 2 < size, not i < size - 2, so that an empty buffer from a failed decode ends
    // the loop at once instead of wrapping round.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        out.pixels.push_back(carpet::Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
    }
    return out;
}

// The reference: the whole picture in one band.
std::vector<carpet::Pixel> OneBand(const carpet::Pattern& pattern, int size, int depth) {
    std::vector<carpet::Pixel> pixels;
    // The band height, the fourth argument, equals the picture's size, so one band covers it all.
    // That is why the callback may assign the pixels rather than append them.
    carpet::DrawPictureInBands(
        pattern, size, depth, size,
        [&pixels](const carpet::RasterCanvas& band, std::int32_t, std::int32_t) {
            pixels = band.Pixels();
            return true;
        });
    return pixels;
}

// Writes one pattern as a PNG into a string, so that files made with different thread counts can
// be compared byte for byte without touching the disk. A failed write is reported but does not
// stop the caller, which then gets whatever bytes had arrived.
std::string Poster(const carpet::Pattern& pattern, int size, int depth, int jobs) {
    render::Frame frame;
    frame.size = size;
    frame.depth = depth;
    frame.jobs = jobs;
    std::string file;
    std::string err;
    const bool written = render::WritePasses(
        render::Format::kPng, {render::Pass{pattern, std::nullopt}}, frame,
        [&file](std::string_view bytes, std::string*) {
            file += bytes;
            return true;
        },
        nullptr, &err);
    EXPECT_TRUE(written) << err;
    return file;
}

// Every carpet at small sizes, each on one thread and on several; and posters of several
// chunks of image data, which the threads share out.
TEST(PosterJobs, EveryJobsCountWritesTheOneBandPictureInTheSameBytes) {
    for (const int size : {7, 50}) {
        // Nine flags make 2^9 = 512 masks, so each possible pattern is drawn at both sizes.
        for (unsigned mask = 0; mask < 512; ++mask) {
            const carpet::Pattern pattern = carpet::Pattern::FromMask(mask);
            const int depth = carpet::AutoDepth(size);
            const std::string one = Poster(pattern, size, depth, 1);
            const Pixels decoded = Decode(one);
            ASSERT_TRUE(decoded.decoded) << pattern.ToBits();
            // Only the one-thread file is decoded and held against the reference. The others need
            // just the same bytes, which implies the same pixels.
            ASSERT_EQ(decoded.pixels, OneBand(pattern, size, depth))
                << pattern.ToBits() << ", size " << size;
            ASSERT_EQ(Poster(pattern, size, depth, 4), one) << pattern.ToBits();
        }
    }
    for (const char* bits : {"111111111", "111101111", "110101011"}) {
        const carpet::Pattern pattern = *carpet::Pattern::FromBits(bits);
        const std::string one = Poster(pattern, 5000, 64, 1);
        ASSERT_EQ(Decode(one).pixels, OneBand(pattern, 5000, 64)) << bits;
        // 0 is what the options hold when no count is given, so the default is tried along with
        // explicit counts.
        for (const int jobs : {2, 7, 0}) {
            EXPECT_EQ(Poster(pattern, 5000, 64, jobs), one) << bits << " on " << jobs;
        }
    }
}

// The count may follow -j or --jobs as its own argument, be joined by an equals sign, or be
// attached to -j. It runs from 1 to 1024; 0 stands for no option given and is itself refused as a
// value, as is trailing text such as 3x.
TEST(PosterJobs, TheOptionTakesACountOfThreads) {
    const struct {
        std::vector<std::string> arguments;
        std::int32_t jobs;
    } taken[] = {
        {{}, 0}, {{"-j", "3"}, 3}, {{"--jobs", "1"}, 1}, {{"--jobs=1024"}, 1024}, {{"-j16"}, 16}};
    for (const auto& c : taken) {
        render::Options options;
        std::string err;
        ASSERT_TRUE(render::ParseOptions(c.arguments, &options, &err)) << err;
        EXPECT_EQ(options.jobs, c.jobs);
    }
    for (const char* refused : {"0", "1025", "-1", "two", "", "3x"}) {
        render::Options options;
        std::string err;
        EXPECT_FALSE(render::ParseOptions({"--jobs", refused}, &options, &err)) << refused;
        EXPECT_NE(err.find("bad number of jobs"), std::string::npos) << err;
    }
    render::Options options;
    std::string err;
    // Giving the option twice is refused, though each count would be good by itself.
    EXPECT_FALSE(render::ParseOptions({"-j", "2", "-j", "3"}, &options, &err));
}

// Binary mode keeps line-end bytes from being translated, which would spoil a byte comparison. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program as a user runs it: -j changes no byte of the file.
TEST(PosterJobs, TheProgramWritesTheSameFileForEveryJobsCount) {
    const carpet_test::TempFolder folder("carpet-jobs");
    std::string first;
    for (const char* jobs : {"1", "3", "15"}) {
        const std::filesystem::path out = folder.Path() / (std::string("poster-") + jobs + ".png");
        const std::string command = std::string(CARPET_RENDER_PATH) +
                                    " --pattern 111101111 --size 3000 -q -j " + jobs + " -o " +
                                    out.string();
        // Stops the test on a non-zero status, so that a file the program failed to write is not
        // read and compared.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string file = ReadFile(out);
        // The first run's file is kept and decoded against the reference; later runs are compared
        // with it by bytes. The command names no depth, so the reference uses the automatic one
        // for 3000 pixels.
        if (first.empty()) {
            first = file;
            EXPECT_EQ(Decode(file).pixels, OneBand(*carpet::Pattern::FromBits("111101111"), 3000,
                                                   carpet::AutoDepth(3000)));
        }
        EXPECT_EQ(file, first) << "-j " << jobs;
    }
}

}  // namespace
