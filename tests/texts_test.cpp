/*
 * Checks the texts shown to people, in English first and then in the other languages. The tests
 * walk the table of texts and the two menus for rules that each entry must keep, such as ids,
 * placeholders, access keys and shortcuts, and use lists of cases for filling, plurals, digit
 * grouping, the choice of a language and the wording of a pattern. The current language is shared
 * state: the English tests rely on it being English, so a test that needs another sets it through
 * a scoped object that puts English back.
 */
#include "carpet/texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "carpet/menu_model.hpp"
#include "carpet/pattern.hpp"
#include "carpet/recipe.hpp"
#include "language_set.hpp"

namespace {

using carpet::menu::Command;
using carpet::menu::MenuItem;
using carpet::texts::Text;

// Names an item in failure messages. The menu is told by the address of its first item, which
// works because WindowMenu() gives a view of the same items at each call.
std::string Of(std::span<const MenuItem> menu, const MenuItem& item) {
    return std::string(carpet::texts::Get(item.caption)) + " in the " +
           (menu.data() == carpet::menu::WindowMenu().data() ? "windows'" : "page's") + " menu";
}

TEST(Texts, EachHasAStableIdOfItsOwn) {
    std::set<std::string_view> ids;
    for (const auto& entry : carpet::texts::Table()) {
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.id << " twice";
        EXPECT_FALSE(entry.english.empty()) << entry.id;
        for (const char c : entry.id) {
            // Digits, capitals and underscores are refused too, not only spaces.
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '.' || c == '-') << entry.id;
        }
    }
}

// A catalogue keeps the braces as they are, so each must open a name it can keep.
TEST(Texts, EveryBraceOpensANamedPlaceholderAndPluralsNameTheSame) {
    for (const auto& entry : carpet::texts::Table()) {
        for (const std::string_view form : {entry.english, entry.english_plural}) {
            // Compares the number of opening braces with the number of placeholders found.
            // "{count} squares" has one of each; a brace that opens no name is counted on the left
            // only. A text without a plural has an empty form, where both sides are 0.
            const auto opened = std::count(form.begin(), form.end(), '{');
            EXPECT_EQ(static_cast<std::size_t>(opened), carpet::texts::Placeholders(form).size())
                << entry.id << ": " << form;
        }
        // A plural that lacks a name from the singular, or adds one, would leave a value out or a
        // brace unfilled for some counts. Texts with no plural have nothing to compare.
        if (!entry.english_plural.empty()) {
            EXPECT_EQ(carpet::texts::Placeholders(entry.english),
                      carpet::texts::Placeholders(entry.english_plural))
                << entry.id;
        }
    }
}

// A name may occur several times and is filled each time. A name with no value, and a brace that
// is not closed, stay in the text as they are. The value "{file}" put in for {file} is left alone,
// so a file name containing braces cannot set off another replacement.
TEST(Texts, FillReplacesTheNamedPlaceholdersOnly) {
    const struct {
        std::string_view text;
        carpet::texts::Values values;
        std::string expected;
    } cases[] = {
        {"{file}:\n{reason}", {{"file", "a.png"}, {"reason", "gone"}}, "a.png:\ngone"},
        {"{file} and {file}", {{"file", "x"}}, "x and x"},
        {"{unknown} stays", {{"file", "x"}}, "{unknown} stays"},
        {"a value is not filled again: {file}",
         {{"file", "{file}"}},
         "a value is not filled again: {file}"},
        {"unclosed {file", {{"file", "x"}}, "unclosed {file"},
        {"no placeholder", {}, "no placeholder"},
        {"", {{"file", "x"}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::texts::Fill(c.text, c.values), c.expected) << c.text;
    }
}

// Paths come through unchanged, with their space or backslash; the doubled backslash in the source
// is a single one in the string.
TEST(Texts, FailuresNameTheFileAndTheReason) {
    EXPECT_EQ(carpet::texts::Format(Text::kSaveFailedText,
                                    {{"file", "/tmp/a b.png"}, {"reason", "No space left"}}),
              "The picture could not be saved to /tmp/a b.png:\nNo space left");
    EXPECT_EQ(carpet::texts::Format(Text::kOpenFailedText,
                                    {{"file", "C:\\a.png"}, {"reason", "It has no recipe."}}),
              "No carpet was opened from C:\\a.png:\nIt has no recipe.");
}

// English takes the singular for 1 only, so 0 gets the plural. Get chooses the form and leaves
// {count} in it for a later fill. A text with one form returns it for any count, as the area's
// name does for 2.
TEST(Texts, CountsTakeTheirPluralForm) {
    EXPECT_EQ(carpet::texts::Get(Text::kSquares, 1), "{count} square");
    EXPECT_EQ(carpet::texts::Get(Text::kSquares, 5), "{count} squares");
    EXPECT_EQ(carpet::texts::Get(Text::kSquares, 0), "{count} squares");
    EXPECT_EQ(carpet::texts::Get(Text::kAreaName, 2), "Carpet");
}

// Pictures will not all be five levels deep: the line for people names no depth.
TEST(Texts, TheCarpetsDescriptionNamesNoDepth) {
    // 0x1FF sets all nine bits, so this is the pattern with each cell on. The words searched for
    // are English, so the test needs English as the current language.
    const std::string line = carpet::recipe::Description(carpet::Pattern::FromMask(0x1FF));
    EXPECT_EQ(line.find("level"), std::string::npos) << line;
    EXPECT_EQ(line.find("five"), std::string::npos) << line;
    EXPECT_EQ(carpet::texts::Get(Text::kPageDescription).find("five"), std::string_view::npos);
}

TEST(Texts, AccessKeysAreMarkedWithAnAmpersand) {
    // The key is the character after a single ampersand, returned in lower case, and the title is
    // the caption without that mark. In "Fish && &chips" the pair stands for one plain ampersand
    // and is passed over, so the key is 'c' and the title "Fish & chips". An ampersand at the end
    // has nothing to mark: it gives key 0 and stays in the title.
    const struct {
        std::string_view caption;
        char key;
        std::string_view title;
    } cases[] = {
        {"&Copy picture", 'c', "Copy picture"},
        {"P&revious carpet", 'r', "Previous carpet"},
        {"Save as S&VG", 'v', "Save as SVG"},
        {"Fish && &chips", 'c', "Fish & chips"},
        {"No key", 0, "No key"},
        {"Trailing &", 0, "Trailing &"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::texts::AccessKey(c.caption), c.key) << c.caption;
        EXPECT_EQ(carpet::texts::WithoutAccessKey(c.caption), c.title) << c.caption;
    }
}

// Within one menu a letter chooses one item, and a key runs one command.
TEST(Texts, EachMenusAccessKeysAndShortcutsAreItsItemsOwn) {
    for (const auto menu : {carpet::menu::WindowMenu(), carpet::menu::PageMenu()}) {
        // Both sets start empty for each menu, so the two menus may use the same letter or
        // shortcut.
        std::set<char> keys;
        std::set<std::string_view> shortcuts;
        for (const MenuItem& item : menu) {
            // Lines between items have no caption to choose and no command to run.
            if (item.command == Command::kLine) {
                continue;
            }
            const std::string_view caption = carpet::texts::Get(item.caption);
            const char key = carpet::texts::AccessKey(caption);
            // A caption without a mark gives key 0, which is not alphanumeric and fails here. The
            // cast matters because isalnum is undefined for a negative char.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(key))) << Of(menu, item);
            EXPECT_TRUE(keys.insert(key).second) << Of(menu, item) << ": '" << key << "' twice";
            // An item may have two shortcuts, one or none. Both go into the same set, so a second
            // shortcut may not repeat the first either.
            for (const std::string_view shortcut : {item.shortcut, item.other_shortcut}) {
                if (shortcut.empty()) {
                    continue;
                }
                carpet::menu::Chord chord;
                std::string err;
                // Shortcuts are written as text in the menus, so a misspelt one would otherwise be
                // noticed only when it is parsed at run time.
                EXPECT_TRUE(carpet::menu::ParseShortcut(shortcut, &chord, &err)) << err;
                EXPECT_TRUE(shortcuts.insert(shortcut).second) << shortcut << " twice";
            }
        }
    }
}

// A command the page and the windows both offer reads and answers the same in both.
TEST(Texts, TheWindowsAndThePageNameACommandTheSame) {
    for (const MenuItem& page : carpet::menu::PageMenu()) {
        for (const MenuItem& window : carpet::menu::WindowMenu()) {
            // Each page item is set against each window item, and commands found in one menu only
            // are passed over. Lines share one command without being the same item, so they are
            // left out.
            if (page.command == window.command && page.command != Command::kLine) {
                EXPECT_EQ(page.caption, window.caption);
                EXPECT_EQ(page.shortcut, window.shortcut);
                EXPECT_EQ(page.other_shortcut, window.other_shortcut);
                EXPECT_EQ(page.enabled, window.enabled);
            }
        }
    }
    // The loop compares the menus only with each other and would also pass if both lacked this
    // shortcut, so its value is fixed here.
    EXPECT_EQ(carpet::menu::WindowItem(Command::kNextCarpet).other_shortcut, "Ctrl+Shift+Z");
}

TEST(Texts, ShortcutsParseIntoTheirParts) {
    // A chord lists ctrl, shift, alt, the key and the number of the function key. In a valid one
    // either the key or the number is set and the other is 0: "Ctrl+Shift+Z" gives true, true,
    // false, 'Z', 0 and "Shift+F10" gives false, true, false, 0, 10. Function keys run from 1 to
    // 24. A small letter, a modifier given twice or unknown, and a missing key or modifier are
    // refused.
    const struct {
        std::string_view text;
        bool valid;
        carpet::menu::Chord chord;
    } cases[] = {
        {"Ctrl+C", true, {true, false, false, 'C', 0}},
        {"Ctrl+Shift+Z", true, {true, true, false, 'Z', 0}},
        {"Alt+7", true, {false, false, true, '7', 0}},
        {"F1", true, {false, false, false, 0, 1}},
        {"Shift+F10", true, {false, true, false, 0, 10}},
        {"F24", true, {false, false, false, 0, 24}},
        {"F25", false, {}},
        {"F0", false, {}},
        {"Ctrl+c", false, {}},
        {"Ctrl+Ctrl+C", false, {}},
        {"Meta+C", false, {}},
        {"Ctrl+", false, {}},
        {"+C", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        carpet::menu::Chord chord;
        std::string err;
        ASSERT_EQ(carpet::menu::ParseShortcut(c.text, &chord, &err), c.valid) << c.text;
        if (!c.valid) {
            // The message has to quote the text it refuses, so that a wrong shortcut can be found.
            EXPECT_NE(err.find(c.text), std::string::npos) << err;
            // A refused text has no parts to compare; the empty chord in its case is only a
            // filler.
            continue;
        }
        EXPECT_EQ(chord.ctrl, c.chord.ctrl) << c.text;
        EXPECT_EQ(chord.shift, c.chord.shift) << c.text;
        EXPECT_EQ(chord.alt, c.chord.alt) << c.text;
        EXPECT_EQ(chord.key, c.chord.key) << c.text;
        EXPECT_EQ(chord.function_key, c.chord.function_key) << c.text;
    }
}

// Sets a language for one test and English again after it, whatever the test does.
using InLanguage = language_set::LanguageSet;

TEST(Languages, EveryCatalogueIsOneToChooseAndEnglishIsFirst) {
    const auto languages = carpet::texts::Languages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages[0], "en");
    // These have to be there, but others may be added without a change here.
    for (const std::string_view wanted : {"de", "fr", "es", "pt_BR", "ja", "zh_CN"}) {
        EXPECT_NE(std::find(languages.begin(), languages.end(), wanted), languages.end()) << wanted;
    }
    // An unknown language is refused and leaves the current one as it was.
    EXPECT_FALSE(carpet::texts::SetLanguage("xx"));
    EXPECT_EQ(carpet::texts::Language(), "en");
}

TEST(Languages, TheFirstPreferenceWithACatalogueWins) {
    // Preferences are tried in order, and English is the answer when none fits. Hyphen and
    // underscore count the same, case is ignored, and an encoding or modifier such as ".utf8@euro"
    // is dropped, so "de_CH.utf8@euro" comes down to "de". A bare "pt" or "zh" takes the one
    // catalogue of that language. For Chinese the script or region decides: "zh-Hans" and "zh-SG"
    // get zh_CN, while "zh-TW" goes on to the next preference. "en_GB" is met by English at once,
    // so the "de" after it is not reached.
    const struct {
        std::vector<std::string> preferences;
        std::string_view chosen;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"},
        {{"de-AT"}, "de"},
        {{"de_CH.utf8@euro"}, "de"},
        {{"fr-CA", "en"}, "fr"},
        {{"es_MX.UTF-8"}, "es"},
        {{"pt_BR"}, "pt_BR"},
        {{"pt-br"}, "pt_BR"},
        {{"pt"}, "pt_BR"},
        // Portugal's Portuguese is not Brazil's: the next preference, else English.
        {{"pt_PT.UTF-8", "es"}, "es"},
        {{"pt-PT"}, "en"},
        {{"ja_JP.UTF-8"}, "ja"},
        {{"ja"}, "ja"},
        {{"zh_CN.UTF-8"}, "zh_CN"},
        {{"zh-Hans-CN"}, "zh_CN"},
        {{"zh-Hans"}, "zh_CN"},
        {{"zh-SG"}, "zh_CN"},
        {{"zh"}, "zh_CN"},
        {{"zh-TW", "ja"}, "ja"},
        {{"zh-Hant-HK"}, "en"},
        {{"sv_SE.UTF-8"}, "en"},
        {{"sv", "nb", "de"}, "de"},
        {{"en_GB.UTF-8", "de"}, "en"},
        {{"en-US", "fr"}, "en"},
        {{"C"}, "en"},
        {{""}, "en"},
        {{}, "en"},
    };
    for (const auto& c : cases) {
        // The quotes tell an empty preference from an empty list in a failure message.
        std::string named;
        for (const std::string& preference : c.preferences) {
            named += "\"" + preference + "\" ";
        }
        EXPECT_EQ(carpet::texts::ChooseLanguage(c.preferences), c.chosen) << named;
    }
}

// gettext's order: LANGUAGE's list first, then the locale LC_ALL, LC_MESSAGES or LANG
// names; under the C locale LANGUAGE counts for nothing.
TEST(Languages, TheEnvironmentNamesThemInGettextsOrder) {
    using Variables = std::map<std::string, std::string>;
    // With LANG at de_DE.UTF-8 and LANGUAGE at "fr:es" the list is fr, es and then the locale
    // itself; empty parts, as in ":fr::", are dropped. LC_ALL goes before LC_MESSAGES, and that
    // before LANG, and only the first one set is used. An empty LC_ALL counts as not set. C,
    // C.UTF-8 and POSIX give an empty list, and so does LANGUAGE when no locale is named.
    const struct {
        Variables variables;
        std::vector<std::string> preferences;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:es"}}, {"fr", "es", "de_DE.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ":fr::"}}, {"fr", "de_DE.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}},
         {"es_ES.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, {"de_DE.UTF-8"}},
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, {}},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {}},
        {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, {}},
        {{{"LANGUAGE", "de"}}, {}},
        {{}, {}},
    };
    // The lookup below captures nothing and reaches the variables of its case through this static
    // pointer, so the pointer must be set before each call.
    static const Variables* variables = nullptr;
    for (const auto& c : cases) {
        variables = &c.variables;
        const auto preferences = carpet::texts::EnvironmentPreferences([](const char* name) {
            // Null stands for a variable that is not set, which is different from one set to an
            // empty string. The returned text belongs to the map of the case, which outlives the
            // call.
            const auto found = variables->find(name);
            return found == variables->end() ? static_cast<const char*>(nullptr)
                                             : found->second.c_str();
        });
        std::string named;
        for (const auto& [name, value] : c.variables) {
            named += name + "=" + value + " ";
        }
        EXPECT_EQ(preferences, c.preferences) << named;
    }
}

// Each language's menus: a letter chooses one item there too, and one a keyboard of any
// layout types.
TEST(Languages, EachLanguagesMenusHaveAccessKeysOfTheirOwn) {
    for (const std::string_view language : carpet::texts::Languages()) {
        for (const auto menu : {carpet::menu::WindowMenu(), carpet::menu::PageMenu()}) {
            std::set<char> keys;
            for (const MenuItem& item : menu) {
                if (item.command == Command::kLine) {
                    continue;
                }
                // The language is passed along with the text, so the current language stays
                // English throughout the loop.
                const std::string_view caption = carpet::texts::Get(language, item.caption);
                const char key = carpet::texts::AccessKey(caption);
                // In Japanese or Chinese captions too the mark has to stand before a plain letter
                // or digit. A key taken from a character outside ASCII would be a byte of 0x80 or
                // more, which isalnum refuses in the C locale.
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(key)))
                    << language << ": " << caption;
                EXPECT_TRUE(keys.insert(key).second)
                    << language << ": " << caption << ": '" << key << "' twice";
            }
        }
        // The button is in neither menu, so its key need not differ from theirs; it only has to
        // have one.
        EXPECT_NE(carpet::texts::AccessKey(carpet::texts::Get(language, Text::kOkButton)), 0)
            << language;
    }
}

TEST(Languages, CountsTakeEachLanguagesPluralForm) {
    // Languages draw the line in different places: 0 takes the plural in English and German but
    // the singular in French and Brazilian Portuguese, and Japanese has a single form. The
    // expected texts keep {count}, as Get does not fill it.
    const struct {
        std::string_view language;
        long count;
        std::string_view form;
    } cases[] = {
        {"en", 1, "{count} square"},
        {"en", 0, "{count} squares"},
        {"de", 1, "{count} Quadrat"},
        {"de", 0, "{count} Quadrate"},
        {"de", 9, "{count} Quadrate"},
        {"fr", 0, "{count} carr\u00e9"},
        {"fr", 1, "{count} carr\u00e9"},
        {"fr", 2, "{count} carr\u00e9s"},
        {"pt_BR", 0, "{count} quadrado"},
        {"pt_BR", 2, "{count} quadrados"},
        {"ja", 1, "\u6b63\u65b9\u5f62 {count} \u500b"},
        {"ja", 5, "\u6b63\u65b9\u5f62 {count} \u500b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::texts::Get(c.language, Text::kSquares, c.count), c.form)
            << c.language << " " << c.count;
    }
}

TEST(Languages, CountsAreGroupedAsEachLanguageGroupsThem) {
    // Digits are grouped in threes from the right, so 999 has no separator and 1000 is the first
    // number with one. English, Japanese and Chinese use a comma, German, Spanish and Brazilian
    // Portuguese a point, and French the narrow no-break space U+202F. The longest number is 2^64
    // - 1, the largest the count can hold.
    const struct {
        std::string_view language;
        std::uint64_t count;
        std::string_view written;
    } cases[] = {
        {"en", 48'427'561, "48,427,561"},
        {"de", 48'427'561, "48.427.561"},
        {"es", 48'427'561, "48.427.561"},
        {"pt_BR", 48'427'561, "48.427.561"},
        {"fr", 48'427'561, "48\u202f427\u202f561"},
        {"ja", 48'427'561, "48,427,561"},
        {"zh_CN", 48'427'561, "48,427,561"},
        {"de", 0, "0"},
        {"de", 999, "999"},
        {"de", 1000, "1.000"},
        {"de", 100'000, "100.000"},
        {"en", 18'446'744'073'709'551'615u, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) {
        // Called before the language is set, so the result has to come from the language passed in
        // and not from the current one. The call after it gives no language and has to follow the
        // one just set.
        EXPECT_EQ(carpet::texts::FormatCount(c.language, c.count), c.written) << c.language;
        const InLanguage language(c.language);
        EXPECT_EQ(carpet::texts::FormatCount(c.count), c.written) << c.language;
    }
    // An estimate too large for an integer is grouped the same.
    const InLanguage german("de");
    // These 22 digits do not fit in 64 bits, so they are passed as text. One digit is left over in
    // front of seven groups of three.
    EXPECT_EQ(carpet::texts::GroupDigits("1234567890123456789012"),
              "1.234.567.890.123.456.789.012");
    // German is still set here, so the count inside a longer text is grouped too. The number is 1
    // + 9 + 81 + 729 + 6561 = 7381.
    const std::string line = carpet::recipe::Description(carpet::Pattern::FromMask(0x1FF));
    EXPECT_NE(line.find("7.381 Quadrate"), std::string::npos) << line;
}

// Wordings once mended, which must not come back: German presses are clicks ("Druck"
// reads as printing), flags are digits, not switches.
TEST(Languages, MendedWordingsStayMended) {
    const struct {
        std::string_view language;
        // Searched for as plain text, with case, spaces and line breaks counting. The space after
        // "Druck" keeps longer words that begin with it from matching.
        std::string_view wording;
    } cases[] = {
        {"de", "Druck "},
        {"de", "Druck,"},
        {"de", "Drücke"},
        {"de", "Schalter"},
        {"de", "nimmt keinen Wert"},
        {"de", "über 50\nMillionen"},
        {"fr", "de la recette"},
        {"es", "de la receta"},
        {"es", "se da "},
        {"es", "se esperaban"},
        {"fr", "sont attendus"},
    };
    for (const auto& c : cases) {
        for (const auto& entry : carpet::texts::Table()) {
            // The counts 1 and 2 bring up the singular and the plural of these languages, so a
            // wording cannot hide in one of the two forms.
            for (const long count : {1L, 2L}) {
                const std::string_view text = carpet::texts::Get(c.language, entry.text, count);
                EXPECT_EQ(text.find(c.wording), std::string_view::npos)
                    << c.language << " " << entry.id << ": " << text;
            }
        }
    }
}

// Menus name the modifier keys as the language's keyboards label them.
TEST(Languages, ShortcutsShowTheLanguagesNamesOfTheModifiers) {
    // Only the names of the modifiers are translated: in German "Ctrl+Shift+Z" becomes
    // "Strg+Umschalt+Z", while the letter, the digit and the function key stay. The menus keep the
    // English spelling that ParseShortcut reads, and the translated one is for showing.
    const struct {
        std::string_view language;
        std::string_view shortcut;
        std::string_view shown;
    } cases[] = {
        {"en", "Ctrl+C", "Ctrl+C"},
        {"en", "Ctrl+Shift+Z", "Ctrl+Shift+Z"},
        {"de", "Ctrl+C", "Strg+C"},
        {"de", "Ctrl+Shift+Z", "Strg+Umschalt+Z"},
        {"de", "Alt+7", "Alt+7"},
        {"fr", "Ctrl+Shift+Z", "Ctrl+Maj+Z"},
        {"es", "Shift+F10", "May\u00fas+F10"},
        {"de", "F1", "F1"},
        {"de", "Hyper+C", "Hyper+C"},  // no shortcut: as it is
    };
    for (const auto& c : cases) {
        // Lives for one turn of the loop, so each case starts from English again.
        const InLanguage language(c.language);
        EXPECT_EQ(carpet::menu::ShownShortcut(c.shortcut), c.shown) << c.language;
    }
}

// A screen reader reads nine flags as one large number: every language says the pattern
// by its rows, each cell in a word, so that two patterns are told apart by their words.
TEST(Languages, ThePatternIsSaidRowByRowInWordsInEveryLanguage) {
    // The nine flags are read in threes from the top: 100, 101 and 011 become the three rows, with
    // 1 said as on and 0 as off. The expected words are English, so this comes before any other
    // language is set.
    EXPECT_EQ(carpet::recipe::SaidPattern(*carpet::Pattern::FromBits("100101011")),
              "top row on, off, off; middle row on, off, on; bottom row off, on, on");
    for (const std::string_view language : carpet::texts::Languages()) {
        const InLanguage in(language);
        // All nine cells on and a single cell on differ in eight cells, so a language with the
        // same word for on and off, or with a part left out, is caught by comparing the two.
        const std::string all_on = carpet::recipe::SaidPattern(carpet::Pattern::FromMask(0x1FF));
        const std::string corner = carpet::recipe::SaidPattern(carpet::Pattern::FromMask(0x001));
        const std::string description =
            carpet::recipe::Description(*carpet::Pattern::FromBits("100101011"));
        EXPECT_NE(all_on, corner) << language;
        // A flag that slipped through as a digit would be read aloud as a number.
        EXPECT_EQ(all_on.find_first_of("01"), std::string::npos) << language << ": " << all_on;
        EXPECT_EQ(description.find("100101011"), std::string::npos) << language;
        // The description has to contain the same words that SaidPattern gives in this language,
        // so the two cannot drift apart.
        EXPECT_NE(
            description.find(carpet::recipe::SaidPattern(*carpet::Pattern::FromBits("100101011"))),
            std::string::npos)
            << language << ": " << description;
    }
}

// What a face shows once it has chosen: menus, messages and the recipe's line for people.
TEST(Languages, ALanguageSetAtStartIsWhatEveryTextSays) {
    // Kept from before the language changes, to be compared with the text after it has changed
    // back.
    const std::string english = carpet::recipe::Description(carpet::Pattern::FromMask(0x1FF));
    {
        // The block around this object ends its life, and with it the German texts, before the
        // last checks.
        const InLanguage german("de");
        EXPECT_EQ(carpet::texts::Language(), "de");
        EXPECT_EQ(carpet::texts::Get(Text::kCopyPictureItem), "Bild &kopieren");
        EXPECT_EQ(
            carpet::texts::Format(Text::kOpenFailedText, {{"file", "a.png"}, {"reason", "r"}}),
            "Aus a.png wurde kein Teppich ge\u00f6ffnet:\nr");
        const std::string line = carpet::recipe::Description(carpet::Pattern::FromMask(0x1FF));
        EXPECT_NE(line.find("Teppich"), std::string::npos) << line;
        // The closing bracket makes sure that the plural is the last word inside the brackets, not
        // just somewhere in the line.
        EXPECT_NE(line.find("Quadrate)"), std::string::npos) << line;
    }
    // The same call gives the English line again, so no German text is kept from the earlier call.
    EXPECT_EQ(carpet::recipe::Description(carpet::Pattern::FromMask(0x1FF)), english);
    EXPECT_EQ(carpet::texts::Get(Text::kCopyPictureItem), "&Copy picture");
}

}  // namespace
