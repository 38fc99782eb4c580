/*
 * Checks the text form of a carpet: nine flags, or a link with a pattern and optional tick count,
 * size, depth and colours. ParseCarpetText turns such a text into a NamedCarpet or gives a reason,
 * and LinkFragment writes the text that must parse back to an equal carpet. Reasons come from the
 * texts' table in the language set, which is shared by the whole process, so a test that changes
 * it has to set English again before the next one runs.
 */
#include "carpet/named_carpet.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"

namespace {

using carpet::NamedCarpet;
using carpet::Pattern;

// White space around the text is dropped, the keys may come in either order, and an unknown key
// such as lang is passed over. The tick counts reach 4294967295, the largest 32-bit value, and
// leading zeros do not change one: 00000000001 is 1.
TEST(NamedCarpet, TextsThatNameACarpet) {
    const struct {
        const char* text;
        const char* bits;
        std::optional<std::uint32_t> tick;
    } cases[] = {
        {"010111010", "010111010", std::nullopt},
        {"  101101101\n", "101101101", std::nullopt},
        {"pattern=111111111", "111111111", std::nullopt},
        {"#pattern=000010000&tick=12345", "000010000", 12345u},
        {"http://127.0.0.1:8000/#pattern=100000001&tick=4294967295", "100000001", 4294967295u},
        {"file:///home/u/carpet.html#tick=7&pattern=000000000", "000000000", 7u},
        {"https://example.org/carpet/?x=1#pattern=110011001&tick=00000000001", "110011001", 1u},
        {"#pattern=010010010&lang=en", "010010010", std::nullopt},
    };
    for (const auto& c : cases) {
        NamedCarpet carpet;
        std::string err;
        ASSERT_TRUE(carpet::ParseCarpetText(c.text, &carpet, &err)) << c.text << ": " << err;
        EXPECT_EQ(carpet.pattern.ToBits(), c.bits) << c.text;
        EXPECT_EQ(carpet.tick_count, c.tick) << c.text;
    }
}

// The rows stay close to valid texts: eight and ten flags, flags with spaces between them, a link
// with words before it, and 4294967296, one more than a tick count can hold. A key given twice is
// refused even when both values agree, as with the repeated pattern and colours.
TEST(NamedCarpet, TextsThatDoNot) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "the text is neither nine 0/1 flags nor a link to a carpet"},
        {"01011101", "the text is neither nine 0/1 flags nor a link to a carpet"},
        {"0101110100", "the text is neither nine 0/1 flags nor a link to a carpet"},
        {"0 1 0 1 1 1 0 1 0", "the text is neither nine 0/1 flags nor a link to a carpet"},
        {"see #pattern=010111010", "the text is neither nine 0/1 flags nor a link to a carpet"},
        {"#tick=5", "the link names no pattern"},
        {"#pattern=01011101x", "the link's pattern is not nine 0/1 flags"},
        {"#pattern=010111010&pattern=010111010", "the link names its pattern twice"},
        {"#pattern=010111010&tick=4294967296",
         "the link's tick count is not one number from 0 to 4294967295"},
        {"#pattern=010111010&tick=-1",
         "the link's tick count is not one number from 0 to 4294967295"},
        {"#pattern=010111010&tick=1&tick=2",
         "the link's tick count is not one number from 0 to 4294967295"},
        {"#pattern=010111010&colours=ff0000",
         "the link's colours are not two different colours written as rrggbb,rrggbb"},
        {"#pattern=010111010&colours=ff0000,ff0000",
         "the link's colours are not two different colours written as rrggbb,rrggbb"},
        {"#pattern=010111010&colours=ff0000,00ff00&colours=ff0000,00ff00",
         "the link's colours are not two different colours written as rrggbb,rrggbb"},
        {"#pattern=010111010&colours=",
         "the link's colours are not two different colours written as rrggbb,rrggbb"},
    };
    for (const auto& c : cases) {
        // The carpet starts with values that no row names, so that a partly stored result would
        // show.
        NamedCarpet carpet{Pattern::FromMask(0x1FF), 9u};
        std::string err;
        EXPECT_FALSE(carpet::ParseCarpetText(c.text, &carpet, &err)) << c.text;
        EXPECT_EQ(err, c.reason) << c.text;
        // A refusal leaves the caller's carpet as it was, so a carpet already held survives a bad
        // text.
        EXPECT_EQ(carpet, (NamedCarpet{Pattern::FromMask(0x1FF), 9u})) << "changed by " << c.text;
    }
}

// Every reason is the language's: a German user reads no English one.
TEST(NamedCarpet, ReasonsAreInTheLanguageSet) {
    using carpet::texts::Text;
    const struct {
        const char* text;
        Text reason;
    } cases[] = {
        {"12", Text::kNotCarpetText},
        {"#tick=5", Text::kLinkNoPattern},
        {"#pattern=010111010&pattern=010111010", Text::kLinkPatternTwice},
        {"#pattern=01011101x", Text::kLinkBadPattern},
        {"#pattern=010111010&tick=x", Text::kLinkBadTickCount},
        {"#pattern=010111010&size=2", Text::kLinkBadSize},
        {"#pattern=010111010&depth=65", Text::kLinkBadDepth},
        {"#pattern=010111010&colours=1,2", Text::kLinkBadColours},
    };
    // Going through Languages() brings a newly added language under this test without a change
    // here.
    for (const std::string_view language : carpet::texts::Languages()) {
        ASSERT_TRUE(carpet::texts::SetLanguage(language));
        for (const auto& c : cases) {
            NamedCarpet carpet;
            std::string err;
            EXPECT_FALSE(carpet::ParseCarpetText(c.text, &carpet, &err)) << c.text;
            // Get with a language reads the table directly, so the expected text does not depend
            // on the language set.
            EXPECT_EQ(err, carpet::texts::Get(language, c.reason)) << language << " " << c.text;
            // English would be compared with itself here; in the other languages an equal text
            // means that the reason was left untranslated.
            if (language != "en") {
                EXPECT_NE(err, carpet::texts::Get("en", c.reason)) << language << " " << c.text;
            }
        }
    }
    // The loop ends with the last language still set.
    carpet::texts::SetLanguage("en");
    NamedCarpet carpet;
    std::string err;
    ASSERT_TRUE(carpet::texts::SetLanguage("de"));
    EXPECT_FALSE(carpet::ParseCarpetText("12", &carpet, &err));
    // The reason is already a string of its own, so going back to English before the comparison
    // does not change it.
    carpet::texts::SetLanguage("en");
    // The loop above compares the parser with the table; this literal also holds the table's own
    // wording.
    EXPECT_EQ(err, "der Text ist weder neun Ziffern 0/1 noch ein Link auf einen Teppich");
}

// The clipboard's reasons speak one language, whether it holds nothing or a text that
// names no carpet.
TEST(NamedCarpet, ThePastedTextsReasonIsInTheEmptyClipboardsLanguage) {
    ASSERT_TRUE(carpet::texts::SetLanguage("de"));
    NamedCarpet carpet;
    std::string empty;
    std::string text;
    EXPECT_FALSE(carpet::recipe::ReadPastedCarpet("", "", {}, &carpet, &empty));
    // With no picture the text decides, and "hello" is neither flags nor a link. The first call
    // has neither picture nor text, which has a reason of its own.
    EXPECT_FALSE(carpet::recipe::ReadPastedCarpet("", "hello", {}, &carpet, &text));
    // English returns before the checks, which name "de" themselves and so do not need it set.
    carpet::texts::SetLanguage("en");
    EXPECT_EQ(empty, carpet::texts::Get("de", carpet::texts::Text::kReaderClipboardEmpty));
    EXPECT_EQ(text, carpet::texts::Get("de", carpet::texts::Text::kNotCarpetText));
}

// A link names colours other than black on white, in either case and with or without each
// colour's '#'; black on white is named by none, and read as none where a link names it.
TEST(NamedCarpet, LinksNameTheirColours) {
    const struct {
        const char* text;
        std::optional<carpet::Colours> colours;
    } cases[] = {
        {"#pattern=010111010&colours=ff0000,00ff00", carpet::Colours{0xFF0000, 0x00FF00}},
        {"https://example.org/#colours=FF0000,%2300Ff00&pattern=010111010",
         carpet::Colours{0xFF0000, 0x00FF00}},
        {"pattern=010111010&colours=#ff0000,#00ff00", carpet::Colours{0xFF0000, 0x00FF00}},
        {"#pattern=010111010&colours=000000,ffffff", std::nullopt},
        {"#pattern=010111010", std::nullopt},
    };
    // In the second row %23 is an escaped '#', so values are unescaped before the colours are
    // read; it also puts the colours before the pattern.
    for (const auto& c : cases) {
        NamedCarpet carpet;
        std::string err;
        ASSERT_TRUE(carpet::ParseCarpetText(c.text, &carpet, &err)) << c.text << ": " << err;
        EXPECT_EQ(carpet.colours, c.colours) << c.text;
        EXPECT_EQ(carpet.pattern.ToBits(), "010111010") << c.text;
    }
    NamedCarpet black_on_white{Pattern::FromMask(0x010), 42u};
    // The colours are set, yet equal to the default black on white, so the fragment must leave
    // them out just as if they were missing.
    black_on_white.colours = carpet::Colours{};
    EXPECT_EQ(carpet::LinkFragment(black_on_white), "pattern=000010000&tick=42");
}

TEST(NamedCarpet, LinkFragmentReadsBack) {
    NamedCarpet coloured_poster{Pattern::FromMask(0x1EF), 3u, 4096, 7};
    coloured_poster.colours = carpet::Colours{0x102030, 0xFEDCBA};
    // The exact text holds the order of the keys and the lower-case colours, which reading back
    // alone would not notice.
    EXPECT_EQ(carpet::LinkFragment(coloured_poster),
              "pattern=111101111&tick=3&size=4096&depth=7&colours=102030,fedcba");
    // The carpets take the edges of the tick count: 0, which must not come back as missing, none
    // at all, and the largest value. The last one has every optional part.
    for (const NamedCarpet& carpet :
         {NamedCarpet{Pattern::FromMask(0x155), 0u}, NamedCarpet{Pattern::FromMask(0x010), {}},
          NamedCarpet{Pattern::FromMask(0x1FF), 4294967295u}, coloured_poster}) {
        const std::string fragment = carpet::LinkFragment(carpet);
        NamedCarpet read;
        std::string err;
        // LinkFragment returns the text without its '#', so the link's mark is put in front here.
        ASSERT_TRUE(carpet::ParseCarpetText("#" + fragment, &read, &err)) << fragment;
        EXPECT_EQ(read, carpet) << fragment;
    }
    // Mask 0x010 has only its middle bit set, hence the single 1 in the fifth flag; the absent
    // size, depth and colours leave no empty keys behind.
    EXPECT_EQ(carpet::LinkFragment({Pattern::FromMask(0x010), 42u}), "pattern=000010000&tick=42");
}

}  // namespace
