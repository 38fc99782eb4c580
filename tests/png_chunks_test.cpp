/*
 * Pins down the byte-level parts of a PNG from the bottom up: the CRC, the four-byte numbers, one
 * framed chunk, then text chunks inserted into a complete file. The first three tests compare with
 * literal values, which lets the last one build its input and its expected output with Chunk.
 */
#include "carpet/png_chunks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using carpet::png_chunks::Chunk;
using carpet::png_chunks::Crc32;
using carpet::png_chunks::InsertText;
using carpet::png_chunks::kSignature;

TEST(PngChunks, CrcIsPngsCrc32) {
    const struct {
        // The length 7 is given because the bytes hold a NUL, where a plain literal would end.
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"IEND", 0xAE426082u},
        {"123456789", 0xCBF43926u},
        {std::string("tEXtk\0v", 7), 0xCB04F390u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32(c.bytes), c.crc) << c.bytes;
    }
}

TEST(PngChunks, NumbersAreFourBytesMostSignificantFirst) {
    const struct {
        std::uint32_t value;
        std::string bytes;
    } cases[] = {
        {0, std::string(4, '\0')},
        {0x0D, std::string("\0\0\0\x0d", 4)},
        {0x12345678u, "\x12\x34\x56\x78"},
        {0xFFFFFFFFu, "\xff\xff\xff\xff"},
    };
    for (const auto& c : cases) {
        // The two bytes in front show that PutU32 appends, and that GetU32 reads from the offset
        // it is given.
        std::string out = "ab";
        carpet::png_chunks::PutU32(out, c.value);
        EXPECT_EQ(out, "ab" + c.bytes) << c.value;
        EXPECT_EQ(carpet::png_chunks::GetU32(out, 2), c.value);
    }
}

TEST(PngChunks, FramesLengthTypeDataAndCrc) {
    EXPECT_EQ(Chunk("IEND", ""), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
    const std::string chunk = Chunk("tEXt", std::string("k\0v", 3));
    EXPECT_EQ(chunk.substr(0, 4), std::string("\0\0\0\3", 4));
    EXPECT_EQ(chunk.substr(4, 7), std::string("tEXtk\0v", 7));
}

TEST(PngChunks, InsertsTextBeforeTheFirstImageData) {
    const std::string signature(kSignature);
    const std::string ihdr = Chunk("IHDR", std::string(13, '\1'));
    const std::string idat = Chunk("IDAT", "xyz");
    const std::string iend = Chunk("IEND", "");
    const std::string png = signature + ihdr + idat + iend;
    std::string out, err;
    ASSERT_TRUE(InsertText(png, {{"k", "v"}}, &out, &err)) << err;
    EXPECT_EQ(out, signature + ihdr + Chunk("tEXt", std::string("k\0v", 3)) + idat + iend);

    std::string lying = png;
    // Offset 8 is the first byte after the signature, the top byte of IHDR's length: 13 becomes
    // 0x7F00000D.
    lying[8] = '\x7f';
    const struct {
        std::string png;
        const char* reason;
    } refused[] = {
        {"GIF89a", "not a PNG file"},
        {lying, "a PNG chunk runs past the end of the file"},
        {signature + ihdr + iend.substr(0, 5), "the PNG file has no image data"},
    };
    for (const auto& c : refused) {
        // Set again for each case, so that a refusal that wrote to the output would show.
        out = "untouched";
        EXPECT_FALSE(InsertText(c.png, {{"k", "v"}}, &out, &err));
        EXPECT_EQ(err, c.reason);
        EXPECT_EQ(out, "untouched");
    }
}

}  // namespace
