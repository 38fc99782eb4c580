/*
 * Feeds small pictures built in memory to the recipe reader and checks either the carpet it
 * returns or the one-line reason for its refusal. The helpers from recipe_files assemble PNG
 * chunks and SVG metadata, and other tests write their input with the library's own Describe,
 * Header and Footer, so that writer and reader are held to each other. The same recipes then
 * arrive by harder routes: a source giving a few bytes a call, one that fails midway, a
 * clipboard's picture and text, and the two ends of a large file. Refused files sit in one table
 * that runs as a parameterised suite.
 */
#include "carpet/recipe_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/svg_picture.hpp"
#include "recipe_files.hpp"

namespace {

using carpet::NamedCarpet;
using carpet::Pattern;
using carpet::recipe::ByteSource;
using carpet::recipe::MemorySource;
using carpet::recipe::ReadCarpet;
using namespace recipe_files;

// The recipe as the library itself describes it, both embedded in a picture and expected back from
// it. The dereference relies on the literal being nine 0/1 flags.
const carpet::recipe::Entries kWritten =
    carpet::recipe::Describe(*Pattern::FromBits("010111010"), 7, "carpet-render 1.0.0");

TEST(RecipeReader, EntriesAreTheRecipesKeysInFileOrder) {
    carpet::recipe::Entries entries;
    std::string err;
    // The comparison is of whole lists, so a lost, added or reordered entry fails it as surely as
    // a changed value.
    const std::string svg = carpet::svg::Picture(*Pattern::FromBits("010111010"), kWritten);
    ASSERT_TRUE(carpet::recipe::ReadEntries(MemorySource(svg), {}, &entries, &err)) << err;
    EXPECT_EQ(entries, kWritten);
    // The five named XML entities come back as their characters, and the raw tab before the c as a
    // single space.
    const std::string escaped = Svg(Metadata(Entry("Software", "a&amp;b&lt;&gt;&quot;&apos;\tc")));
    ASSERT_TRUE(carpet::recipe::ReadEntries(MemorySource(escaped), {}, &entries, &err)) << err;
    EXPECT_EQ(entries, (carpet::recipe::Entries{{"Software", "a&b<>\"' c"}}));
    // Title is a valid text chunk but not one of the recipe's keys, so it is dropped while
    // Software and the pattern stay. The result also shows that a read replaces what the list held
    // from the read before.
    const std::string png = Png({Text("Title", "x"), Text("Software", "carpet 1.0.0"),
                                 Text("Carpet Pattern", "101101101"), kImageData});
    ASSERT_TRUE(carpet::recipe::ReadEntries(MemorySource(png), {}, &entries, &err)) << err;
    EXPECT_EQ(entries, (carpet::recipe::Entries{{"Software", "carpet 1.0.0"},
                                                {"Carpet Pattern", "101101101"}}));
}

// Each row is a test name, the file's bytes and the reason expected. Several sit just past a
// limit: 4294967296 is 2^32, one more than 32 bits hold; 65537 is one more than the largest size;
// 10110110 has eight flags. A repeated key is refused when its values differ, even with image data
// between the two, so a small PNG must be read beyond its image. #abcdef and #ABCDEF are one
// colour, hence not a pair.
std::vector<BadFile> RecipeBadFiles() {
    return {
        {"Empty", "", "neither a PNG nor an SVG picture"},
        // The programs' PDFs carry the recipe as keywords, yet they are for printing.
        {"Pdf",
         "%PDF-1.7\n%\xb5\xed\xae\xfb\n1 0 obj\n<< /Keywords (Carpet Pattern: 101101101) >>\n"
         "endobj\n%%EOF\n",
         "a PDF is for printing and is not drawn again; open the carpet's PNG or SVG picture "
         "instead"},
        {"PdfHeaderAlone", "%PDF-", "a PDF is for printing"},
        {"NotQuiteAPdf", "%PDF", "neither a PNG nor an SVG picture"},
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
        {"TwoSizes",
         Svg(Metadata(Entry("Carpet Pattern", "101101101") + Entry("Carpet Size", "300") +
                      Entry("Carpet Size", "301"))),
         "two different sizes"},
        {"SizeTooLarge",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Size", "65537"), kImageData}),
         "size is not a number of pixels from 3 to 65536"},
        {"DepthZero",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Depth", "0"), kImageData}),
         "depth is not a number of levels from 1 to 64"},
        {"TwoDepths",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Depth", "3"),
              Text("Carpet Depth", "4"), kImageData}),
         "two different depths"},
        {"TwoColours",
         Svg(Metadata(Entry("Carpet Pattern", "101101101") +
                      Entry("Carpet Colours", "#102030,#ffffff") +
                      Entry("Carpet Colours", "#102031,#ffffff"))),
         "two different pairs of colours"},
        {"ColoursWithoutHash",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Colours", "102030,ffffff"),
              kImageData}),
         "colours are not two different colours written as #rrggbb,#rrggbb"},
        {"OneColour",
         Png({Text("Carpet Pattern", "101101101"), Text("Carpet Colours", "#102030"), kImageData}),
         "colours are not two different colours"},
        {"SameColourTwice",
         Svg(Metadata(Entry("Carpet Pattern", "101101101") +
                      Entry("Carpet Colours", "#abcdef,#ABCDEF"))),
         "colours are not two different colours"},
        {"CompressedTextWithoutInflate",
         Png({CompressedText("Carpet Pattern", "101101101"), kImageData}),
         "compressed, which this program does not read", false},
    };
}

// Empty because the rows hold all the state; it only gives the parameterised cases a suite name of
// their own, apart from the plain RecipeReader tests.
class RecipeBadFile : public testing::TestWithParam<BadFile> {};

// A poster's recipe, as the renderer writes it, names its size and depth; the window's
// names neither.
TEST(RecipeReader, APostersSizeAndDepthAreRead) {
    // The 12 is the tick count; size and depth are left unset here and filled in below, which is
    // what makes this carpet a poster's.
    NamedCarpet poster{*Pattern::FromBits("111101111"), 12};
    poster.size = 4096;
    poster.depth = 7;
    std::string err;
    // The second carpet sets neither size nor depth, so equality also proves that the reader
    // leaves both unset when the recipe does not name them.
    for (const NamedCarpet& written : {poster, NamedCarpet{*Pattern::FromBits("010111010"), 7}}) {
        const auto entries = carpet::recipe::Describe(written, "carpet-render 1.0.0");
        NamedCarpet read;
        // A header and footer with no squares between them are enough, since the recipe is in the
        // header's entries.
        const std::string svg =
            carpet::svg::Header(10, 10, carpet::kButtonFace, entries) + carpet::svg::Footer({});
        ASSERT_TRUE(ReadCarpet(svg, {}, &read, &err)) << err;
        EXPECT_EQ(read, written);
        // The text chunks are joined into one string, which then stands as a single element ahead
        // of the image data in the list given to Png.
        std::string png_entries;
        for (const auto& [key, value] : entries) {
            png_entries += Text(key, value);
        }
        ASSERT_TRUE(ReadCarpet(Png({png_entries, kImageData}), {}, &read, &err)) << err;
        EXPECT_EQ(read, written);
    }
}

// Colours other than black on white are recorded and read back, from either type, and
// the same colours written in other cases are one value; black on white is recorded by
// none, and read as none where a recipe names it all the same.
TEST(RecipeReader, TheColoursAreRead) {
    NamedCarpet coloured{*Pattern::FromBits("111101111"), 12};
    coloured.colours = carpet::Colours{0x1A2B3C, 0xF0E0D0};
    const auto entries = carpet::recipe::Describe(coloured, "carpet-render 1.0.0");
    // Written in lower case with six digits each, in the order the two colours are held: 0x1A2B3C
    // first, then 0xF0E0D0.
    EXPECT_EQ(carpet::recipe::ValueOf(entries, "Carpet Colours"), "#1a2b3c,#f0e0d0");
    NamedCarpet black_on_white{*Pattern::FromBits("111101111"), 12};
    // The optional is set here, but to the default pair. Describe must still write no entry, so a
    // set default and an unset value give the same recipe.
    black_on_white.colours = carpet::Colours{};
    EXPECT_EQ(
        carpet::recipe::ValueOf(carpet::recipe::Describe(black_on_white, "x"), "Carpet Colours"),
        std::nullopt);
    // The "cased twice" row names the colours in capitals before the image and in small letters
    // after it. They must be compared as numbers, for a comparison of text would refuse the file
    // as holding two different pairs. The last row names black on white outright and still expects
    // an unset value.
    const struct {
        std::string name;
        std::string bytes;
        std::optional<carpet::Colours> colours;
    } cases[] = {
        {"svg", carpet::svg::Header(10, 10, carpet::kButtonFace, entries) + carpet::svg::Footer({}),
         coloured.colours},
        {"png written",
         Png({Text("Carpet Pattern", "111101111"), Text("Carpet Tick Count", "12"),
              Text("Carpet Colours", "#1a2b3c,#f0e0d0"), kImageData}),
         coloured.colours},
        {"cased twice",
         Png({Text("Carpet Pattern", "111101111"), Text("Carpet Tick Count", "12"),
              Text("Carpet Colours", "#1A2B3C,#F0E0D0"), kImageData,
              Text("Carpet Colours", "#1a2b3c,#f0e0d0")}),
         coloured.colours},
        {"black on white",
         Svg(Metadata(Entry("Carpet Pattern", "111101111") + Entry("Carpet Tick Count", "12") +
                      Entry("Carpet Colours", "#000000,#FFFFFF"))),
         std::nullopt},
    };
    for (const auto& c : cases) {
        NamedCarpet read;
        std::string err;
        ASSERT_TRUE(ReadCarpet(c.bytes, {}, &read, &err)) << c.name << ": " << err;
        EXPECT_EQ(read.colours, c.colours) << c.name;
        EXPECT_EQ(read.pattern, coloured.pattern) << c.name;
    }
}

TEST_P(RecipeBadFile, IsRefusedWithAOneLineReason) {
    ExpectRefused(GetParam());
}

// The row's name becomes part of the test's name, so it must be unique in the table and made only
// of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, RecipeBadFile, testing::ValuesIn(RecipeBadFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

// The reader may not rely on full buffers, nor stop once it has found the recipe: it must take the
// source to its end.
TEST(RecipeReader, PullsFrontToBackAndStopsAtTheEnd) {
    for (const std::string& bytes :
         {kRecipePng, Svg(Metadata(Entry("Carpet Pattern", "101101101")))}) {
        std::size_t at = 0;
        int calls_after_end = 0;
        const ByteSource pipe = [&](char* buffer, std::size_t size, std::string*) {
            // Once all bytes are given, the step below is 0, which is how a source reports its
            // end. Counting these calls shows whether the reader asks again after being told.
            if (at == bytes.size()) {
                ++calls_after_end;
            }
            // At most three bytes a call, so keys, values and chunk headers are split across
            // calls. With 8 bytes of room and 2 left the step is 2.
            const std::size_t step = std::min<std::size_t>({size, bytes.size() - at, 3});
            bytes.copy(buffer, step, at);
            at += step;
            return static_cast<std::ptrdiff_t>(step);
        };
        const Outcome read = Read(pipe);
        ASSERT_TRUE(read.ok) << read.err;
        // Of the two files only the PNG records a tick count, 42; the SVG's must come back unset
        // rather than as 0.
        EXPECT_EQ(read.carpet,
                  Named("101101101",
                        bytes == kRecipePng ? std::optional<std::uint32_t>(42) : std::nullopt));
        EXPECT_EQ(at, bytes.size()) << "read to the end";
        EXPECT_EQ(calls_after_end, 1) << "asked once past the end";
    }
}

TEST(RecipeReader, SaysWhyTheSourceFailed) {
    // Failing at 0 means that no byte ever arrives; 10 is just past the eight-byte PNG signature;
    // 40 is further into the file. The source's own reason must win over any complaint about a
    // file cut short.
    for (const std::size_t fail_after : {0, 10, 40}) {
        std::size_t at = 0;
        const ByteSource failing = [&](char* buffer, std::size_t size, std::string* err) {
            // Tested before the subtraction below, which would wrap round if the position were
            // past the failing point.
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
        // The source's reason has a newline in it, which must come back as a space so that the
        // message stays on one line.
        EXPECT_EQ(read.err, "Input/output error") << fail_after << ", in one line";
    }
}

}  // namespace

namespace {

// What the windows paste: the picture's recipe first, else the text; the reason is the
// text's where there is text.
TEST(RecipeReader, PastedCarpetFromThePictureElseTheText) {
    // The reason for a picture without a recipe is taken from the reader itself, so the table
    // below need not repeat its wording. The table keeps a pointer into this string, which must
    // therefore outlive it unchanged.
    const std::string no_recipe = Png({kImageData});
    std::string no_recipe_reason;
    NamedCarpet ignored;
    ASSERT_FALSE(ReadCarpet(no_recipe, {}, &ignored, &no_recipe_reason));
    // A picture's recipe wins even when the text names another pattern, and a picture without one
    // gives way to the text. When both fail, "hello" is blamed rather than the picture; only with
    // empty text is the picture's reason given, and with neither the clipboard's.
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

// A file known by its first and last bytes, as a page reads slices of a file: a large
// SVG's recipe at either end, a large PNG's ahead of its image; a file shorter than the
// head is the head alone.
TEST(RecipeReader, ReadsAFileFromItsEnds) {
    using carpet::recipe::kMaxHeadBytes;
    using carpet::recipe::kMaxTailBytes;
    const carpet::recipe::Entries recipe{{"Carpet Pattern", "101101101"}};
    std::string squares;
    // The filler alone is at least as long as the head, so whatever follows it in a file lies
    // outside the head, and a recipe in the footer can be found only through the tail.
    while (squares.size() < kMaxHeadBytes) {
        carpet::svg::AppendRectangle(squares, 1, 2, 100, 200);
    }
    const std::string header = carpet::svg::Header(560, 485, 0xF0F0F0);
    // The small files are given a wrong or empty tail to show that it is ignored when the head is
    // the whole file. LargeSvgWithoutItsEnd gets a tail without the recipe, so the read must fail.
    // LargePng has a second, different pattern after its image; beyond the head it is not
    // consulted, where a small PNG would be refused for it.
    const struct {
        const char* name;
        std::string file;
        const char* tail;  // the tail given, where it is not the file's
        const char* reason;
    } cases[] = {
        {"SmallPng", kRecipePng, "not the end", nullptr},
        {"SmallSvgWithItsRecipeAtTheEnd", header + carpet::svg::Footer(recipe), "", nullptr},
        {"LargeSvgWithItsRecipeAtTheFront",
         carpet::svg::Header(560, 485, 0xF0F0F0, recipe) + squares + carpet::svg::Footer({}),
         nullptr, nullptr},
        {"LargeSvgWithItsRecipeAtTheEnd", header + squares + carpet::svg::Footer(recipe), nullptr,
         nullptr},
        {"LargeSvgWithoutItsEnd", header + squares + carpet::svg::Footer(recipe), "</svg>",
         "its recipe does not come within the first 16 MiB"},
        {"LargePng",
         Png({Text("Carpet Pattern", "101101101"), Chunk("IDAT", squares),
              Text("Carpet Pattern", "010010010")}),
         nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::string_view file = c.file;
        const std::string_view head = file.substr(0, kMaxHeadBytes);
        // The smaller of the two lengths is subtracted, so a file shorter than the tail limit
        // gives the whole file instead of an offset that wraps round.
        const std::string_view tail =
            c.tail != nullptr ? c.tail
                              : file.substr(file.size() - std::min(file.size(), kMaxTailBytes));
        NamedCarpet carpet;
        std::string err;
        const bool read = carpet::recipe::ReadCarpetFromEnds(head, tail, {}, &carpet, &err);
        // Only where the tail is the file's own: with a substituted tail the two readers would be
        // given different bytes and need not agree.
        if (c.tail == nullptr) {
            // Bytes in memory are read as their file is.
            NamedCarpet in_memory;
            std::string memory_err;
            EXPECT_EQ(carpet::recipe::ReadCarpet(file, {}, &in_memory, &memory_err), read)
                << c.name;
            EXPECT_EQ(in_memory, carpet) << c.name;
        }
        if (c.reason == nullptr) {
            ASSERT_TRUE(read) << c.name << ": " << err;
            EXPECT_EQ(carpet.pattern.ToBits(), "101101101") << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
            EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        }
    }
}

// A file's last bytes, read a few at a time at their offsets.
TEST(RecipeReader, AFilesTailIsItsLastBytes) {
    const std::string file = "0123456789";
    // Stands in for a file read at an offset: at most three bytes a call, an error at offset 1,
    // and no bytes at offset 10, the end. substr allows an offset equal to the length but throws
    // beyond it.
    const auto read_at = [&file](std::uint64_t offset, char* buffer, std::size_t size,
                                 std::string* err) -> std::ptrdiff_t {
        if (offset == 1) {
            *err = "Input/output error";
            return -1;
        }
        const std::string part =
            file.substr(static_cast<std::size_t>(offset), std::min<std::size_t>(size, 3));
        part.copy(buffer, part.size());
        return static_cast<std::ptrdiff_t>(part.size());
    };
    // The tail starts at the size less the count asked for. 10 and 4 start at 6 and need two
    // reads, "678" and "9". 10 and 9 start at 1, where the read fails. 4 and 10 are cut to the
    // stated four bytes. 12 and 5 start at 7, get "789", then find no more bytes where two are
    // still due.
    const struct {
        std::uint64_t file_size;
        std::size_t asked;
        bool read;
        const char* tail_or_reason;
    } cases[] = {
        {10, 4, true, "6789"},
        {10, 0, true, ""},
        {4, 10, true, "0123"},
        {10, 9, false, "Input/output error"},
        // Shorter than when its size was taken.
        {12, 5, false, "the SVG picture is truncated"},
    };
    for (const auto& c : cases) {
        std::string tail;
        std::string err;
        const bool read = carpet::recipe::FileTail(c.file_size, read_at)(c.asked, &tail, &err);
        EXPECT_EQ(read, c.read) << c.file_size << " " << c.asked;
        // One column serves both outcomes: the tail when the read succeeded, the reason when it
        // did not.
        EXPECT_EQ(read ? tail : err, c.tail_or_reason) << c.file_size << " " << c.asked;
    }
}

}  // namespace
