#include "carpet/recipe_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "carpet/png_chunks.hpp"
#include "carpet/svg_picture.hpp"

namespace {

using carpet::NamedCarpet;
using carpet::Pattern;
using carpet::png_chunks::Chunk;
using carpet::recipe::ByteSource;
using carpet::recipe::MemorySource;
using carpet::recipe::ReadCarpet;
using carpet::recipe::ReadOptions;

std::string U32(std::uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFFu);
    }
    return out;
}

const std::string kSignature(carpet::png_chunks::kSignature);
const std::string kHeader = Chunk("IHDR", U32(560) + U32(485) + std::string("\x02\x03\0\0\0", 5));
// Image rows are never decoded: any bytes do.
const std::string kImageData = Chunk("IDAT", "rows the reader passes over");
const std::string kEnd = Chunk("IEND", "");

std::string Text(std::string_view key, std::string_view value) {
    return Chunk("tEXt", std::string(key) + '\0' + std::string(value));
}

// An iTXt chunk, its value compressed by FakeInflate's rule when compressed.
std::string InternationalText(std::string_view key, std::string_view value, bool compressed) {
    std::string data(key);
    data += '\0';
    data += compressed ? '\1' : '\0';
    data += '\0';
    data += std::string("en\0", 3) + std::string("Muster\0", 7);
    data += compressed ? "Z:" + std::string(value) : std::string(value);
    return Chunk("iTXt", data);
}

std::string CompressedText(std::string_view key, std::string_view value) {
    return Chunk("zTXt", std::string(key) + '\0' + '\0' + "Z:" + std::string(value));
}

// A PNG of the chunks between the header and the end.
std::string Png(const std::vector<std::string>& chunks) {
    std::string png = kSignature + kHeader;
    for (const std::string& chunk : chunks) {
        png += chunk;
    }
    return png + kEnd;
}

const std::string kRecipePng =
    Png({Text("Carpet Pattern", "101101101"), Text("Carpet Tick Count", "42"), kImageData});

// Stands in for zlib: "compressed" text is the text after "Z:".
bool FakeInflate(std::string_view compressed, std::size_t limit, std::string* out,
                 std::string* err) {
    if (!compressed.starts_with("Z:")) {
        *err = "damaged compressed text";
        return false;
    }
    if (compressed.size() - 2 > limit) {
        *err = "compressed text longer than a recipe holds";
        return false;
    }
    *out = compressed.substr(2);
    return true;
}

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(CARPET_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Svg(std::string_view inside_svg) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
           "xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\">" +
           std::string(inside_svg) + "</svg>\n";
}

std::string Entry(std::string_view key, std::string_view value) {
    return "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"" + std::string(key) +
           "\" value=\"" + std::string(value) + "\"/>";
}

std::string Metadata(std::string_view entries) {
    return "<metadata>" + std::string(entries) + "</metadata>";
}

struct Outcome {
    bool ok = false;
    NamedCarpet carpet;
    std::string err;
};

Outcome Read(const ByteSource& source, const ReadOptions& options = {}) {
    Outcome outcome;
    outcome.ok = ReadCarpet(source, options, &outcome.carpet, &outcome.err);
    return outcome;
}

NamedCarpet Named(const char* bits, std::optional<std::uint32_t> tick = std::nullopt) {
    return {*Pattern::FromBits(bits), tick};
}

struct GoodFile {
    const char* name;
    std::string bytes;
    NamedCarpet carpet;
    bool needs_inflate = false;
};

void PrintTo(const GoodFile& c, std::ostream* out) {
    *out << c.name;
}

const carpet::recipe::Entries kWritten =
    carpet::recipe::Describe(*Pattern::FromBits("010111010"), 7, "carpet-render 1.0.0");

std::vector<GoodFile> GoodFiles() {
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
        {"ForeignChunks",
         Png({Chunk("pHYs", std::string(9, '\1')), Text("Comment", std::string(200000, 'c')),
              Chunk("zTXt", std::string("Raw profile\0\0", 13) + std::string(70000, 'z')),
              Text("Carpet Pattern", "100000001"), kImageData, kImageData}),
         Named("100000001")},
        {"SvgAsTheRendererWritesIt",
         carpet::svg::Picture(*Pattern::FromBits("010111010"), kWritten), Named("010111010", 7)},
        {"SvgWithEscapesAndReferences",
         Svg(Metadata(Entry("Carpet&#32;Pattern", "&#x31;01&#48;1110&#x31;") +
                      Entry("Carpet Pattern", "10101&#x31;101"))),
         Named("101011101")},
        {"SvgEntryInTheDefaultNamespace",
         "\xEF\xBB\xBF<!-- made by hand --><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"x.dtd\"><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:metadata><rdf "
         "a='>'><entry xmlns='urn:carpet:recipe' key='Carpet Pattern'\nvalue = '001001001'/>"
         "</rdf></svg:metadata></svg:svg>",
         Named("001001001")},
        {"SvgPrefixDeclaredOnTheRoot",
         "<svg xmlns:c=\"urn:carpet:recipe\"><g><metadata><c:entry key=\"Carpet Pattern\" "
         "value=\"010010010\"/></metadata></g></svg>",
         Named("010010010")},
        {"SvgEntryAmongCommentsAndCData",
         Svg("<!-- " + Entry("Carpet Pattern", "111111111") + " --><![CDATA[" +
             Entry("Carpet Pattern", "111111111") + "]]>" +
             Metadata(Entry("Carpet Pattern", "000000001"))),
         Named("000000001")},
    };
}

class ReadsGoodFile : public testing::TestWithParam<GoodFile> {};

// Every block size, down to a byte at a time, as a pipe may hand them out.
TEST_P(ReadsGoodFile, InAnyBlocks) {
    const GoodFile& c = GetParam();
    ASSERT_FALSE(c.bytes.empty()) << "fixture missing";
    const ReadOptions options{c.needs_inflate ? FakeInflate : nullptr};
    for (const std::size_t block : {0, 1, 7, 4096}) {
        const Outcome read = Read(MemorySource(c.bytes, block), options);
        ASSERT_TRUE(read.ok) << "blocks of " << block << ": " << read.err;
        EXPECT_EQ(read.carpet, c.carpet) << "blocks of " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadsGoodFile, testing::ValuesIn(GoodFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RecipeReader, EntriesAreTheRecipesKeysInFileOrder) {
    carpet::recipe::Entries entries;
    std::string err;
    const std::string svg = carpet::svg::Picture(*Pattern::FromBits("010111010"), kWritten);
    ASSERT_TRUE(carpet::recipe::ReadEntries(MemorySource(svg), {}, &entries, &err)) << err;
    EXPECT_EQ(entries, kWritten);
    const std::string escaped = Svg(Metadata(Entry("Software", "a&amp;b&lt;&gt;&quot;&apos;\tc")));
    ASSERT_TRUE(carpet::recipe::ReadEntries(MemorySource(escaped), {}, &entries, &err)) << err;
    EXPECT_EQ(entries, (carpet::recipe::Entries{{"Software", "a&b<>\"' c"}}));
    const std::string png = Png({Text("Title", "x"), Text("Software", "carpet 1.0.0"),
                                 Text("Carpet Pattern", "101101101"), kImageData});
    ASSERT_TRUE(carpet::recipe::ReadEntries(MemorySource(png), {}, &entries, &err)) << err;
    EXPECT_EQ(entries, (carpet::recipe::Entries{{"Software", "carpet 1.0.0"},
                                                {"Carpet Pattern", "101101101"}}));
}

struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason;
    bool with_inflate = true;
};

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

std::string WithByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

// A chunk that claims length bytes and holds only a few.
std::string Claiming(std::uint32_t length, std::string_view type, std::string_view data) {
    return U32(length) + std::string(type) + std::string(data) + U32(0);
}

std::string Nested(std::size_t depth) {
    std::string svg = "<svg>";
    for (std::size_t i = 0; i < depth; ++i) {
        svg += "<g>";
    }
    return svg;
}

std::vector<BadFile> BadFiles() {
    const std::string pattern_key = std::string("Carpet Pattern") + '\0';
    std::vector<std::string> many(carpet::recipe::kMaxPngChunks, Chunk("teST", ""));
    return {
        {"Empty", "", "neither a PNG nor an SVG picture"},
        {"PlainTextWithTheMarker", "notes: " + Metadata(Entry("Carpet Pattern", "101101101")),
         "neither a PNG nor an SVG"},
        {"HtmlWithTheMarker", "<html>" + Metadata(Entry("Carpet Pattern", "101101101")) + "</html>",
         "neither a PNG nor an SVG"},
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
        {"DamagedCompressedText",
         Png({Chunk("zTXt", pattern_key + '\0' + "not deflate"), kImageData}),
         "damaged compressed"},
        {"CompressedTextWithoutInflate",
         Png({CompressedText("Carpet Pattern", "101101101"), kImageData}),
         "compressed, which this program does not read", false},
        {"InternationalTextWithoutHeaders", Png({Chunk("iTXt", pattern_key + "\1"), kImageData}),
         "iTXt chunk it cannot read"},
        {"TwoPatternsInPng",
         Png({Text("Carpet Pattern", "101101101"), kImageData,
              Text("Carpet Pattern", "010010010")}),
         "two different patterns"},
        {"TwoPatternsInSvg",
         Svg(Metadata(Entry("Carpet Pattern", "101101101") + Entry("Carpet Pattern", "101101100"))),
         "two different patterns"},
        {"TwoTickCounts",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Tick Count", "1"),
              Text("Carpet Tick Count", "2"), kImageData}),
         "two different tick counts"},
        {"BadTickCount",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Tick Count", "4294967296"),
              kImageData}),
         "tick count is not a number"},
        {"EightFlags", Svg(Metadata(Entry("Carpet Pattern", "10110110"))), "not nine 0/1 flags"},
        {"PngWithoutRecipe", Png({Text("Software", "carpet 1.0.0"), kImageData}),
         "holds no carpet recipe"},
        {"SvgWithoutRecipe", Svg(""), "holds no carpet recipe"},
        {"SvgRecipeInAComment", Svg("<!-- " + Entry("Carpet Pattern", "101101101") + " -->"),
         "holds no carpet recipe"},
        {"SvgRecipeInCData",
         Svg(Metadata("<![CDATA[" + Entry("Carpet Pattern", "101101101") + "]]>")),
         "holds no carpet recipe"},
        {"SvgRecipeInText", Svg(Metadata("key=\"Carpet Pattern\" value=\"101101101\"")),
         "holds no carpet recipe"},
        {"SvgRecipeOutsideMetadata", Svg(Entry("Carpet Pattern", "101101101")),
         "holds no carpet recipe"},
        {"SvgRecipeInAnotherNamespace",
         Svg(Metadata(
             "<x:entry xmlns:x=\"urn:other\" key=\"Carpet Pattern\" value=\"101101101\"/>")),
         "holds no carpet recipe"},
        {"SvgPrefixRebound",
         "<svg xmlns:c=\"urn:carpet:recipe\"><metadata><g xmlns:c=\"urn:other\"><c:entry "
         "key=\"Carpet Pattern\" value=\"101101101\"/></g></metadata></svg>",
         "holds no carpet recipe"},
        {"SvgPrefixOutOfScope",
         "<svg><g xmlns:c=\"urn:carpet:recipe\"></g><metadata><c:entry key=\"Carpet Pattern\" "
         "value=\"101101101\"/></metadata></svg>",
         "holds no carpet recipe"},
        {"SvgTruncated",
         [] {
             const std::string svg = Svg(Metadata(Entry("Carpet Pattern", "101101101")));
             return svg.substr(0, svg.size() - 3);
         }(),
         "the SVG picture is truncated"},
        {"SvgTruncatedInATag", "<svg><metadata><carpet:entry key=\"Carpet Pattern\" value=\"1",
         "the SVG picture is truncated"},
        {"SvgEntity", Svg(Metadata(Entry("Carpet Pattern", "&one;01101101"))),
         "an entity it does not expand"},
        {"SvgCharacterReferenceOutOfRange", Svg(Metadata(Entry("Carpet Pattern", "&#x110000;"))),
         "an entity it does not expand"},
        {"SvgDeclaredEntities",
         "<!DOCTYPE svg [<!ENTITY a \"101101101\">]><svg>" +
             Metadata(Entry("Carpet Pattern", "&a;")) + "</svg>",
         "declarations of its own"},
        {"SvgMismatchedEndTag", "<svg><metadata></g></svg>", "closes no open element"},
        {"SvgTextAfterTheRoot", Svg(Metadata(Entry("Carpet Pattern", "101101101"))) + "x",
         "text after the svg element"},
        {"SvgSecondRoot", Svg("") + "<svg></svg>", "a second root element"},
        {"SvgAttributeWithoutQuotes", "<svg><metadata><carpet:entry key=Carpet/></metadata></svg>",
         "without quotes"},
        {"SvgEntryWithoutValue",
         Svg(Metadata("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Pattern\"/>")),
         "without its key or value"},
        {"SvgTagTooLong", "<svg a=\"" + std::string(carpet::recipe::kMaxSvgTagBytes, 'a') + "\"/>",
         "a tag longer than"},
        {"SvgNestedTooDeeply", Nested(carpet::recipe::kMaxSvgDepth), "nested too deeply"},
    };
}

class RefusesBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(RefusesBadFile, WithAOneLineReason) {
    const BadFile& c = GetParam();
    const ReadOptions options{c.with_inflate ? FakeInflate : nullptr};
    for (const std::size_t block : {0, 5}) {
        const Outcome read = Read(MemorySource(c.bytes, block), options);
        ASSERT_FALSE(read.ok) << "blocks of " << block << ": read " << read.carpet.pattern.ToBits();
        EXPECT_NE(read.err.find(c.reason), std::string::npos) << read.err;
        EXPECT_EQ(read.err.find('\n'), std::string::npos) << read.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusesBadFile, testing::ValuesIn(BadFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

// Claimed lengths are judged before the bytes are pulled: an endless source of a chunk
// that claims 2 GiB is refused after its first block.
TEST(RecipeReader, RefusesHugeClaimsBeforePullingTheirBytes) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "IDAT", "sCAL"}) {
        const std::string start =
            kSignature + kHeader + U32(0x7FFFFFF0) + type + "Carpet Pattern" + '\0';
        std::size_t pulled = 0;
        const ByteSource endless = [&](char* buffer, std::size_t size, std::string*) {
            for (std::size_t i = 0; i < size; ++i) {
                buffer[i] = pulled + i < start.size() ? start[pulled + i] : '1';
            }
            pulled += size;
            return static_cast<std::ptrdiff_t>(size);
        };
        const Outcome read = Read(endless);
        EXPECT_FALSE(read.ok) << type;
        EXPECT_LE(pulled, std::size_t{1} << 20) << type;
    }
}

TEST(RecipeReader, PullsFrontToBackAndStopsAtTheEnd) {
    for (const std::string& bytes :
         {kRecipePng, Svg(Metadata(Entry("Carpet Pattern", "101101101")))}) {
        std::size_t at = 0;
        int calls_after_end = 0;
        const ByteSource pipe = [&](char* buffer, std::size_t size, std::string*) {
            if (at == bytes.size()) {
                ++calls_after_end;
            }
            const std::size_t step = std::min<std::size_t>({size, bytes.size() - at, 3});
            bytes.copy(buffer, step, at);
            at += step;
            return static_cast<std::ptrdiff_t>(step);
        };
        const Outcome read = Read(pipe);
        ASSERT_TRUE(read.ok) << read.err;
        EXPECT_EQ(read.carpet,
                  Named("101101101",
                        bytes == kRecipePng ? std::optional<std::uint32_t>(42) : std::nullopt));
        EXPECT_EQ(at, bytes.size()) << "read to the end";
        EXPECT_EQ(calls_after_end, 1) << "asked once past the end";
    }
}

TEST(RecipeReader, SaysWhyTheSourceFailed) {
    for (const std::size_t fail_after : {0, 10, 40}) {
        std::size_t at = 0;
        const ByteSource failing = [&](char* buffer, std::size_t size, std::string* err) {
            if (at >= fail_after) {
                *err = "Input/output\nerror";
                return std::ptrdiff_t{-1};
            }
            const std::size_t step = std::min(size, fail_after - at);
            kRecipePng.copy(buffer, step, at);
            at += step;
            return static_cast<std::ptrdiff_t>(step);
        };
        const Outcome read = Read(failing);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.err, "Input/output error") << fail_after << ", in one line";
    }
}

}  // namespace

namespace {

// What the windows paste: the picture's recipe first, else the text; the reason is the
// text's where there is text.
TEST(RecipeReader, PastedCarpetFromThePictureElseTheText) {
    const std::string no_recipe = Png({kImageData});
    std::string no_recipe_reason;
    NamedCarpet ignored;
    ASSERT_FALSE(ReadCarpet(no_recipe, {}, &ignored, &no_recipe_reason));
    const struct {
        std::string picture;
        std::string text;
        const char* bits;  // null when refused
        const char* reason;
    } cases[] = {
        {kRecipePng, "", "101101101", nullptr},
        {kRecipePng, "010111010", "101101101", nullptr},
        {no_recipe, "010111010", "010111010", nullptr},
        {"", "#pattern=111000111&tick=5", "111000111", nullptr},
        {"", "", nullptr, "the clipboard holds no carpet"},
        {no_recipe, "", nullptr, no_recipe_reason.c_str()},
        {no_recipe, "hello", nullptr, "the text is neither nine 0/1 flags nor a link to a carpet"},
    };
    for (const auto& c : cases) {
        NamedCarpet carpet;
        std::string err;
        const bool read = carpet::recipe::ReadPastedCarpet(c.picture, c.text, {}, &carpet, &err);
        if (c.bits != nullptr) {
            ASSERT_TRUE(read) << c.text << ": " << err;
            EXPECT_EQ(carpet.pattern.ToBits(), c.bits) << c.text;
        } else {
            EXPECT_FALSE(read) << c.text;
            EXPECT_EQ(err, c.reason) << c.text;
        }
    }
}

}  // namespace
