#include "carpet/texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <span>
#include <string>

#include "carpet/pattern.hpp"
#include "carpet/recipe.hpp"

namespace {

using carpet::texts::Command;
using carpet::texts::MenuItem;
using carpet::texts::Text;

std::string Of(std::span<const MenuItem> menu, const MenuItem& item) {
    return std::string(carpet::texts::Get(item.caption)) + " in the " +
           (menu.data() == carpet::texts::WindowMenu().data() ? "windows'" : "page's") + " menu";
}

TEST(Texts, EachHasAStableIdOfItsOwn) {
    std::set<std::string_view> ids;
    for (const auto& entry : carpet::texts::Table()) {
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.id << " twice";
        EXPECT_FALSE(entry.english.empty()) << entry.id;
        for (const char c : entry.id) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '.' || c == '-') << entry.id;
        }
    }
}

// A catalogue keeps the braces as they are, so each must open a name it can keep.
TEST(Texts, EveryBraceOpensANamedPlaceholderAndPluralsNameTheSame) {
    for (const auto& entry : carpet::texts::Table()) {
        for (const std::string_view form : {entry.english, entry.english_plural}) {
            const auto opened = std::count(form.begin(), form.end(), '{');
            EXPECT_EQ(static_cast<std::size_t>(opened), carpet::texts::Placeholders(form).size())
                << entry.id << ": " << form;
        }
        if (!entry.english_plural.empty()) {
            EXPECT_EQ(carpet::texts::Placeholders(entry.english),
                      carpet::texts::Placeholders(entry.english_plural))
                << entry.id;
        }
    }
}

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

TEST(Texts, FailuresNameTheFileAndTheReason) {
    EXPECT_EQ(carpet::texts::Format(Text::kSaveFailedText,
                                    {{"file", "/tmp/a b.png"}, {"reason", "No space left"}}),
              "The picture could not be saved to /tmp/a b.png:\nNo space left");
    EXPECT_EQ(carpet::texts::Format(Text::kOpenFailedText,
                                    {{"file", "C:\\a.png"}, {"reason", "It has no recipe."}}),
              "No carpet was opened from C:\\a.png:\nIt has no recipe.");
}

TEST(Texts, CountsTakeTheirPluralForm) {
    EXPECT_EQ(carpet::texts::Get(Text::kSquares, 1), "{count} square");
    EXPECT_EQ(carpet::texts::Get(Text::kSquares, 5), "{count} squares");
    EXPECT_EQ(carpet::texts::Get(Text::kSquares, 0), "{count} squares");
    EXPECT_EQ(carpet::texts::Get(Text::kAreaName, 2), "Carpet");
}

// Pictures will not all be five levels deep: the line for people names no depth.
TEST(Texts, TheCarpetsDescriptionNamesNoDepth) {
    const std::string line = carpet::recipe::Description(carpet::Pattern::FromMask(0x1FF));
    EXPECT_EQ(line.find("level"), std::string::npos) << line;
    EXPECT_EQ(line.find("five"), std::string::npos) << line;
    EXPECT_EQ(carpet::texts::Get(Text::kPageDescription).find("five"), std::string_view::npos);
}

TEST(Texts, AccessKeysAreMarkedWithAnAmpersand) {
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
    for (const auto menu : {carpet::texts::WindowMenu(), carpet::texts::PageMenu()}) {
        std::set<char> keys;
        std::set<std::string_view> shortcuts;
        for (const MenuItem& item : menu) {
            if (item.command == Command::kLine) {
                continue;
            }
            const std::string_view caption = carpet::texts::Get(item.caption);
            const char key = carpet::texts::AccessKey(caption);
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(key))) << Of(menu, item);
            EXPECT_TRUE(keys.insert(key).second) << Of(menu, item) << ": '" << key << "' twice";
            for (const std::string_view shortcut : {item.shortcut, item.other_shortcut}) {
                if (shortcut.empty()) {
                    continue;
                }
                carpet::texts::Chord chord;
                std::string err;
                EXPECT_TRUE(carpet::texts::ParseShortcut(shortcut, &chord, &err)) << err;
                EXPECT_TRUE(shortcuts.insert(shortcut).second) << shortcut << " twice";
            }
        }
    }
}

// A command the page and the windows both offer reads and answers the same in both.
TEST(Texts, TheWindowsAndThePageNameACommandTheSame) {
    for (const MenuItem& page : carpet::texts::PageMenu()) {
        for (const MenuItem& window : carpet::texts::WindowMenu()) {
            if (page.command == window.command && page.command != Command::kLine) {
                EXPECT_EQ(page.caption, window.caption);
                EXPECT_EQ(page.shortcut, window.shortcut);
                EXPECT_EQ(page.other_shortcut, window.other_shortcut);
                EXPECT_EQ(page.enabled, window.enabled);
            }
        }
    }
    EXPECT_EQ(carpet::texts::WindowItem(Command::kNextCarpet).other_shortcut, "Ctrl+Shift+Z");
}

TEST(Texts, ShortcutsParseIntoTheirParts) {
    const struct {
        std::string_view text;
        bool valid;
        carpet::texts::Chord chord;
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
        carpet::texts::Chord chord;
        std::string err;
        ASSERT_EQ(carpet::texts::ParseShortcut(c.text, &chord, &err), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_NE(err.find(c.text), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(chord.ctrl, c.chord.ctrl) << c.text;
        EXPECT_EQ(chord.shift, c.chord.shift) << c.text;
        EXPECT_EQ(chord.alt, c.chord.alt) << c.text;
        EXPECT_EQ(chord.key, c.chord.key) << c.text;
        EXPECT_EQ(chord.function_key, c.chord.function_key) << c.text;
    }
}

}  // namespace
