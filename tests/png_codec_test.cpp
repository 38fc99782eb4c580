// The palette encoder writes, byte for byte, what libpng writes for the same image with
// the settings the renderer has always used (level 9, no filters, the recipe as tEXt),
// so that every picture stays the same file.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "codec/png_codec.hpp"

namespace {

// The codec's palette PNG, which must encode.
std::string CodecPng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& entries) {
    std::string png;
    std::string err;
    EXPECT_TRUE(codec::EncodePalettePng(area, entries, &png, &err)) << err;
    return png;
}

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

struct LibpngInput {
    png_uint_32 width, height;
    png_color* palette;
    png_text* text;
    int text_count;
    png_bytep* rows;
};

// Only plain data in the frame that setjmp returns to.
bool WriteWithLibpng(const LibpngInput& in, std::string* bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, Append, nullptr);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, in.width, in.height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, in.palette, 3);
    if (in.text_count > 0) {
        png_set_text(png, info, in.text, in.text_count);
    }
    png_set_rows(png, info, in.rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// libpng's own encoding of the area: the reference.
std::string LibpngPalettePng(const carpet::RasterCanvas& area,
                             const carpet::recipe::Entries& text) {
    carpet::PaletteImage image = carpet::ToPaletteImage(area);
    std::vector<std::string> strings;
    for (const auto& [key, value] : text) {
        strings.push_back(key);
        strings.push_back(value);
    }
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = strings[2 * i].data();
        chunks[i].text = strings[2 * i + 1].data();
        chunks[i].text_length = strings[2 * i + 1].size();
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image.rows.data() + y * image.stride;
    }
    png_color palette[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const carpet::Pixel c = image.colours[i];
        palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                      static_cast<png_byte>(c)};
    }
    std::string bytes;
    const LibpngInput in{static_cast<png_uint_32>(image.width),
                         static_cast<png_uint_32>(image.height),
                         palette,
                         chunks.data(),
                         static_cast<int>(chunks.size()),
                         rows.data()};
    EXPECT_TRUE(WriteWithLibpng(in, &bytes));
    return bytes;
}

// Every picture a carpet can be, with and without a tick count in its recipe.
TEST(PalettePng, EveryCarpetIsTheFileLibpngWrites) {
    for (std::uint32_t mask = 0; mask < 512; ++mask) {
        const carpet::Pattern pattern = carpet::Pattern::FromMask(mask);
        carpet::RasterCanvas area;
        carpet::DrawPicture(area, pattern);
        const auto tick = mask % 2 == 0 ? std::optional<std::uint32_t>(mask * 7919u) : std::nullopt;
        const auto recipe = carpet::recipe::Describe(pattern, tick, "carpet-render 1.0.0");
        ASSERT_EQ(CodecPng(area, recipe), LibpngPalettePng(area, recipe)) << pattern.ToBits();
    }
}

// Sizes and backgrounds the carpets do not have: rows that end inside a byte, images small
// enough that libpng narrows zlib's window, black and white backgrounds, no recipe, and a
// picture that compresses into more than one IDAT chunk.
TEST(PalettePng, OtherAreasAreTheFilesLibpngWrites) {
    struct Case {
        const char* name;
        carpet::Pixel background;
        int width, height;
        bool noisy;
    };
    const Case cases[] = {
        {"OnePixel", carpet::kButtonFace, 1, 1, false},
        {"RowsEndInsideAByte", carpet::kButtonFace, 6, 3, false},
        {"NarrowWindow", carpet::Rgb(1, 2, 3), 100, 60, false},
        {"JustAboveTheNarrowing", carpet::kButtonFace, 250, 240, false},
        {"WhiteBackground", carpet::kWhite, 37, 19, false},
        {"BlackBackground", carpet::kBlack, 37, 19, false},
        {"SeveralIdatChunks", carpet::kButtonFace, 560, 485, true},
    };
    for (const Case& c : cases) {
        carpet::RasterCanvas area(c.background, c.width, c.height);
        if (c.noisy) {
            // Single pixels in a scrambled order compress badly: more than 8 KiB.
            std::uint32_t state = 12345;
            for (int i = 0; i < 40000; ++i) {
                state = state * 1103515245u + 12345u;
                const auto x = static_cast<std::int32_t>((state >> 8) % 560u);
                const auto y = static_cast<std::int32_t>((state >> 20) % 485u);
                area.Rectangle(x, y, x + 1 + (i % 2), y + 1 + (i % 3));
            }
        } else {
            area.Rectangle(0, 0, c.width, c.height);
            area.Rectangle(1, 1, c.width / 2 + 2, c.height / 2 + 2);
        }
        const carpet::recipe::Entries none;
        const std::string ours = CodecPng(area, none);
        EXPECT_EQ(ours, LibpngPalettePng(area, none)) << c.name;
        if (c.noisy) {
            EXPECT_GT(ours.size(), 8192u + 100u) << "the case no longer needs two IDAT chunks";
        }
    }
}

}  // namespace
