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
#include "carpet/sized_picture.hpp"
#include "codec/png_codec.hpp"

namespace {

// The codec's palette PNG, which must encode.
std::string CodecPng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& entries) {
    std::string png;
    std::string err;
    // EXPECT, not ASSERT, as an ASSERT returns without a value and so compiles only in void
    // functions; after a failure the caller goes on with whatever png holds.
    EXPECT_TRUE(codec::EncodePalettePng(area, entries, &png, &err)) << err;
    return png;
}

struct PngChunk {
    std::string type;
    std::string data;
};

// Walks the chunks that follow the signature, each a 4-byte length, a 4-byte type, the data and a
// 4-byte CRC. The CRC is checked by building the chunk anew from its type and data and comparing
// the bytes.
std::vector<PngChunk> Chunks(const std::string& png) {
    std::vector<PngChunk> chunks;
    std::size_t at = carpet::png_chunks::kSignature.size();
    // 12 bytes is a chunk without data, such as IEND.
    while (at + 12 <= png.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            // The length is big-endian: 00 00 01 02 gives 258. The cast keeps a byte of 0x80 or
            // more from being sign-extended over the bits already gathered.
            length =
                (length << 8) | static_cast<std::uint8_t>(png[at + static_cast<std::size_t>(i)]);
        }
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        // Type, data and CRC are length + 8 bytes; substr(4) drops the length from the rebuilt
        // chunk to match.
        EXPECT_EQ(png.substr(at + 4, length + 8),
                  carpet::png_chunks::Chunk(chunks.back().type, chunks.back().data).substr(4))
            << "CRC of " << chunks.back().type;
        at += 12 + length;
    }
    // Fails when bytes are left over after the last chunk, or when a length points past the end.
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
    // Worked for "a", which is 97: the low sum is 1 + 97 = 98 and the high sum 0 + 98 = 98, so
    // both halves are 0x62. For "abc" they are 295 (0x127) and 589 (0x24d).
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
        // With zero bytes the low sum stays 1 while the high one counts to 200000, three times
        // past 65521. With 0xff the low sum would reach 51,000,001 unreduced, and a signed char
        // taken as -1 instead of 255 would show.
        const std::string text(200000, byte);
        EXPECT_EQ(web_png::Adler32(text), adler32(1, reinterpret_cast<const Bytef*>(text.data()),
                                                  static_cast<uInt>(text.size())));
    }
}

TEST(WebPng, DeflateInflatesToWhatWentIn) {
    std::string noise;
    std::uint32_t state = 12345;
    for (int i = 0; i < 70000; ++i) {
        // A fixed seed gives the same bytes in each run. The top byte is used because the low bits
        // of such a generator repeat after a short period. The 70000 bytes outrun deflate's window
        // of 32768.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    std::string rows;
    for (int y = 0; y < 300; ++y) {
        rows += '\0';
        // With the zero byte before it, a row is 1 + 40 + 1 + 99 = 141 bytes, the distance given
        // with this data below.
        rows += std::string(40, static_cast<char>(y % 3 == 0 ? 0x55 : 0xAA)) + "x" +
                std::string(99, static_cast<char>(y));
    }
    // Deflate's matches are 3 to 258 bytes long. In "ABBB" only two bytes are left after the first
    // B, one too few; after the first of 1000 z's, 999 are left, which takes several matches.
    const struct {
        const char* name;
        std::string bytes;
        // 0 for data that has no rows. 5000 over 100 bytes is a distance at which no earlier byte
        // exists, so a match there would reach before the start.
        std::size_t row_distance;
    } cases[] = {
        {"nothing", "", 0},
        {"one byte", "A", 0},
        {"two bytes", "AA", 0},
        {"a run just too short for a match", "ABBB", 0},
        {"a run longer than the longest match", std::string(1000, 'z'), 0},
        {"every byte value",
         [] {
             // No byte occurs twice, so nothing can be matched and all 256 values go through as
             // literals.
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
        // Without recipe entries on either side, text chunks add nothing to the sizes compared.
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
        // ASSERT, as the loop indexes both lists by the same i.
        ASSERT_EQ(ours.size(), theirs.size()) << mask;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].type, theirs[i].type) << mask;
            if (ours[i].type == "IDAT") {
                // Each IDAT is inflated by itself, so both writers must put their whole stream in
                // one chunk here. The poster test below joins the chunks first.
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
    // Goes through the recipe reader, so the pattern and the tick count must survive being written
    // as entries and read back.
    ASSERT_TRUE(carpet::recipe::ReadCarpet(png, carpet::recipe::ReadOptions{}, &carpet, &err))
        << err;
    EXPECT_EQ(carpet.pattern, pattern);
    EXPECT_EQ(carpet.tick_count, 5u);
}

// A stream fed in pieces, cut anywhere, rows or not: what it inflates to is what went in.
TEST(WebPng, DeflaterInPiecesInflatesToWhatWentIn) {
    std::string rows;
    for (int y = 0; y < 2000; ++y) {
        rows += '\0';
        // A row is 1 + 30 + 20 = 51 bytes, the distance given to the Deflater; 2000 rows make
        // 102000 bytes, about three windows' worth.
        rows += std::string(30, static_cast<char>(y % 7 == 0 ? 0x55 : 0xAA)) +
                std::string(20, static_cast<char>(y / 3));
    }
    // A byte at a time, a third of a row, a row, 784 rows and 16 bytes (more than a window), and
    // all at once.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{17}, std::size_t{51}, std::size_t{40000}, rows.size()}) {
        web_png::Deflater deflater(51);
        std::string stream;
        for (std::size_t at = 0; at < rows.size(); at += piece) {
            // What Add returns must be appended in order. substr clips the last piece: with 40000
            // the third holds 22000 bytes.
            stream += deflater.Add(std::string_view(rows).substr(at, piece));
        }
        // Comes after the last Add, since a zlib stream ends with the checksum of all its data.
        stream += deflater.Finish();
        EXPECT_EQ(Inflated(stream), rows) << piece;
    }
}

// A poster band by band: the renderer's chunks but for IDAT, whose bytes, joined and
// inflated, are the renderer's rows.
TEST(WebPng, APosterStreamedInBandsIsTheRenderersPicture) {
    const struct {
        unsigned mask;
        std::int32_t size;
        std::int32_t depth;
        // Mostly no divisor of the size: 100 rows in bands of 7 leave 2 for the last, 729 in bands
        // of 100 leave 29.
        std::int32_t rows_per_band;
    } cases[] = {
        {0x1EF, 3, 1, 1},       {0x1FF, 100, 4, 7}, {0x0BA, 729, 6, 100},
        {0x155, 1000, 7, 1000}, {0x000, 50, 2, 3},
    };
    for (const auto& c : cases) {
        const carpet::Pattern pattern = carpet::Pattern::FromMask(c.mask);
        carpet::NamedCarpet named{pattern, 9u, c.size, c.depth};
        const auto entries = carpet::recipe::Describe(named, "carpet-web 1");
        // Lends only its colours, which the stream takes before any band is drawn.
        const carpet::RasterCanvas palette;
        std::string ours;
        web_png::PalettePngStream stream(c.size, c.size, palette.Colours(), entries, &ours);
        carpet::DrawPictureInBands(
            pattern, c.size, c.depth, c.rows_per_band,
            [&](const carpet::RasterCanvas& band, std::int32_t, std::int32_t rows) {
                // The callback's count, not rows_per_band, as the last band can be shorter.
                stream.AddRows(band, rows);
                return true;
            });
        carpet::RasterCanvas whole(carpet::kButtonFace, c.size, c.size);
        carpet::DrawSizedPicture(whole, pattern, c.size, c.depth);
        const std::vector<PngChunk> theirs = Chunks(CodecPng(whole, entries));
        std::string our_data;
        std::vector<std::string> our_types;
        // The stream is still alive here, so the end chunk has to be written by the last AddRows
        // and cannot wait for a destructor.
        for (const PngChunk& chunk : Chunks(ours)) {
            if (chunk.type == "IDAT") {
                // The IDAT chunks are slices of one zlib stream and inflate only when joined in
                // order.
                our_data += chunk.data;
            } else {
                our_types.push_back(chunk.type);
            }
        }
        std::string their_data;
        std::size_t their_others = 0;
        for (const PngChunk& chunk : theirs) {
            if (chunk.type == "IDAT") {
                their_data += chunk.data;
                continue;
            }
            // Guards the index below; the count after the loop catches types left over on our
            // side.
            ASSERT_LT(their_others, our_types.size()) << c.mask;
            EXPECT_EQ(chunk.type, our_types[their_others++]) << c.mask;
        }
        EXPECT_EQ(their_others, our_types.size()) << c.mask;
        EXPECT_EQ(Inflated(our_data), Inflated(their_data)) << c.mask << " at " << c.size;
    }
}

}  // namespace
