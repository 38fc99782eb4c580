// The page's PNG writer, which has no zlib: its streams inflate with zlib to what went
// in, and its pictures are the renderer's but for the compressed bytes.
#include "palette_png.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
#include "codec/png_codec.hpp"

namespace {

// The codec's palette PNG, which must encode.
std::string CodecPng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& entries) {
    std::string png;
    std::string err;
    EXPECT_TRUE(codec::EncodePalettePng(area, entries, &png, &err)) << err;
    return png;
}

struct PngChunk {
    std::string type;
    std::string data;
};

std::vector<PngChunk> Chunks(const std::string& png) {
    std::vector<PngChunk> chunks;
    std::size_t at = carpet::png_chunks::kSignature.size();
    while (at + 12 <= png.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length =
                (length << 8) | static_cast<std::uint8_t>(png[at + static_cast<std::size_t>(i)]);
        }
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        EXPECT_EQ(png.substr(at + 4, length + 8),
                  carpet::png_chunks::Chunk(chunks.back().type, chunks.back().data).substr(4))
            << "CRC of " << chunks.back().type;
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

std::string Inflated(const std::string& stream) {
    std::string out, err;
    EXPECT_TRUE(codec::InflateZlib(stream, 1 << 24, &out, &err)) << err;
    return out;
}

carpet::RasterCanvas Carpet(unsigned mask) {
    carpet::RasterCanvas area;
    carpet::DrawPicture(area, carpet::Pattern::FromMask(mask));
    return area;
}

TEST(WebPng, Adler32AsZlibSumsIt) {
    const struct {
        std::string text;
        std::uint32_t adler;
    } cases[] = {
        {"", 0x00000001u},
        {"a", 0x00620062u},
        {"abc", 0x024d0127u},
        {"Wikipedia", 0x11e60398u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web_png::Adler32(c.text), c.adler) << c.text;
    }
    // Long enough for both sums to wrap their modulus many times.
    for (const char byte : {'\x00', '\x01', '\xff'}) {
        const std::string text(200000, byte);
        EXPECT_EQ(web_png::Adler32(text), adler32(1, reinterpret_cast<const Bytef*>(text.data()),
                                                  static_cast<uInt>(text.size())));
    }
}

TEST(WebPng, DeflateInflatesToWhatWentIn) {
    std::string noise;
    std::uint32_t state = 12345;
    for (int i = 0; i < 70000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    std::string rows;
    for (int y = 0; y < 300; ++y) {
        rows += '\0';
        rows += std::string(40, static_cast<char>(y % 3 == 0 ? 0x55 : 0xAA)) + "x" +
                std::string(99, static_cast<char>(y));
    }
    const struct {
        const char* name;
        std::string bytes;
        std::size_t row_distance;
    } cases[] = {
        {"nothing", "", 0},
        {"one byte", "A", 0},
        {"two bytes", "AA", 0},
        {"a run just too short for a match", "ABBB", 0},
        {"a run longer than the longest match", std::string(1000, 'z'), 0},
        {"every byte value",
         [] {
             std::string all;
             for (int i = 0; i < 256; ++i) {
                 all += static_cast<char>(i);
             }
             return all;
         }(),
         0},
        {"noise", noise, 141},
        {"rows like an image's", rows, 141},
        {"a row distance beyond the data", rows.substr(0, 100), 5000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Inflated(web_png::Deflate(c.bytes, c.row_distance)), c.bytes) << c.name;
    }
}

// A match reaching any row above, not only the last, is what keeps a carpet's picture
// within a few times libpng's best.
TEST(WebPng, ACarpetsRowsShrinkByTheirRepeats) {
    for (const unsigned mask : {0x1FFu, 0x1EFu, 0x0BAu}) {
        const carpet::RasterCanvas area = Carpet(mask);
        const std::string ours = web_png::EncodePalettePng(carpet::ToPaletteImage(area), {});
        EXPECT_LT(ours.size(), 3 * CodecPng(area, {}).size()) << mask;
    }
}

TEST(WebPng, SameChunksAsTheRenderersPngButTheCompressedBytes) {
    for (const unsigned mask : {0x000u, 0x1FFu, 0x1EFu, 0x155u, 0x0F0u}) {
        const carpet::RasterCanvas area = Carpet(mask);
        const carpet::recipe::Entries entries =
            carpet::recipe::Describe(carpet::Pattern::FromMask(mask), 77u, "carpet-web 1");
        const std::vector<PngChunk> ours =
            Chunks(web_png::EncodePalettePng(carpet::ToPaletteImage(area), entries));
        const std::vector<PngChunk> theirs = Chunks(CodecPng(area, entries));
        ASSERT_EQ(ours.size(), theirs.size()) << mask;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].type, theirs[i].type) << mask;
            if (ours[i].type == "IDAT") {
                EXPECT_EQ(Inflated(ours[i].data), Inflated(theirs[i].data)) << mask;
            } else {
                EXPECT_EQ(ours[i].data, theirs[i].data) << mask << " " << ours[i].type;
            }
        }
    }
}

TEST(WebPng, TheReaderFindsTheCarpet) {
    const carpet::Pattern pattern = carpet::Pattern::FromMask(0x0BA);
    const std::string png =
        web_png::EncodePalettePng(carpet::ToPaletteImage(Carpet(0x0BA)),
                                  carpet::recipe::Describe(pattern, 5u, "carpet-web 1"));
    carpet::NamedCarpet carpet;
    std::string err;
    ASSERT_TRUE(carpet::recipe::ReadCarpet(png, carpet::recipe::ReadOptions{}, &carpet, &err))
        << err;
    EXPECT_EQ(carpet.pattern, pattern);
    EXPECT_EQ(carpet.tick_count, 5u);
}

}  // namespace
