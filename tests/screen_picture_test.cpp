// The desktop background's picture: the screen's pixels, carpet-render's square centred in
// them and the fill round it, a 1-bit PNG whatever the threads.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "carpet/screen_picture.hpp"
#include "export/screen_picture_job.hpp"
#include "png_in_memory.hpp"
#include "temp_folder.hpp"

namespace {

// A PNG read back from memory. bit_depth and colour_type describe the file as stored, while pixels
// holds the expanded colours, row after row from the top.
struct Decoded {
    bool read = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<carpet::Pixel> pixels;

    // Nothing checks the bounds, so callers make sure of read or the width first. An x past the
    // width would land in the next row: in a picture 30 wide, At(29, 11) is index 359 and x = 30
    // would be 360.
    carpet::Pixel At(std::uint32_t x, std::uint32_t y) const {
        return pixels[std::size_t{y} * width + x];
    }
};

Decoded Decode(const std::string& file) {
    Decoded out;
    std::vector<std::uint8_t> rgb;
    out.read = png_in_memory::ReadPng(file, [&out, &rgb](png_structp png, png_infop info) {
        // Both are taken before png_read_update_info, which rewrites info to describe the expanded
        // rows; after it, a 1-bit palette file would report 8 bits and RGB.
        out.bit_depth = png_get_bit_depth(png, info);
        out.colour_type = png_get_color_type(png, info);
        // Expanding turns palette indices into three bytes a pixel, and stripping drops the alpha
        // that expansion can add, so that the rows fit the buffer of width * height * 3.
        png_set_expand(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        rgb.resize(std::size_t{out.width} * out.height * 3);
        for (std::uint32_t y = 0; y < out.height; ++y) {
            png_read_row(png, rgb.data() + std::size_t{y} * out.width * 3, nullptr);
        }
    });
    // Adding 2 to i, instead of taking 2 from the unsigned size, keeps the loop from running when
    // a failed read leaves rgb empty.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        out.pixels.push_back(carpet::Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
    }
    return out;
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the PNG's
// bytes from newline translation.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The square as a user gets it from the program.
Decoded RenderedSquare(const std::string& bits, std::int32_t size) {
    const carpet_test::TempFolder folder("carpet-screen");
    const std::filesystem::path out = folder.Path() / "square.png";
    const std::string command = std::string(CARPET_RENDER_PATH) + " --pattern " + bits +
                                " --size " + std::to_string(size) + " -q -o " + out.string();
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failed run
    // the decoding still goes on, and the caller's check of the width ends the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Decode(ReadFile(out));
}

// Collects the whole file in memory. The sink accepts every piece, so the writer is never stopped
// from this side.
std::string Written(const carpet::ScreenPicture& picture, int jobs) {
    std::string file;
    std::string err;
    carpet::exporting::WriteOptions options;
    options.jobs = jobs;
    const bool written = carpet::exporting::WriteScreenPicture(
        picture, "carpet-test", options,
        [&file](std::string_view bytes, std::string*) {
            file += bytes;
            return true;
        },
        &err);
    EXPECT_TRUE(written) << err;
    return file;
}

// colours holds the outline first, then the fill. bits must be a valid pattern, as the result of
// FromBits is dereferenced unchecked.
carpet::ScreenPicture Made(const std::string& bits, std::int32_t width, std::int32_t height,
                           const std::array<carpet::Pixel, 2>& colours = {carpet::kBlack,
                                                                          carpet::kWhite}) {
    carpet::NamedCarpet shown{*carpet::Pattern::FromBits(bits), 1234};
    shown.colours = carpet::Colours{colours[0], colours[1]};
    carpet::ScreenPicture picture;
    std::string err;
    EXPECT_TRUE(carpet::MakeScreenPicture(shown, width, height, &picture, &err)) << err;
    return picture;
}

// Wide and tall screens, margins that start inside a byte, a square screen, and one the
// size of a laptop's.
TEST(ScreenPicture, IsTheRenderedSquareCentredInTheFill) {
    // left and top are half the spare pixels, rounded down, so an odd one goes to the right or the
    // bottom: 103 - 20 = 83 gives 41, and 50 - 37 = 13 gives 6. Margins of 41 and 299 pixels end
    // inside a byte at eight pixels a byte.
    const struct {
        const char* bits;
        std::int32_t width;
        std::int32_t height;
        std::uint32_t left;
        std::uint32_t top;
    } screens[] = {
        {"101011110", 64, 48, 8, 0},      {"111101111", 37, 50, 0, 6},
        {"010111010", 41, 41, 0, 0},      {"110101011", 103, 20, 41, 0},
        {"111111111", 1366, 768, 299, 0},
    };
    for (const auto& screen : screens) {
        const carpet::ScreenPicture picture = Made(screen.bits, screen.width, screen.height);
        const std::int32_t side = std::min(screen.width, screen.height);
        EXPECT_EQ(*picture.carpet.size, side);
        EXPECT_EQ(*picture.carpet.depth, carpet::AutoDepth(side));
        EXPECT_EQ(picture.frame.left, screen.left);
        EXPECT_EQ(picture.frame.top, screen.top);

        const Decoded shown = Decode(Written(picture, 1));
        ASSERT_TRUE(shown.read) << screen.bits;
        EXPECT_EQ(shown.bit_depth, 1);
        EXPECT_EQ(shown.colour_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(shown.width, static_cast<std::uint32_t>(screen.width));
        ASSERT_EQ(shown.height, static_cast<std::uint32_t>(screen.height));
        const Decoded square = RenderedSquare(screen.bits, side);
        ASSERT_EQ(square.width, static_cast<std::uint32_t>(side));
        // Mismatches are counted and checked once, since a wrong picture of 1366x768 could
        // otherwise report over a million failures.
        std::size_t differing = 0;
        for (std::uint32_t y = 0; y < shown.height; ++y) {
            for (std::uint32_t x = 0; x < shown.width; ++x) {
                // The subtractions below are unsigned and would wrap in the margins, so square.At
                // is reached only for pixels inside.
                const bool inside = x >= screen.left && x < screen.left + side && y >= screen.top &&
                                    y < screen.top + side;
                const carpet::Pixel expected =
                    inside ? square.At(x - screen.left, y - screen.top) : carpet::kWhite;
                differing += shown.At(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0U) << screen.bits << " at " << screen.width << "x" << screen.height;
    }
}

// Comparing whole files is stricter than comparing pixels: the compressed data must match too,
// however the work is shared out.
TEST(ScreenPicture, TheThreadsChangeNoByte) {
    const carpet::ScreenPicture picture = Made("111101111", 2560, 1440);
    const std::string one = Written(picture, 1);
    for (const int jobs : {3, 8}) {
        EXPECT_EQ(Written(picture, jobs), one) << jobs;
    }
}

// The screen round the square shows the carpet's fill, the square's outline its outline's
// colour.
TEST(ScreenPicture, TheMarginsShowTheFillColour) {
    const carpet::Pixel outline = carpet::Rgb(0x12, 0x34, 0x56);
    const carpet::Pixel fill = carpet::Rgb(0xfe, 0xdc, 0xba);
    // The square is 12 wide and starts at (30 - 12) / 2 = 9, so it covers columns 9 to 20 and
    // every row. Columns 8 and 21 are the nearest fill, 9 and 20 the outline. The six colour bytes
    // all differ, so swapped channels or swapped colours would show.
    const Decoded shown = Decode(Written(Made("101011110", 30, 12, {outline, fill}), 1));
    ASSERT_TRUE(shown.read);
    EXPECT_EQ(shown.At(0, 0), fill);
    EXPECT_EQ(shown.At(29, 11), fill);
    EXPECT_EQ(shown.At(8, 0), fill);
    EXPECT_EQ(shown.At(9, 0), outline);
    EXPECT_EQ(shown.At(20, 11), outline);
    EXPECT_EQ(shown.At(21, 11), fill);
}

TEST(ScreenPicture, IsNamedForItsPatternAndScreen) {
    EXPECT_EQ(carpet::ScreenPictureFileName(Made("101011110", 1920, 1080)),
              "carpet-wallpaper-101011110-1920x1080.png");
}

TEST(ScreenPicture, AScreenNoPictureFitsIsRefused) {
    // Each pair fails for its own reason: a shorter side of 2, a height of zero, a negative width,
    // and a width of 70000 although the square in it would be only 1000.
    for (const auto& [width, height] :
         {std::pair{2, 900}, std::pair{900, 0}, std::pair{-5, 100}, std::pair{70000, 1000}}) {
        carpet::ScreenPicture picture;
        // Declared anew for each pair, so that a message left by the previous one cannot pass the
        // check.
        std::string err;
        EXPECT_FALSE(carpet::MakeScreenPicture({carpet::Pattern{}, std::nullopt}, width, height,
                                               &picture, &err))
            << width << "x" << height;
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace
