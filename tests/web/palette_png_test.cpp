// The page's PNG writer, given zlib's deflate here as the page gives it its script's:
// its pictures are the renderer's but for the compressed bytes, which are the deflate's.
#include "palette_png.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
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
    // EXPECT, not ASSERT, because gtest's ASSERT macros return void and this function returns a
    // string; after a failure the test goes on with whatever png holds.
    EXPECT_TRUE(codec::EncodePalettePng(area, entries, &png, &err)) << err;
    return png;
}

struct PngChunk {
    std::string type;
    std::string data;
};

// Splits a PNG into its chunks, checking each CRC on the way. A chunk takes 12 bytes besides its
// data: 4 of length, 4 of type and 4 of CRC, so one with 13 data bytes moves at on by 25.
std::vector<PngChunk> Chunks(const std::string& png) {
    std::vector<PngChunk> chunks;
    std::size_t at = carpet::png_chunks::kSignature.size();
    while (at + 12 <= png.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            // The length is big-endian: bytes 0, 0, 1, 0 give 256. The cast keeps a byte of 0x80
            // or more from being sign-extended where char is signed.
            length =
                (length << 8) | static_cast<std::uint8_t>(png[at + static_cast<std::size_t>(i)]);
        }
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        // Type, data and CRC are compared with a chunk rebuilt from the same type and data, less
        // its 4 length bytes, so a wrong stored CRC shows as a difference.
        EXPECT_EQ(png.substr(at + 4, length + 8),
                  carpet::png_chunks::Chunk(chunks.back().type, chunks.back().data).substr(4))
            << "CRC of " << chunks.back().type;
        at += 12 + length;
    }
    // Fails on stray bytes after the last chunk as well as on a length that runs past the end.
    EXPECT_EQ(at, png.size());
    return chunks;
}

std::string Inflated(const std::string& stream) {
    std::string out, err;
    EXPECT_TRUE(codec::InflateZlib(stream, 1 << 24, &out, &err)) << err;
    return out;
}

// zlib's own, standing for the page's script's deflate.
std::string ZlibDeflated(std::string_view bytes) {
    // The bound is the worst case for this input, so compress2 has room; it then sets size to the
    // bytes it wrote, and out is cut to that.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

carpet::RasterCanvas Carpet(unsigned mask) {
    carpet::RasterCanvas area;
    carpet::DrawPicture(area, carpet::Pattern::FromMask(mask));
    return area;
}

TEST(WebPng, SameChunksAsTheRenderersPngButTheCompressedBytes) {
    for (const unsigned mask : {0x000u, 0x1FFu, 0x1EFu, 0x155u, 0x0F0u}) {
        const carpet::RasterCanvas area = Carpet(mask);
        const carpet::recipe::Entries entries =
            carpet::recipe::Describe(carpet::Pattern::FromMask(mask), 77u, "carpet-web 1");
        const std::vector<PngChunk> ours =
            Chunks(web_png::EncodePalettePng(carpet::ToPaletteImage(area), entries, ZlibDeflated));
        const std::vector<PngChunk> theirs = Chunks(CodecPng(area, entries));
        // Must stop the test here, as the loop indexes theirs by the size of ours.
        ASSERT_EQ(ours.size(), theirs.size()) << mask;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].type, theirs[i].type) << mask;
            if (ours[i].type == "IDAT") {
                // The deflate's stream of the renderer's rows, as it made it.
                const std::string rows = Inflated(theirs[i].data);
                // Inflating needs a whole zlib stream in this one chunk. Deflating those rows
                // again with the same function makes the bytes comparable even if the codec
                // compresses differently.
                EXPECT_EQ(ours[i].data, ZlibDeflated(rows)) << mask;
            } else {
                EXPECT_EQ(ours[i].data, theirs[i].data) << mask << " " << ours[i].type;
            }
        }
    }
}

TEST(WebPng, TheReaderFindsTheCarpet) {
    const carpet::Pattern pattern = carpet::Pattern::FromMask(0x0BA);
    const std::string png = web_png::EncodePalettePng(
        carpet::ToPaletteImage(Carpet(0x0BA)),
        carpet::recipe::Describe(pattern, 5u, "carpet-web 1"), ZlibDeflated);
    carpet::NamedCarpet carpet;
    std::string err;
    ASSERT_TRUE(carpet::recipe::ReadCarpet(png, carpet::recipe::ReadOptions{}, &carpet, &err))
        << err;
    EXPECT_EQ(carpet.pattern, pattern);
    // An absent tick count would fail here too, since an empty optional never equals a value.
    EXPECT_EQ(carpet.tick_count, 5u);
}

}  // namespace
