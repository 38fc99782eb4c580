/*
 * Feeds PNG files to the recipe reader and checks the carpet it returns, the reason it refuses
 * with, and how many bytes it pulls first. Two tables, one of files that must read and one of
 * files that must not, drive parameterised tests, so a new case there is just a new row. The
 * remaining tests generate their input or build it to an exact size, because they are about
 * limits: a running count of pulled bytes shows where the reader stopped. Most input is assembled
 * from chunk helpers, so each file is broken in one chosen place.
 */
#include "carpet/png_recipe_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recipe_files.hpp"

namespace {

using carpet::recipe::ByteSource;
using carpet::recipe::MemorySource;
using namespace recipe_files;

// Takes its string by value, so the shared constant a caller passes stays intact. The stored CRC
// is not recomputed, which is what makes the changed byte count as damage. The offset must lie
// inside the string, since operator[] does not check it.
std::string WithByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

// Each row gives a test name, the file's bytes and the carpet expected from them; the two rows
// whose recipe text is compressed also set a final flag. Where a row has no tick count text, Named
// gets the pattern alone. The zTXt row passes the length 13 explicitly, 11 letters and two zero
// bytes, because a string built from the bare literal would stop at the first zero.
std::vector<GoodFile> PngGoodFiles() {
    return {
        {"SavedByLinux", ReadFixture("saved-by-linux.png"), Named("100101111", 5678297)},
        {"SavedByWindows", ReadFixture("saved-by-windows.png"), Named("001110001", 4146647)},
        {"PlainText", kRecipePng, Named("101101101", 42)},
        {"TextAfterTheImage",
         Png({kImageData, Text("Carpet Pattern", "111000111"), Text("Other", "x")}),
         Named("111000111")},
        {"TheSamePatternTwice",
         Png({Text("Carpet Pattern", "000010000"), kImageData,
              Text("Carpet Pattern", "000010000")}),
         Named("000010000")},
        {"InternationalText",
         Png({InternationalText("Carpet Pattern", "110011001", false),
              InternationalText("Carpet Tick Count", "9", false), kImageData}),
         Named("110011001", 9)},
        {"CompressedInternationalText",
         Png({InternationalText("Carpet Pattern", "110011001", true), kImageData}),
         Named("110011001"), true},
        {"CompressedText", Png({CompressedText("Carpet Pattern", "011011011"), kImageData}),
         Named("011011011"), true},
        // Other programs' chunks, text among them, are passed over however long.
        {"KeywordOf79Bytes",
         Png({Text(std::string(79, 'k'), "v"), Text("Carpet Pattern", "100000001"), kImageData}),
         Named("100000001")},
        {"ForeignChunks",
         Png({Chunk("pHYs", std::string(9, '\1')), Text("Comment", std::string(200000, 'c')),
              Chunk("zTXt", std::string("Raw profile\0\0", 13) + std::string(70000, 'z')),
              Text("Carpet Pattern", "100000001"), kImageData, kImageData}),
         Named("100000001")},
    };
}

class PngGoodFile : public testing::TestWithParam<GoodFile> {};

TEST_P(PngGoodFile, IsReadInAnyBlocks) {
    ExpectRead(GetParam());
}

// GoogleTest needs each generated name to be unique and made of letters, digits or underscores, so
// row names carry no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Cases, PngGoodFile, testing::ValuesIn(PngGoodFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

// Several rows come in pairs around a limit. A length of 0x7FFFFFFF is the largest PNG allows and
// fails on size, while 0x80000000 is one more and fails as a length. A claim of 1 << 20 is under
// 16 MiB, so with a recipe keyword it meets the recipe limit, and with a foreign one it runs on to
// the end of the file. The 80-byte keyword is one past the 79 accepted among the good files.
std::vector<BadFile> PngBadFiles() {
    // The zero byte that ends a keyword has to be appended by hand, as the literal's own
    // terminator is not copied: 14 letters and the zero make 15 bytes.
    const std::string pattern_key = std::string("Carpet Pattern") + '\0';
    // These alone equal the limit; the header that Png adds takes the file over it.
    std::vector<std::string> many(carpet::recipe::kMaxPngChunks, Chunk("teST", ""));
    // Offset 16 in the header row is the first byte of the width: 8 bytes of signature, 4 of
    // length and 4 of type come before it. The empty image still has 13 header bytes, 4 + 4 + 5,
    // so its zero width is what gets refused and not its length.
    return {
        {"HalfASignature", kSignature.substr(0, 5), "the PNG picture is truncated"},
        {"Truncated", kRecipePng.substr(0, kRecipePng.size() / 2), "the PNG picture is truncated"},
        {"TruncatedInALength", kRecipePng.substr(0, kSignature.size() + kHeader.size() + 2),
         "truncated"},
        {"NoEnd", kRecipePng.substr(0, kRecipePng.size() - kEnd.size()), "truncated"},
        {"DataAfterTheEnd", kRecipePng + "x", "bytes after its IEND chunk"},
        {"ChunkAfterTheEnd", kRecipePng + Text("Carpet Pattern", "000000000"),
         "bytes after its IEND chunk"},
        {"NoHeader", kSignature + Text("Carpet Pattern", "101101101") + kImageData + kEnd,
         "does not start with IHDR"},
        {"SecondHeader", Png({kHeader, Text("Carpet Pattern", "101101101"), kImageData}),
         "a second IHDR"},
        {"ShortHeader", kSignature + Chunk("IHDR", std::string(12, '\1')) + kImageData + kEnd,
         "not 13 bytes"},
        {"EmptyImage",
         kSignature + Chunk("IHDR", U32(0) + U32(485) + std::string("\x02\x03\0\0\0", 5)) +
             Text("Carpet Pattern", "101101101") + kImageData + kEnd,
         "describes no image"},
        {"NoImageData", Png({Text("Carpet Pattern", "101101101")}), "no IDAT"},
        {"EndWithData", kSignature + kHeader + kImageData + Chunk("IEND", "x"),
         "IEND chunk is not empty"},
        {"TypeNotLetters", Png({Chunk("t3Xt", "x"), kImageData}), "length or type"},
        {"BadCrcInImageData", WithByte(kRecipePng, kRecipePng.find("rows"), 'R'), "IDAT's CRC"},
        {"BadCrcInRecipe", WithByte(kRecipePng, kRecipePng.find("101101101"), '0'), "tEXt's CRC"},
        {"BadCrcInHeader", WithByte(kRecipePng, 16, '\7'), "IHDR's CRC"},
        // Lengths that claim far more than the file holds are refused before reading.
        {"HugeTextLength", kSignature + kHeader + Claiming(0x7FFFFFFF, "tEXt", pattern_key),
         "more than the 16 MiB"},
        {"HugeRecipeLength",
         kSignature + kHeader + Claiming(1 << 20, "tEXt", pattern_key + std::string(100, '1')),
         "longer than a recipe holds"},
        {"HugeCompressedLength", kSignature + kHeader + Claiming(0x7FFFFFFF, "zTXt", pattern_key),
         "more than the 16 MiB"},
        {"HugeInternationalLength",
         kSignature + kHeader + Claiming(0x7FFFFFFF, "iTXt", pattern_key), "more than the 16 MiB"},
        {"HugePaletteLength", kSignature + kHeader + Claiming(0x7FFFFFFF, "sPLT", "x"),
         "more than the 16 MiB"},
        {"LengthBeyondPng", kSignature + kHeader + Claiming(0x80000000u, "IDAT", ""),
         "length or type"},
        {"ForeignTextLongerThanTheFile",
         kSignature + kHeader + Claiming(1 << 20, "tEXt", "Comment"), "truncated"},
        {"TooManyChunks", Png(many), "more than 65536 chunks"},
        {"RecipeChunkTooLong",
         Png({Text("Carpet Pattern", std::string(carpet::recipe::kMaxRecipeChunkBytes, '1')),
              kImageData}),
         "longer than a recipe holds"},
        {"RecipeValueTooLong",
         Png({Text("Description", std::string(carpet::recipe::kMaxValueBytes + 1, 'd')),
              kImageData}),
         "longer than a recipe holds"},
        {"TooManyEntries",
         Png(std::vector<std::string>(carpet::recipe::kMaxEntries + 1, Text("Software", "x"))),
         "more than 64 entries"},
        {"TextWithoutKeyword", Png({Chunk("tEXt", "Carpet Pattern 101101101"), kImageData}),
         "without a keyword"},
        {"KeywordLongerThan79Bytes", Png({Text(std::string(80, 'k'), "v"), kImageData}),
         "damaged PNG picture: a tEXt chunk with a keyword longer than 79 bytes"},
        {"KeywordWithoutItsEnd", Png({Chunk("iTXt", std::string(200, 'k')), kImageData}),
         "an iTXt chunk with a keyword longer than 79 bytes"},
        {"DamagedCompressedText",
         Png({Chunk("zTXt", pattern_key + '\0' + "not deflate"), kImageData}),
         "damaged compressed"},
        {"InternationalTextWithoutHeaders", Png({Chunk("iTXt", pattern_key + "\1"), kImageData}),
         "iTXt chunk it cannot read"},
    };
}

class PngBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(PngBadFile, IsRefusedWithAOneLineReason) {
    ExpectRefused(GetParam());
}

TEST_P(PngBadFile, IsRefusedInGermanWithoutAnEnglishWord) {
    ExpectRefusedInGerman(GetParam());
}

// Both tests above run once for each row, so a new row must satisfy the German check too.
INSTANTIATE_TEST_SUITE_P(Cases, PngBadFile, testing::ValuesIn(PngBadFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

// Claimed lengths are judged before the bytes are pulled: an endless source of a chunk
// that claims 2 GiB is refused after its first block.
TEST(PngRecipeReader, RefusesHugeClaimsBeforePullingTheirBytes) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "IDAT", "sCAL"}) {
        // 0x7FFFFFF0 is still a length PNG allows, so the refusal has to come from its size. The
        // keyword and its zero byte make the text chunks look like a recipe's.
        const std::string start =
            kSignature + kHeader + U32(0x7FFFFFF0) + type + "Carpet Pattern" + '\0';
        // Doubles as the position in the stream, so the source continues where the last block
        // ended.
        std::size_t pulled = 0;
        const ByteSource endless = [&](char* buffer, std::size_t size, std::string*) {
            for (std::size_t i = 0; i < size; ++i) {
                buffer[i] = pulled + i < start.size() ? start[pulled + i] : '1';
            }
            // Advanced after the loop, since the index above counts from the block's start.
            pulled += size;
            return static_cast<std::ptrdiff_t>(size);
        };
        const Outcome read = Read(endless);
        EXPECT_FALSE(read.ok) << type;
        // Looser than one block, so the reader's block size may change; pulling the claimed bytes
        // would overshoot it about 2048 times.
        EXPECT_LE(pulled, std::size_t{1} << 20) << type;
    }
}

}  // namespace

namespace {

using carpet::recipe::kMaxWholeBytes;

constexpr std::uint64_t kMiB = 1 << 20;
// What a read may pull besides the bytes it reads whole: the block it stops in.
constexpr std::uint64_t kBlock = 64 << 10;

// Here bytes is the size of the whole chunk, of which 12 go to length, type and CRC: kMiB leaves
// 1048564 bytes of data. It must be at least 12, or the unsigned subtraction wraps.
std::string ChunkOfBytes(std::string_view type, std::uint64_t bytes) {
    return Chunk(type, std::string(static_cast<std::size_t>(bytes - 12), 'i'));
}

// Stops short of any IDAT chunk, so callers choose what follows the recipe.
const std::string kRecipeHead =
    kSignature + kHeader + Text("Carpet Pattern", "101101101") + Text("Carpet Tick Count", "42");

// Larger than the reader reads whole, as the programs write them: the recipe ahead of
// the image data. Made as they are read, never kept.
TEST(PngRecipeReader, ReadsALargePictureUpToItsImageData) {
    const std::string image_data = ChunkOfBytes("IDAT", kMiB);
    // Forty bodies of 1 MiB put the tail well past the 16 MiB bound, so neither the damage nor the
    // late recipe there can be reached.
    const struct {
        const char* name;
        std::string head;
        std::string body;
        std::uint64_t repeats;
        std::string tail;
        const char* reason;  // null when read
    } cases[] = {
        {"EndlessImageData", kRecipeHead, image_data, 0, "", nullptr},
        {"FortyMiB", kRecipeHead, image_data, 40, kEnd, nullptr},
        {"DamagedPastTheBound", kRecipeHead, image_data, 40, "damage", nullptr},
        {"RecipeAfterTheImageData", kSignature + kHeader, image_data, 40,
         Text("Carpet Pattern", "101101101") + kEnd,
         "the picture is larger than 16 MiB and holds no carpet recipe ahead of its image"},
        {"LargeChunksAheadOfTheImageData", kRecipeHead, ChunkOfBytes("prIv", kMiB), 0, "",
         "the PNG picture claims more than the 16 MiB a picture may take"},
    };
    for (const auto& c : cases) {
        std::uint64_t pulled = 0;
        const Outcome read = Read(Repeating(c.head, c.body, c.repeats, c.tail, &pulled));
        if (c.reason == nullptr) {
            // An assertion that ends the whole test, later cases included, because the carpet
            // means nothing after a failed read.
            ASSERT_TRUE(read.ok) << c.name << ": " << read.err;
            EXPECT_EQ(read.carpet, Named("101101101", 42)) << c.name;
        } else {
            EXPECT_FALSE(read.ok) << c.name;
            EXPECT_EQ(read.err, c.reason) << c.name;
        }
        // Holds for refused pictures as well as for those read.
        EXPECT_LE(pulled, kMaxWholeBytes + kBlock) << c.name;
    }
}

// A PNG of exactly size bytes, with its IEND chunk's CRC wrong.
std::string DamagedPngOfSize(std::uint64_t size) {
    std::string png = kRecipeHead;
    // Stopping at kMiB + 12 keeps at least 13 bytes for the last chunk. With kMiB + 5 bytes left,
    // for example, another full chunk would leave 5, too few for a chunk's own 12. The size asked
    // for must exceed the head and the end by at least 12.
    while (size - png.size() - kEnd.size() > kMiB + 12) {
        png += ChunkOfBytes("IDAT", kMiB);
    }
    png += ChunkOfBytes("IDAT", size - png.size() - kEnd.size());
    png += kEnd;
    // The last byte belongs to IEND's CRC, so flipping one bit damages the file without changing
    // its size.
    png.back() ^= 1;
    return png;
}

TEST(PngRecipeReader, ChecksAPictureWholeUpToTheBoundAndNoFurther) {
    const std::string at_bound = DamagedPngOfSize(kMaxWholeBytes);
    // The test turns on a single byte, so the built size is confirmed before anything is read.
    ASSERT_EQ(at_bound.size(), kMaxWholeBytes);
    const Outcome whole = Read(MemorySource(at_bound));
    EXPECT_FALSE(whole.ok);
    EXPECT_EQ(whole.err, "damaged PNG picture: chunk IEND's CRC does not match its bytes");
    // A byte more, and the chunk that ends past the bound is no longer read.
    const Outcome in_part = Read(MemorySource(DamagedPngOfSize(kMaxWholeBytes + 1)));
    // The same damage goes unreported here, and the recipe is found because it stands ahead of the
    // image data.
    ASSERT_TRUE(in_part.ok) << in_part.err;
    EXPECT_EQ(in_part.carpet, Named("101101101", 42));
}

}  // namespace
