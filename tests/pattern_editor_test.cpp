/*
 * Checks the editor behind the pattern dialog: a pattern of three by three cells, one of which has
 * the focus. An editor starts from a pattern, changes it through toggles or by taking one of its
 * nine neighbours, and gives it back as a preview, as spoken names or as the chosen carpet. Cells
 * count from 1 by row and column, while neighbours count from 0 in the order of the flags. The
 * last tests follow a chosen carpet into the press history and look for the command in the menus.
 */
#include "carpet/pattern_editor.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "carpet/menu_model.hpp"
#include "carpet/press_state.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"

namespace {

using carpet::Pattern;
using carpet::PatternEditor;
using Cell = PatternEditor::Cell;
using Move = PatternEditor::Move;

Pattern Bits(const char* bits) {
    // FromBits gives an optional, which is dereferenced unchecked, so pass nine 0/1 flags only.
    return *Pattern::FromBits(bits);
}

// Restores English however a test ends.
struct InLanguage {
    explicit InLanguage(std::string_view language) { carpet::texts::SetLanguage(language); }
    ~InLanguage() { carpet::texts::SetLanguage("en"); }
    // A copy's destructor would set English while the first object still needs its language.
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

TEST(PatternEditor, StartsFromThePatternOnScreenAtTheTopLeftCell) {
    const PatternEditor editor(Bits("010111010"));
    EXPECT_EQ(editor.Pattern(), Bits("010111010"));
    EXPECT_EQ(editor.Focus(), (Cell{1, 1}));
    // An editor made without a pattern starts from the default one, which has no cell on.
    EXPECT_EQ(PatternEditor().Pattern(), Pattern());
}

// The flag of a cell is at (row - 1) * 3 + (column - 1), counted from 0: row 2, column 3 is flag
// 5, so 111111111 becomes 111110111. The last five rows name cells outside the grid, on each of
// its four sides, where Toggle must change nothing.
TEST(PatternEditor, TogglesOneCellAtATime) {
    struct Case {
        const char* start;
        Cell cell;
        const char* expected;
    };
    const Case cases[] = {
        {"000000000", {1, 1}, "100000000"}, {"111111111", {2, 3}, "111110111"},
        {"010111010", {3, 3}, "010111011"}, {"010111010", {2, 2}, "010101010"},
        {"010111010", {0, 1}, "010111010"}, {"010111010", {3, 4}, "010111010"},
        {"010111010", {4, 1}, "010111010"}, {"010111010", {1, 0}, "010111010"},
    };
    for (const Case& c : cases) {
        PatternEditor editor(Bits(c.start));
        editor.Toggle(c.cell);
        EXPECT_EQ(editor.Pattern().ToBits(), c.expected)
            << c.start << " at " << c.cell.row << "," << c.cell.column;
        editor.Toggle(c.cell);
        EXPECT_EQ(editor.Pattern().ToBits(), c.start) << "twice is none";
    }
}

TEST(PatternEditor, SpaceTogglesTheFocusedCell) {
    PatternEditor editor;
    editor.SetFocus({3, 2});
    // Row 3, column 2 is flag 7, which is the only one to turn on in the empty pattern.
    editor.ToggleFocused();
    EXPECT_EQ(editor.Pattern().ToBits(), "000000010");
    editor.SetFocus({0, 2});  // outside: the focus stays
    EXPECT_EQ(editor.Focus(), (Cell{3, 2}));
}

// The focus moves as in a grid of toggle buttons: it stops at the edge and never wraps.
TEST(PatternEditor, ArrowsStopAtTheEdges) {
    struct Case {
        Cell from;
        Move move;
        Cell to;
        bool moved;
    };
    const Case cases[] = {
        {{1, 1}, Move::kUp, {1, 1}, false},      {{1, 1}, Move::kLeft, {1, 1}, false},
        {{1, 1}, Move::kRight, {1, 2}, true},    {{1, 1}, Move::kDown, {2, 1}, true},
        {{1, 3}, Move::kRight, {1, 3}, false},   {{3, 1}, Move::kDown, {3, 1}, false},
        {{3, 3}, Move::kRight, {3, 3}, false},   {{3, 3}, Move::kDown, {3, 3}, false},
        {{2, 2}, Move::kUp, {1, 2}, true},       {{2, 2}, Move::kLeft, {2, 1}, true},
        {{2, 3}, Move::kRowStart, {2, 1}, true}, {{2, 1}, Move::kRowStart, {2, 1}, false},
        {{3, 1}, Move::kRowEnd, {3, 3}, true},   {{3, 3}, Move::kRowEnd, {3, 3}, false},
    };
    for (const Case& c : cases) {
        PatternEditor editor(Bits("101010101"));
        editor.SetFocus(c.from);
        // The result says whether the focus moved: a move at the edge, or kRowStart when already
        // in column 1, gives false.
        EXPECT_EQ(editor.MoveFocus(c.move), c.moved) << c.from.row << "," << c.from.column;
        EXPECT_EQ(editor.Focus(), c.to) << c.from.row << "," << c.from.column;
        // The pattern has cells both on and off, so a toggle by mistake would show wherever the
        // focus lands.
        EXPECT_EQ(editor.Pattern(), Bits("101010101")) << "moving toggles nothing";
    }
}

TEST(PatternEditor, NeighboursDifferInOneCellEachInCellOrder) {
    const PatternEditor editor(Bits("010111010"));
    const char* const expected[] = {"110111010", "000111010", "011111010", "010011010", "010101010",
                                    "010110010", "010111110", "010111000", "010111011"};
    const auto neighbours = editor.Neighbours();
    for (int i = 0; i < PatternEditor::kNeighbours; ++i) {
        EXPECT_EQ(neighbours[static_cast<std::size_t>(i)].ToBits(), expected[i]) << i;
        // Neighbour(i) and the whole list must agree, since a caller may use either one.
        EXPECT_EQ(editor.Neighbour(i), neighbours[static_cast<std::size_t>(i)]) << i;
        // Neighbour i belongs to row i / 3 + 1 and column i % 3 + 1, so neighbour 5 is row 2,
        // column 3.
        const Cell cell = PatternEditor::NeighbourCell(i);
        EXPECT_NE(neighbours[static_cast<std::size_t>(i)](cell.row, cell.column),
                  editor.Pattern()(cell.row, cell.column))
            << i;
    }
}

TEST(PatternEditor, ChoosingANeighbourEditsItAndKeepsTheFocus) {
    PatternEditor editor(Bits("000000000"));
    editor.SetFocus({2, 3});
    // Neighbour 4 switches the middle cell, which is not the focused one, so a focus that followed
    // the edit would be noticed.
    editor.SetPattern(editor.Neighbour(4));
    EXPECT_EQ(editor.Pattern().ToBits(), "000010000");
    EXPECT_EQ(editor.Focus(), (Cell{2, 3}));
    // The neighbours follow the new pattern: the same number now switches the middle cell off
    // again.
    EXPECT_EQ(editor.Neighbour(4).ToBits(), "000000000") << "and back again";
}

TEST(PatternEditor, NamesCellsAndNeighboursInTheLanguageSet) {
    struct Case {
        const char* language;
        const char* cell_2_3;          // on in the pattern
        const char* cell_1_1;          // off
        const char* neighbour_prefix;  // neighbour 5: row 2, column 3 switched off
    };
    const Case cases[] = {
        {"en", "row 2, column 3, on", "row 1, column 1, off", "row 2, column 3 switched off: "},
        {"de", "Zeile 2, Spalte 3, an", "Zeile 1, Spalte 1, aus",
         "Zeile 2, Spalte 3 ausgeschaltet: "},
    };
    const PatternEditor editor(Bits("010111010"));
    for (const Case& c : cases) {
        // The language lasts for one turn of the loop; the destructor sets English before the next
        // row.
        const InLanguage language(c.language);
        EXPECT_EQ(editor.CellName({2, 3}), c.cell_2_3) << c.language;
        EXPECT_EQ(editor.CellName({1, 1}), c.cell_1_1) << c.language;
        // The name is the change followed by the description of the resulting pattern, not of the
        // one being edited.
        EXPECT_EQ(editor.NeighbourName(5),
                  c.neighbour_prefix + carpet::recipe::Description(editor.Neighbour(5)))
            << c.language;
        EXPECT_EQ(editor.Description(), carpet::recipe::Description(editor.Pattern()));
    }
    // Row 0 is outside the grid and neighbours end at 8, so both names are empty.
    EXPECT_EQ(editor.CellName({0, 3}), "");
    EXPECT_EQ(editor.NeighbourName(9), "");
}

// A listener tells the nine neighbours apart by their names alone.
TEST(PatternEditor, EveryLanguageNamesTheNeighboursApart) {
    // Two corners are on and the rest off, so the names include cells switched on as well as off.
    const PatternEditor editor(Bits("100000001"));
    for (const std::string_view code : carpet::texts::Languages()) {
        const InLanguage language(code);
        std::set<std::string> names;
        for (int i = 0; i < PatternEditor::kNeighbours; ++i) {
            names.insert(editor.NeighbourName(i));
        }
        // The set drops equal names, so two neighbours that sound alike would leave fewer than
        // nine.
        EXPECT_EQ(names.size(), static_cast<std::size_t>(PatternEditor::kNeighbours)) << code;
        EXPECT_NE(editor.CellName({1, 1}), editor.CellName({3, 2})) << code;
    }
}

// The preview is what carpet-render --size N draws for the pattern: depth auto.
TEST(PatternEditor, PreviewIsTheSizedPictureAtDepthAuto) {
    const Pattern pattern = Bits("111101111");
    // 27 and 81 are powers of three, 135 is five times 27, and 200 does not divide by three, so
    // the sizes cover both even and uneven splitting.
    for (const std::int32_t size : {27, 81, 135, 200}) {
        carpet::RasterCanvas expected(carpet::kWhite, size, size);
        carpet::DrawSizedPicture(expected, pattern, size, carpet::AutoDepth(size));
        const carpet::RasterCanvas preview = PatternEditor(pattern).Preview(size);
        // The sizes are asserted first because At(0, 0) below needs a canvas that has pixels.
        ASSERT_EQ(preview.Width(), size);
        ASSERT_EQ(preview.Height(), size);
        EXPECT_EQ(preview.Pixels(), expected.Pixels()) << size;
        EXPECT_EQ(preview.At(0, 0), carpet::kBlack) << "the outline at the edge";
    }
    // A size of zero or less gives an empty canvas instead of a failure.
    EXPECT_EQ(PatternEditor::Preview(pattern, 0).Width(), 0);
    EXPECT_EQ(PatternEditor::Preview(pattern, -5).Width(), 0);
}

// OK: the carpet goes into the history as any shown one does, names no tick count, and
// the next press draws what it would have drawn.
TEST(PatternEditor, ChosenCarpetNamesThePatternAloneAndLeavesTheRandomSource) {
    // This run has the same two presses without an edit between them and serves as the measure for
    // the last check.
    carpet::PressState untouched;
    untouched.Press(1234);
    untouched.Press(5678);

    carpet::PressState presses;
    presses.Press(1234);
    // The editor works on its own pattern; the history learns of the edit only through Show below.
    PatternEditor editor(presses.Pattern());
    editor.Toggle({2, 2});
    const carpet::NamedCarpet chosen = editor.Chosen();
    EXPECT_EQ(chosen.pattern, editor.Pattern());
    EXPECT_EQ(chosen.tick_count, std::nullopt);
    EXPECT_EQ(carpet::LinkFragment(chosen), "pattern=" + editor.Pattern().ToBits());
    presses.Show(chosen);
    EXPECT_EQ(presses.Pattern(), editor.Pattern());
    EXPECT_EQ(presses.TickCount(), std::nullopt);
    // The recipe must leave the tick count out too, or a saved file would credit the edited
    // pattern to a press.
    EXPECT_EQ(carpet::recipe::ValueOf(presses.Recipe("carpet"), carpet::recipe::kTickCountKey),
              std::nullopt);
    ASSERT_TRUE(presses.Back());
    EXPECT_EQ(presses.TickCount(), 1234u) << "Ctrl+Z brings back the one before";
    presses.Press(5678);
    // Equal patterns mean that neither Show nor Back took anything from the random sequence.
    EXPECT_EQ(presses.Pattern(), untouched.Pattern());
}

TEST(PatternEditor, MenuItemIsOfferedAlwaysInBothMenus) {
    using carpet::menu::Command;
    const carpet::menu::MenuItem& item = carpet::menu::WindowItem(Command::kEditPattern);
    EXPECT_EQ(item.command, Command::kEditPattern);
    EXPECT_EQ(item.enabled, carpet::menu::EnabledWhen::kAlways);
    EXPECT_FALSE(item.shortcut.empty());
    int in_page = 0;
    for (const carpet::menu::MenuItem& page : carpet::menu::PageMenu()) {
        in_page += page.command == Command::kEditPattern ? 1 : 0;
    }
    // Counting instead of searching also catches a command listed twice in the page's menu.
    EXPECT_EQ(in_page, 1);
}

}  // namespace
