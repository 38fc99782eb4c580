/*
 * Feeds pictures to the SVG recipe reader and checks either the carpet it returns or the words of
 * its refusal. Small pictures are kept in two lists, one good and one bad, which drive
 * parameterized tests. Large ones are given as a head, a repeated body and a tail and are produced
 * while the reader pulls them, so a counter can show how far it went. The last tests also hand the
 * reader a callback for the end of the file, and check when it is asked, for how much, and what
 * comes of its failure.
 */
#include "carpet/svg_recipe_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "carpet/svg_picture.hpp"
#include "recipe_files.hpp"

namespace {

using carpet::Pattern;
using namespace recipe_files;

// The pattern and the 7 given here must agree with Named("010111010", 7) in the first good case,
// which puts these entries in a picture and reads them back. FromBits is dereferenced unchecked,
// so the literal has to be a valid pattern.
const carpet::recipe::Entries kWritten =
    carpet::recipe::Describe(*Pattern::FromBits("010111010"), 7, "carpet-render 1.0.0");

// Opens depth elements inside the root and closes none. The text therefore also ends too early,
// and the depth has to be refused before the reader comes to that end. Called with kMaxSvgDepth,
// it leaves one element more open than that number, because the root is open as well.
std::string Nested(std::size_t depth) {
    std::string svg = "<svg>";
    for (std::size_t i = 0; i < depth; ++i) {
        svg += "<g>";
    }
    return svg;
}

// Each case holds a name, the bytes of a picture and the carpet expected from them. Values differ
// between the cases, so a carpet read from the wrong place shows up as a wrong pattern.
std::vector<GoodFile> SvgGoodFiles() {
    // In the case with references the first value is 1, 01, 0, 1110 and 1 put together, so
    // 101011101. The second entry expands to the same flags, so a repeated key that agrees with
    // the first is accepted. The default namespace case has a byte order mark, a comment and a
    // DOCTYPE before the root, a '>' inside quotes that must not end its tag, and a line break and
    // spaces around an attribute. In the last case the nine ones lie in a comment and in CDATA, so
    // only 000000001 counts.
    return {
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

class SvgGoodFile : public testing::TestWithParam<GoodFile> {};

TEST_P(SvgGoodFile, IsReadInAnyBlocks) {
    ExpectRead(GetParam());
}

// The name of the case becomes part of the test's name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once in the suite, so a new case needs a name of that
// kind.
INSTANTIATE_TEST_SUITE_P(Cases, SvgGoodFile, testing::ValuesIn(SvgGoodFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

// Each case pairs a picture with words from the reason for its refusal. Most of them contain a
// well-formed recipe as well, so that the reader has something it could wrongly return.
std::vector<BadFile> SvgBadFiles() {
    // The first cases hide the recipe where it is not an entry in metadata, or tie its prefix to
    // something else. In SvgPrefixRebound the inner declaration of c replaces the outer one; in
    // SvgPrefixOutOfScope the declaration ends with its g element, before the entry comes. The
    // reference &#x110000; is one past U+10FFFF, the last code point. The overlong tag has
    // kMaxSvgTagBytes letters in its value alone, so the markup around them takes it past the
    // limit. A repeated attribute name of 5000 letters is shortened in the message.
    return {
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
             // The cut falls after the recipe, so the recipe itself is complete and only the end
             // of the picture is missing. A small picture is still refused for that.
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
        // Not well-formed, whichever tag it is in, and whichever of the two would be read.
        {"SvgValueTwice",
         Svg(Metadata("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Pattern\" "
                      "value=\"101010101\" value=\"111111111\"/>")),
         "damaged SVG picture: the attribute \"value\" given twice in one tag"},
        {"SvgKeyTwice",
         Svg(Metadata("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Software\" "
                      "value=\"101010101\" key = 'Carpet Pattern'/>")),
         "the attribute \"key\" given twice"},
        {"SvgPrefixDeclaredTwice",
         "<svg xmlns:c=\"urn:other\" xmlns:c=\"urn:carpet:recipe\">" +
             Metadata("<c:entry key=\"Carpet Pattern\" value=\"101101101\"/>") + "</svg>",
         "the attribute \"xmlns:c\" given twice"},
        {"SvgAttributeTwiceOnAnotherElement",
         Svg("<rect x=\"1\" y=\"2\" x=\"3\"/>" + Metadata(Entry("Carpet Pattern", "101101101"))),
         "the attribute \"x\" given twice"},
        {"SvgLongAttributeNameTwice",
         Svg("<g " + std::string(5000, 'n') + "='' " + std::string(5000, 'n') + "=''/>" +
             Metadata(Entry("Carpet Pattern", "101101101"))),
         "the attribute \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" given twice"},
        {"SvgTagTooLong", "<svg a=\"" + std::string(carpet::recipe::kMaxSvgTagBytes, 'a') + "\"/>",
         "a tag longer than"},
        {"SvgNestedTooDeeply", Nested(carpet::recipe::kMaxSvgDepth), "nested too deeply"},
        {"PlainTextWithTheMarker", "notes: " + Metadata(Entry("Carpet Pattern", "101101101")),
         "neither a PNG nor an SVG"},
        {"HtmlWithTheMarker", "<html>" + Metadata(Entry("Carpet Pattern", "101101101")) + "</html>",
         "neither a PNG nor an SVG"},
    };
}

// Both tests below take their cases from the same list, so a case added to SvgBadFiles is checked
// in English and in German.
class SvgBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(SvgBadFile, IsRefusedWithAOneLineReason) {
    ExpectRefused(GetParam());
}

TEST_P(SvgBadFile, IsRefusedInGermanWithoutAnEnglishWord) {
    ExpectRefusedInGerman(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, SvgBadFile, testing::ValuesIn(SvgBadFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

using carpet::recipe::kMaxWholeBytes;
using carpet::recipe::MemorySource;

// What a read may pull besides the bytes it reads whole: the block it stops in.
constexpr std::uint64_t kBlock = 64 << 10;

// The header leaves a g element open inside the root, and the metadata goes into it. That is why
// the tails used with this head are "</g></svg>", and why "</svg>" alone makes a damaged picture.
const std::string kRecipeAhead =
    carpet::svg::Header(560, 485, 0xF0F0F0) + Metadata(Entry("Carpet Pattern", "101101101"));

// One body for the large pictures, 100 rectangles long. Repeated 10000 times it passes the 16 MiB,
// or 16,777,216 bytes, once it is longer than 1677 bytes, which is about 17 bytes a rectangle.
std::string Squares() {
    std::string squares;
    for (std::int32_t i = 0; i < 100; ++i) {
        carpet::svg::AppendRectangle(squares, i, i + 1, i + 135, i + 136);
    }
    return squares;
}

// Larger than the reader reads whole: answered within the bound however long, and
// read when the recipe's metadata has closed within it. Made as they are read.
TEST(SvgRecipeReader, ReadsALargePictureUpToItsRecipe) {
    // Compared as a whole, not searched for a part. The cases keep a pointer into this string, so
    // it has to outlive them.
    const std::string not_yet =
        "the SVG picture is larger than 16 MiB and its recipe does not come "
        "within the first 16 MiB";
    // With repeats at 0 the body goes on without end: "<svg>" followed by a single line break
    // could not otherwise be refused as larger than 16 MiB. DamagedPastTheBound lacks the "</g>"
    // in its tail and is read all the same, because the recipe is complete near the front and the
    // damage lies beyond what is checked.
    const struct {
        const char* name;
        std::string head;
        std::string body;
        std::uint64_t repeats;
        std::string tail;
        const char* reason;  // null when read
    } cases[] = {
        {"EndlessSquaresAfterTheRecipe", kRecipeAhead, Squares(), 0, "", nullptr},
        {"ManySquaresAfterTheRecipe", kRecipeAhead, Squares(), 10000, "</g></svg>\n", nullptr},
        {"DamagedPastTheBound", kRecipeAhead, Squares(), 10000, "</svg>", nullptr},
        {"RecipeAfterTheSquares", carpet::svg::Header(560, 485, 0xF0F0F0), Squares(), 10000,
         carpet::svg::Footer({{"Carpet Pattern", "101101101"}}), not_yet.c_str()},
        {"MetadataNotClosed", "<svg><metadata>" + Entry("Carpet Pattern", "101101101"), "<g/>", 0,
         "", not_yet.c_str()},
        {"EndlessSpaceBeforeTheRoot", "", " ", 0, "", not_yet.c_str()},
        {"EndlessSpace", "<svg>", "\n", 0, "", not_yet.c_str()},
        {"EndlessComment", "<svg><!--", "-", 0, "", not_yet.c_str()},
        {"EndlessElements", "<svg>", "<g></g>", 0, "", not_yet.c_str()},
        {"EndlessMetadataWithoutRecipe", "<svg>", "<metadata></metadata>", 0, "", not_yet.c_str()},
    };
    for (const auto& c : cases) {
        // Starts at zero for each case and is raised by the source as the reader pulls bytes.
        std::uint64_t pulled = 0;
        const Outcome read = Read(Repeating(c.head, c.body, c.repeats, c.tail, &pulled));
        if (c.reason == nullptr) {
            // Asserted, since the carpet compared on the next line means something only after a
            // successful read.
            ASSERT_TRUE(read.ok) << c.name << ": " << read.err;
            EXPECT_EQ(read.carpet, Named("101101101")) << c.name;
        } else {
            EXPECT_FALSE(read.ok) << c.name;
            EXPECT_EQ(read.err, c.reason) << c.name;
        }
        // Holds for refused and accepted pictures alike. With a bound of 16 MiB and a block of 64
        // KiB that is 16,842,752 bytes at most; an endless source would otherwise keep the reader
        // going.
        EXPECT_LE(pulled, kMaxWholeBytes + kBlock) << c.name;
    }
}

// An SVG whose recipe's metadata ends at byte recipe_end, white space before it.
std::string SvgWithRecipeEndingAt(std::uint64_t recipe_end) {
    const std::string recipe = Metadata(Entry("Carpet Pattern", "101101101"));
    // The 5 is the length of "<svg>", so 5 plus the spaces plus the recipe makes recipe_end, and
    // "</svg>" adds 6 bytes after it. recipe_end must be at least 5 + recipe.size(), or the
    // unsigned subtraction wraps to a huge count.
    return "<svg>" + std::string(static_cast<std::size_t>(recipe_end) - 5 - recipe.size(), ' ') +
           recipe + "</svg>";
}

// The three ends lie around the bound. At kMaxWholeBytes - 6 the whole file just fits; at
// kMaxWholeBytes the recipe fits but the closing tag does not; one byte more and the metadata
// closes too late.
TEST(SvgRecipeReader, ChecksAPictureWholeUpToTheBoundAndNoFurther) {
    const std::string at_bound = SvgWithRecipeEndingAt(kMaxWholeBytes - 6);
    // Checks the arithmetic of SvgWithRecipeEndingAt, on which the three cases rest.
    ASSERT_EQ(at_bound.size(), kMaxWholeBytes);
    const struct {
        std::uint64_t recipe_end;
        bool read;
    } cases[] = {{kMaxWholeBytes - 6, true}, {kMaxWholeBytes, true}, {kMaxWholeBytes + 1, false}};
    for (const auto& c : cases) {
        const Outcome read = Read(MemorySource(SvgWithRecipeEndingAt(c.recipe_end)));
        EXPECT_EQ(read.ok, c.read) << c.recipe_end << ": " << read.err;
    }
    // Within the bound what follows the recipe is checked too.
    const std::string recipe = Svg(Metadata(Entry("Carpet Pattern", "101101101")));
    // The white space after the root is allowed, so the refusal comes from the "x" behind it.
    const Outcome damaged = Read(MemorySource(recipe + std::string(1000, ' ') + "x"));
    EXPECT_EQ(damaged.err, "damaged SVG picture: text after the svg element");
}

}  // namespace

namespace {

using carpet::recipe::kMaxHeadBytes;
using carpet::recipe::kMaxTailBytes;
using carpet::recipe::kMaxWholeBytes;
using carpet::recipe::TailSource;

// A file too large to keep, as Repeating makes it, that can be read from its end too.
struct LargeFile {
    std::string head;
    std::string body;
    // Finite here: Last counts up to it, so 0 would give it no body at all, while Repeating takes
    // 0 as endless.
    std::uint64_t repeats;
    std::string tail;

    // Its last n bytes, or all of it.
    std::string Last(std::size_t n) const {
        // Built from the back, so that only about n bytes are put together and not the whole file.
        // With head "H", body "ab", three repeats, tail "t" and n = 4, it grows from "t" to "abt"
        // to "ababt", and the last four bytes are "babt".
        std::string last = tail;
        for (std::uint64_t i = 0; i < repeats && last.size() < n; ++i) {
            last.insert(0, body);
        }
        // Still too short here means that all the repeats are in, so the head is what comes before
        // them.
        if (last.size() < n) {
            last.insert(0, head);
        }
        // Where the file is shorter than n, the minimum keeps the start at 0 instead of letting
        // the subtraction wrap.
        return last.substr(last.size() - std::min(n, last.size()));
    }
};

struct EndsRead {
    Outcome outcome;
    std::uint64_t pulled = 0;
    std::size_t asked = 0;  // the most the tail was asked for
};

// Offers the reader both ways into the same file: a source for the front and a callback for the
// end. The callback succeeds on each call, so a refusal comes from what the bytes hold.
EndsRead ReadWithTail(const LargeFile& file) {
    EndsRead read;
    const TailSource tail = [&](std::size_t size, std::string* bytes, std::string*) {
        // The largest request is kept, so the limit checked later covers each call if there are
        // several.
        read.asked = std::max(read.asked, size);
        *bytes = file.Last(size);
        return true;
    };
    const auto source = Repeating(file.head, file.body, file.repeats, file.tail, &read.pulled);
    read.outcome.ok =
        carpet::recipe::ReadCarpet(source, tail, {}, &read.outcome.carpet, &read.outcome.err);
    return read;
}

const std::string kRecipeAtTheEnd =
    carpet::svg::Footer({{"Carpet Pattern", "101101101"}, {"Carpet Tick Count", "9"}});

// A large SVG whose recipe comes after its squares, as the programs once wrote a run of
// several passes: read from its last bytes where the file can be read from its end, as
// long as they end the file as a writer leaves them; a pipe still refuses it. Never more
// is pulled than the head, nor asked of the end than its last MiB.
TEST(SvgRecipeReader, ReadsALargePicturesRecipeFromItsEnd) {
    // A search of the end that finds nothing has no message of its own: the refusal is the one a
    // read from the front gives.
    const std::string not_within =
        "the SVG picture is larger than 16 MiB and its recipe does not come within the first 16 "
        "MiB";
    const std::string header = carpet::svg::Header(560, 485, 0xF0F0F0);
    // Two MiB of spaces, put in a comment after the recipe, push it out of the last MiB.
    const std::string far_squares(2 << 20, ' ');
    // The end's last MiB reaching back into the bytes read from the front.
    const std::uint64_t just_larger = (kMaxWholeBytes + (512 << 10)) / Squares().size();
    // just_larger gives a file of about 16.5 MiB, rounded down to whole bodies, so its last MiB
    // starts near 15.5 MiB. The refused endings with "<metadata>" in a comment or in CDATA would
    // mislead a plain search for that text. In TheLastMetadataCounts the earlier metadata has nine
    // ones, so taking the first one found would give the wrong pattern.
    const struct {
        const char* name;
        LargeFile file;
        const char* reason;  // null when read
    } cases[] = {
        {"RecipeAfterTheSquares", {header, Squares(), 10000, kRecipeAtTheEnd}, nullptr},
        {"AHalfMiBLargerThanReadWhole", {header, Squares(), just_larger, kRecipeAtTheEnd}, nullptr},
        {"CommentsAndSpaceAfterTheRecipe",
         {header, Squares(), 10000,
          "</g>\n<metadata>" + Entry("Carpet Pattern", "101101101") +
              "</metadata><!-- end -->\n</svg>\n\n"},
         nullptr},
        {"TheLastMetadataCounts",
         {header, Squares(), 10000,
          "</g><metadata>" + Entry("Carpet Pattern", "111111111") + "</metadata><metadata>" +
              Entry("Carpet Pattern", "101101101") + "</metadata></svg>"},
         nullptr},
        {"RecipeFurtherFromTheEndThanItsLastMiB",
         {header, Squares(), 10000, kRecipeAtTheEnd + "<!--" + far_squares + "-->"},
         not_within.c_str()},
        {"RecipeInACommentAtTheEnd",
         {header, Squares(), 10000,
          "</g><!-- <metadata>" + Entry("Carpet Pattern", "101101101") + "</metadata> --></svg>"},
         not_within.c_str()},
        {"RecipeInCDataAtTheEnd",
         {header, Squares(), 10000,
          "<![CDATA[<metadata>" + Entry("Carpet Pattern", "101101101") +
              "</metadata>]]></g></svg>"},
         not_within.c_str()},
        {"MetadataWithoutEntriesAtTheEnd",
         {header, Squares(), 10000, "</g><metadata></metadata></svg>"},
         not_within.c_str()},
        {"MetadataNotClosedAtTheEnd",
         {header, Squares(), 10000, "</g><metadata>" + Entry("Carpet Pattern", "101101101")},
         not_within.c_str()},
        {"EntryInAnotherNamespaceAtTheEnd",
         {header, Squares(), 10000,
          "</g><metadata><entry key='Carpet Pattern' value='101101101'/></metadata></svg>"},
         not_within.c_str()},
        {"NoMetadataAtTheEnd", {header, Squares(), 10000, "</g></svg>"}, not_within.c_str()},
    };
    for (const auto& c : cases) {
        const EndsRead read = ReadWithTail(c.file);
        if (c.reason == nullptr) {
            ASSERT_TRUE(read.outcome.ok) << c.name << ": " << read.outcome.err;
            // Only the pattern is compared, because kRecipeAtTheEnd also carries a tick count and
            // the recipes written out in the cases do not.
            EXPECT_EQ(read.outcome.carpet.pattern.ToBits(), "101101101") << c.name;
        } else {
            EXPECT_FALSE(read.outcome.ok) << c.name;
            EXPECT_EQ(read.outcome.err, c.reason) << c.name;
        }
        EXPECT_LE(read.pulled, kMaxHeadBytes) << c.name;
        EXPECT_LE(read.asked, kMaxTailBytes) << c.name;
    }
    // Read from the front alone, as from a pipe.
    std::uint64_t pulled = 0;
    // The same file as the first case above, which was read; without a tail callback it is
    // refused.
    const Outcome piped = Read(Repeating(header, Squares(), 10000, kRecipeAtTheEnd, &pulled));
    EXPECT_EQ(piped.err, not_within);
}

// The end is read only when the front does not hold the recipe, and a failure to read it
// is the reason.
TEST(SvgRecipeReader, ReadsTheEndOnlyWhenTheFrontLacksTheRecipe) {
    // Stays 0 unless the callback runs, since it is set to the size asked for.
    std::size_t asked = 0;
    const TailSource failing = [&asked](std::size_t size, std::string*, std::string* err) {
        asked = size;
        *err = "Input/output error";
        return false;
    };
    std::uint64_t pulled = 0;
    Outcome read;
    // The recipe lies in the head, so the read succeeds although the callback could only fail.
    read.ok =
        carpet::recipe::ReadCarpet(Repeating(kRecipeAhead, Squares(), 10000, "</g></svg>", &pulled),
                                   failing, {}, &read.carpet, &read.err);
    EXPECT_TRUE(read.ok) << read.err;
    EXPECT_EQ(asked, 0u);
    // Now the recipe lies behind the squares, and the reader has to turn to the callback. Its
    // message comes back unchanged, with nothing put before it.
    read.ok = carpet::recipe::ReadCarpet(Repeating(carpet::svg::Header(560, 485, 0xF0F0F0),
                                                   Squares(), 10000, kRecipeAtTheEnd, &pulled),
                                         failing, {}, &read.carpet, &read.err);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.err, "Input/output error");
    EXPECT_EQ(asked, kMaxTailBytes);
}

}  // namespace
