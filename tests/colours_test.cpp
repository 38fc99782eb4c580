/*
 * Checks the outline and fill pair as text: read from the #rrggbb,#rrggbb form and from the looser
 * form a link carries, written back, and refused with a reason. Tables of cases drive most tests,
 * and each failure prints the text that caused it. The last test repeats some refusals in every
 * language that the texts list.
 */
#include "carpet/colours.hpp"

#include <gtest/gtest.h>

#include <string>

#include "carpet/texts.hpp"
#include "language_set.hpp"

namespace {

using carpet::Colours;
using carpet::Pixel;
using carpet::texts::Text;

TEST(Colours, BlackOnWhiteByDefault) {
    EXPECT_EQ(Colours{}.outline, carpet::kBlack);
    EXPECT_EQ(Colours{}.fill, carpet::kWhite);
    EXPECT_TRUE(Colours{}.IsDefault());
    // The same two colours swapped are not the default, so the order counts. The inner parentheses
    // keep the comma in the braces from splitting the macro's argument.
    EXPECT_FALSE((Colours{carpet::kWhite, carpet::kBlack}.IsDefault()));
    EXPECT_EQ(carpet::FormatColours({}), "#000000,#ffffff");
}

// Either case of hex digit is read, but lower case is written: #1A2b3C comes back as #1a2b3c.
// Black may be the fill, and colours one step apart, 000001 and 000000, still count as different.
TEST(Colours, ColoursThatAreRead) {
    const struct {
        const char* text;
        Pixel outline;
        Pixel fill;
        const char* written;
    } cases[] = {
        {"#000000,#ffffff", 0x000000, 0xFFFFFF, "#000000,#ffffff"},
        {"#1A2b3C,#FfEeDd", 0x1A2B3C, 0xFFEEDD, "#1a2b3c,#ffeedd"},
        {"#ffffff,#000000", 0xFFFFFF, 0x000000, "#ffffff,#000000"},
        {"#000001,#000000", 0x000001, 0x000000, "#000001,#000000"},
    };
    for (const auto& c : cases) {
        Colours colours;
        std::string err;
        // Stops the test at the first text not read, since the checks after it would only compare
        // default colours.
        ASSERT_TRUE(carpet::ParseColours(c.text, &colours, &err)) << c.text << ": " << err;
        EXPECT_EQ(colours.outline, c.outline) << c.text;
        EXPECT_EQ(colours.fill, c.fill) << c.text;
        EXPECT_EQ(carpet::FormatColours(colours), c.written) << c.text;
        // The link's form reads back as the same colours.
        Colours linked;
        ASSERT_TRUE(carpet::ParseLinkColours(carpet::LinkColours(colours), &linked, &err))
            << carpet::LinkColours(colours);
        EXPECT_EQ(linked, colours) << c.text;
    }
}

TEST(Colours, ColoursThatAreRefused) {
    // The number of parts is judged first, so one or three colours are quoted whole, while a bad
    // part of a pair is quoted alone, with its leading space if it has one. #+12345 has the right
    // length, but a sign is no hex digit. Sameness is judged by value: #ff0000 and #FF0000 are one
    // colour, named in lower case.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", " is not two colours, the outline's and the fill's, written as #rrggbb,#rrggbb"},
        {"#000000",
         "#000000 is not two colours, the outline's and the fill's, written as "
         "#rrggbb,#rrggbb"},
        {"#000000,#ffffff,#ff0000",
         "#000000,#ffffff,#ff0000 is not two colours, the outline's "
         "and the fill's, written as #rrggbb,#rrggbb"},
        {"000000,#ffffff", "000000 is not a colour written as #rrggbb"},
        {"#000000,#fff", "#fff is not a colour written as #rrggbb"},
        {"#000000,#fffffff", "#fffffff is not a colour written as #rrggbb"},
        {"#00000g,#ffffff", "#00000g is not a colour written as #rrggbb"},
        {"#000000, #ffffff", " #ffffff is not a colour written as #rrggbb"},
        {"#+12345,#ffffff", "#+12345 is not a colour written as #rrggbb"},
        {"#ff0000,#FF0000",
         "the outline and the fill are the same colour, #ff0000: choose two different colours"},
    };
    for (const auto& c : cases) {
        // Starts from a pair that no case contains, so that a refusal which had already stored its
        // first colour would show in the last check.
        Colours colours{0x123456, 0x654321};
        std::string err;
        EXPECT_FALSE(carpet::ParseColours(c.text, &colours, &err)) << c.text;
        EXPECT_EQ(err, c.reason) << c.text;
        EXPECT_EQ(colours, (Colours{0x123456, 0x654321})) << "changed by " << c.text;
    }
}

TEST(Colours, OneColour) {
    Pixel colour = 0;
    std::string err;
    ASSERT_TRUE(carpet::ParseColour("#C0ffEE", &colour, &err));
    EXPECT_EQ(colour, Pixel{0xC0FFEE});
    EXPECT_EQ(carpet::FormatColour(colour), "#c0ffee");
    // Leading zeros are kept: the number 10 still takes six digits.
    EXPECT_EQ(carpet::FormatColour(0x00000A), "#00000a");
    EXPECT_FALSE(carpet::ParseColour("c0ffee", &colour, &err));
    EXPECT_EQ(err, "c0ffee is not a colour written as #rrggbb");
}

TEST(Colours, TheLinkTakesEachColourWithOrWithoutItsHash) {
    // A hash may stand as itself, as its escape %23 or not at all, and each colour chooses for
    // itself. Only one is taken off, so a doubled %23 is refused, as is the cut-short %2. Two
    // equal colours are refused here too.
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"ff0000,00ff00", true},    {"%23ff0000,%2300FF00", true}, {"#ff0000,#00ff00", true},
        {"ff0000,%2300ff00", true}, {"%2ff0000,00ff00", false},    {"ff0000,ff0000", false},
        {"ff0000", false},          {"ff00000,00ff00", false},     {"%23%23ff0000,00ff00", false},
    };
    for (const auto& c : cases) {
        Colours colours;
        std::string err;
        EXPECT_EQ(carpet::ParseLinkColours(c.text, &colours, &err), c.read) << c.text;
        // Each text that is read spells the same pair, so one expected value serves them all.
        if (c.read) {
            EXPECT_EQ(colours, (Colours{0xFF0000, 0x00FF00})) << c.text;
        }
    }
}

// Every refusal is the language's.
TEST(Colours, RefusalsAreInTheLanguageSet) {
    const struct {
        const char* text;
        Text reason;
        const char* value;
    } cases[] = {
        {"#000000", Text::kColoursNotTwo, "#000000"},
        {"#000000,#ffff", Text::kColourNotHex, "#ffff"},
        {"#abcdef,#ABCDEF", Text::kColoursSame, "#abcdef"},
    };
    for (const std::string_view language : carpet::texts::Languages()) {
        // ParseColours is given no language, so its reason must come from the one set; each turn
        // of the loop sets its own.
        const language_set::LanguageSet set(language);
        for (const auto& c : cases) {
            Colours colours;
            std::string err;
            EXPECT_FALSE(carpet::ParseColours(c.text, &colours, &err)) << c.text;
            // The expected text is built from the language's own template, with the offending
            // value put in: the whole text, the bad part, or the shared colour in lower case.
            const std::string wanted =
                carpet::texts::Fill(carpet::texts::Get(language, c.reason), {{"value", c.value}});
            EXPECT_EQ(err, wanted) << language << " " << c.text;
            EXPECT_EQ(err.find('\n'), std::string::npos) << language << " " << err;
            // A text left in English would match its own template above, so the other languages
            // must also differ from the English one.
            if (language != "en") {
                EXPECT_NE(err, carpet::texts::Fill(carpet::texts::Get("en", c.reason),
                                                   {{"value", c.value}}))
                    << language << " " << c.text;
            }
        }
    }
}

}  // namespace
