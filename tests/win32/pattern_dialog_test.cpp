// The Edit pattern dialog as a user drives it: keys typed and clicks made through the
// system's input queue, what the toggles show and a screen reader hears, the neighbours,
// the preview and OK's carpet against carpet-render's pictures, and the dialog at
// another DPI. Run in the build's prefix (96 DPI), and by at_dpi.sh in a prefix whose
// LogPixels is CARPET_EXPECTED_DPI, there for the dialog alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/pattern_editor.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/texts.hpp"
#include "form1_layout.hpp"
#include "form_fixture.hpp"
#include "forms/text.hpp"
#include "pattern_dialog.hpp"
#include "png_pixels.hpp"
#include "shown_text.hpp"
#include "text_fit.hpp"

namespace {

using carpet::PatternEditor;
using carpet_test::CountDifferences;
using win32_test::Pump;
using win32_test::PumpUntil;
using win32_test::TypeKeys;
using Cell = PatternEditor::Cell;

// The pattern the carpet-render pictures were drawn of: 101011110 with row 2, column 2
// switched off, which the tests reach by keys.
constexpr const char* kEditedPattern = "101001110";
constexpr const char* kStartPattern = "101011110";

int ExpectedDpi() {
    const char* dpi = std::getenv("CARPET_EXPECTED_DPI");
    return dpi == nullptr ? 96 : std::atoi(dpi);
}

int Scaled(int value, int dpi) {
    return MulDiv(value, dpi, 96);
}

std::wstring WindowsPath(const std::string& unix_path) {
    std::wstring path = L"Z:" + forms::Widen(unix_path);
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return path;
}

// carpet-render's picture of the edited pattern: "area" for the drawing area as the
// window shows it, "preview-SIZE" for --size SIZE (depth auto).
std::vector<carpet::Pixel> ReferencePixels(const std::string& name) {
    return win32_test::DecodePng(win32_test::ReadFileBytes(
        WindowsPath(std::string(CARPET_REFERENCES) + "/" + name + ".png")));
}

int IndexOf(Cell cell) {
    return (cell.row - 1) * 3 + (cell.column - 1);
}

// The pixels of a rectangle of a window's client area, row by row.
std::vector<carpet::Pixel> PixelsIn(const win32_test::ClientPixels& client, const RECT& part) {
    std::vector<carpet::Pixel> pixels;
    for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
            pixels.push_back(client.At(x, y));
        }
    }
    return pixels;
}

// What a button's bitmap holds, 0x00RRGGBB row by row from the top, and its side.
std::vector<carpet::Pixel> BitmapPixels(HWND button, int* side) {
    const auto bitmap =
        reinterpret_cast<HBITMAP>(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP shape{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof shape, &shape) == 0) {
        *side = 0;
        return {};
    }
    *side = shape.bmWidth;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<carpet::Pixel> pixels(static_cast<std::size_t>(shape.bmWidth) *
                                      static_cast<std::size_t>(shape.bmHeight));
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(shape.bmHeight), pixels.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (carpet::Pixel& p : pixels) {
        p &= 0x00FFFFFFu;
    }
    return pixels;
}

// Restores English however a test ends.
struct InLanguage {
    explicit InLanguage(std::string_view language) { carpet::texts::SetLanguage(language); }
    ~InLanguage() { carpet::texts::SetLanguage("en"); }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

// The windows whose accessible name changed while it was set, as a screen reader hears of
// it: an out-of-context hook, called from the message loop.
class NameChanges {
  public:
    NameChanges() {
        seen_ = &windows_;
        hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, Heard,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~NameChanges() {
        if (hook_ != nullptr) {
            UnhookWinEvent(hook_);
        }
        seen_ = nullptr;
    }
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;

    bool Heard(HWND window) const {
        return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
    }

  private:
    static void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) {
        if (seen_ != nullptr) {
            seen_->push_back(window);
        }
    }
    static inline std::vector<HWND>* seen_ = nullptr;
    std::vector<HWND> windows_;
    HWINEVENTHOOK hook_ = nullptr;
};

// A left click at the middle of a window, as the mouse makes it.
void ClickAt(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    INPUT events[3] = {};
    for (INPUT& event : events) {
        event.type = INPUT_MOUSE;
        event.mi.dx = ((place.left + place.right) / 2) * 65536 / screen_width;
        event.mi.dy = ((place.top + place.bottom) / 2) * 65536 / screen_height;
    }
    events[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    events[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    events[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, events, sizeof(INPUT));
}

class PatternDialogTest : public win32_test::FormTest {
  protected:
    // The dialog beside the window, not modal, so that this thread types into it and
    // looks at it; the focus on its first cell.
    void OpenEditor(const char* bits) {
        editor_ = std::make_unique<TPatternForm>(*carpet::Pattern::FromBits(bits));
        editor_->Owner = Window();
        std::string err;
        ASSERT_TRUE(editor_->CreateHandle(&err)) << err;
        editor_->CentreOnOwner();
        ASSERT_TRUE(editor_->Show(&err)) << err;
        SetForegroundWindow(editor_->Handle());
        ASSERT_TRUE(PumpUntil([&] {
            return GetFocus() == CellWindow({1, 1});
        })) << "the first cell has no focus";
    }

    HWND CellWindow(Cell cell) const {
        return editor_->Cells[static_cast<std::size_t>(IndexOf(cell))].Handle();
    }
    HWND NeighbourWindow(int index) const {
        return editor_->NeighbourButtons[static_cast<std::size_t>(index)].Handle();
    }

    // Keys typed one after the other, each handled before the next.
    static void Type(const std::vector<WORD>& keys) {
        for (const WORD key : keys) {
            TypeKeys({key});
            Settle();
        }
    }
    static void Settle() {
        PumpUntil([] { return false; }, 80);
        PumpUntil([] { return GetQueueStatus(QS_ALLINPUT) == 0; });
    }

    // The cells show this pattern, pushed in where on.
    void ExpectCellsShow(const std::string& bits, const std::string& when) {
        std::string shown;
        for (int index = 0; index < 9; ++index) {
            const HWND cell = editor_->Cells[static_cast<std::size_t>(index)].Handle();
            shown += SendMessageW(cell, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
        }
        EXPECT_EQ(shown, bits) << when;
        EXPECT_EQ(editor_->Editor().Pattern().ToBits(), bits) << when;
    }

    // The preview on screen is carpet-render's picture of the pattern at its size.
    void ExpectPreview(int side, const std::string& when) {
        UpdateWindow(editor_->Handle());
        const RECT box = editor_->PreviewBox.ScaledBounds();
        ASSERT_EQ(box.right - box.left, side) << when;
        const auto shown = PixelsIn(win32_test::ReadClient(editor_->Handle()), box);
        const auto expected = ReferencePixels("preview-" + std::to_string(side));
        EXPECT_EQ(CountDifferences(shown, expected), 0) << when;
    }

    std::unique_ptr<TPatternForm> editor_;
};

// Arrows move between the cells and stop at the grid's edge, Home and End go to the
// row's ends, Space switches the focused cell; the toggles and the core agree.
TEST_F(PatternDialogTest, ArrowsMoveBetweenCellsAndSpaceSwitchesOne) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<WORD> keys;
        Cell focus;
        const char* shown;
    };
    const Case cases[] = {
        {"space switches the first cell", "000000000", {VK_SPACE}, {1, 1}, "100000000"},
        {"space twice switches it back", "100000000", {VK_SPACE, VK_SPACE}, {1, 1}, "100000000"},
        {"the focus stops at the edges",
         "000000000",
         {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_SPACE},
         {3, 3},
         "000000001"},
        {"left and up",
         "111111111",
         {VK_END, VK_DOWN, VK_LEFT, VK_SPACE, VK_UP, VK_SPACE, VK_UP, VK_LEFT},
         {1, 1},
         "101101111"},
        {"home and end",
         "000000000",
         {VK_DOWN, VK_END, VK_SPACE, VK_HOME, VK_SPACE},
         {2, 1},
         "000101000"},
    };
    for (const Case& c : cases) {
        OpenEditor(c.start);
        Type(c.keys);
        EXPECT_EQ(GetFocus(), CellWindow(c.focus)) << c.name;
        EXPECT_EQ(editor_->Editor().Focus(), c.focus) << c.name;
        ExpectCellsShow(c.shown, c.name);
        editor_.reset();
    }
}

TEST_F(PatternDialogTest, AClickSwitchesTheCellAndTakesTheFocus) {
    OpenEditor("000000000");
    ClickAt(CellWindow({2, 3}));
    ASSERT_TRUE(PumpUntil([&] { return editor_->Editor().Pattern().ToBits() == "000001000"; }));
    EXPECT_EQ(GetFocus(), CellWindow({2, 3}));
    EXPECT_EQ(editor_->Editor().Focus(), (Cell{2, 3}));
    ExpectCellsShow("000001000", "clicked");
}

// The labels' access keys go to the grid they name, on the button last focused there,
// and switch nothing.
TEST_F(PatternDialogTest, AccessKeysMoveTheFocusAndSwitchNothing) {
    OpenEditor(kStartPattern);
    Type({VK_DOWN, VK_RIGHT});
    TypeKeys({VK_MENU, 'N'});
    Settle();
    EXPECT_EQ(GetFocus(), NeighbourWindow(0));
    TypeKeys({VK_MENU, 'P'});
    Settle();
    EXPECT_EQ(GetFocus(), CellWindow({2, 2}));
    ExpectCellsShow(kStartPattern, "after the access keys");
}

// Enter is OK wherever the focus is in the grids, Escape is Cancel.
TEST_F(PatternDialogTest, EnterIsOkAndEscapeIsCancel) {
    struct Case {
        const char* name;
        std::vector<WORD> keys;
        int result;
    };
    const Case cases[] = {
        {"enter on a cell", {VK_SPACE, VK_RETURN}, forms::mrOk},
        {"enter on a neighbour", {VK_TAB, VK_RIGHT, VK_RETURN}, forms::mrOk},
        {"escape", {VK_SPACE, VK_ESCAPE}, forms::mrCancel},
    };
    for (const Case& c : cases) {
        OpenEditor(kStartPattern);
        Type(c.keys);
        EXPECT_EQ(editor_->ModalResult, c.result) << c.name;
        editor_.reset();
    }
}

// Each cell is named by its place and state in the language shown, the name follows the
// state, and a screen reader hears that it changed.
TEST_F(PatternDialogTest, TheCellsAreNamedInTheLanguageShown) {
    struct Case {
        std::string_view language;
        const wchar_t* first_on;
        const wchar_t* first_off;
        const wchar_t* sixth;
    };
    const Case cases[] = {
        {"en", L"row 1, column 1, on", L"row 1, column 1, off", L"row 2, column 3, off"},
        {"de", L"Zeile 1, Spalte 1, an", L"Zeile 1, Spalte 1, aus", L"Zeile 2, Spalte 3, aus"},
    };
    for (const Case& c : cases) {
        const InLanguage language(c.language);
        const std::string where(c.language);
        OpenEditor("100000000");
        EXPECT_EQ(win32_test::AccessibleTextOf(CellWindow({1, 1}), false), c.first_on) << where;
        EXPECT_EQ(win32_test::AccessibleTextOf(CellWindow({2, 3}), false), c.sixth) << where;
        const NameChanges changes;
        Type({VK_SPACE});
        EXPECT_EQ(win32_test::AccessibleTextOf(CellWindow({1, 1}), false), c.first_off) << where;
        EXPECT_TRUE(PumpUntil([&] {
            return changes.Heard(CellWindow({1, 1}));
        })) << where
            << ": no name change told";
        editor_.reset();
    }
}

// Tab goes from the cells to the neighbours; a neighbour chosen is the pattern edited:
// the cells, the preview and every neighbour show it, and the focus stays.
TEST_F(PatternDialogTest, ANeighbourChosenIsThePatternEdited) {
    OpenEditor(kStartPattern);
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(win32_test::AccessibleTextOf(NeighbourWindow(index), false),
                  forms::Widen(editor_->Editor().NeighbourName(index)))
            << index;
    }
    Type({VK_TAB, VK_RIGHT, VK_DOWN});
    ASSERT_EQ(GetFocus(), NeighbourWindow(4));
    EXPECT_EQ(win32_test::AccessibleTextOf(NeighbourWindow(4), false)
                  .rfind(L"row 2, column 2 switched off: ", 0),
              0u);
    Type({VK_SPACE});
    ExpectCellsShow(kEditedPattern, "neighbour chosen");
    EXPECT_EQ(GetFocus(), NeighbourWindow(4));
    EXPECT_EQ(win32_test::AccessibleTextOf(NeighbourWindow(4), false)
                  .rfind(L"row 2, column 2 switched on: ", 0),
              0u);
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(win32_test::AccessibleTextOf(NeighbourWindow(index), false),
                  forms::Widen(editor_->Editor().NeighbourName(index)))
            << index;
    }
    ExpectPreview(Scaled(TPatternForm::kPreviewSide, ExpectedDpi()), "neighbour chosen");
    // Back to the cells, on the cell that had the focus.
    TypeKeys({VK_SHIFT, VK_TAB});
    Settle();
    EXPECT_EQ(GetFocus(), CellWindow({1, 1}));
}

// Each neighbour's button shows its carpet as the core draws it at the button's size.
TEST_F(PatternDialogTest, TheNeighboursShowTheirCarpets) {
    OpenEditor(kStartPattern);
    for (int index = 0; index < 9; ++index) {
        int side = 0;
        const auto shown = BitmapPixels(NeighbourWindow(index), &side);
        ASSERT_GT(side, 0) << index;
        const auto expected = PatternEditor::Preview(editor_->Editor().Neighbour(index), side);
        EXPECT_EQ(CountDifferences(shown, expected.Pixels()), 0) << index;
    }
}

// Every language's labels and buttons are whole in the dialog.
TEST_F(PatternDialogTest, TheLabelsAndButtonsHoldEveryLanguageWhole) {
    std::vector<std::string_view> languages{"en"};
    for (const std::string_view language : carpet::texts::Languages()) {
        languages.push_back(language);
    }
    for (const std::string_view language : languages) {
        const InLanguage shown(language);
        OpenEditor("000000000");
        const std::string where(language);
        std::vector<std::string> clipped;
        EnumChildWindows(editor_->Handle(), win32_test::HeldWhole,
                         reinterpret_cast<LPARAM>(&clipped));
        EXPECT_EQ(clipped, std::vector<std::string>{}) << where;
        win32_test::ExpectTextsFit(editor_->Handle(),
                                   {editor_->CellsLabel.Handle(), editor_->PreviewLabel.Handle(),
                                    editor_->NeighboursLabel.Handle(), editor_->OkButton.Handle(),
                                    editor_->CancelButton1.Handle()},
                                   where);
        editor_.reset();
    }
}

// Moved to a monitor of another DPI, the dialog's controls are scaled, the preview is
// carpet-render's picture at the scaled size and the neighbours' carpets are drawn
// afresh for their buttons; and all as it was on the way back.
TEST_F(PatternDialogTest, AMoveToAnotherDpiScalesTheDialog) {
    OpenEditor(kEditedPattern);
    const int start = ExpectedDpi();
    ASSERT_EQ(editor_->Dpi(), start);
    for (const int dpi : {start == 96 ? 144 : 96, start}) {
        RECT outer{};
        RECT client{};
        GetWindowRect(editor_->Handle(), &outer);
        GetClientRect(editor_->Handle(), &client);
        const int frame_width = outer.right - outer.left - client.right;
        const int frame_height = outer.bottom - outer.top - client.bottom;
        RECT suggested{outer.left, outer.top,
                       outer.left + MulDiv(client.right, dpi, editor_->Dpi()) + frame_width,
                       outer.top + MulDiv(client.bottom, dpi, editor_->Dpi()) + frame_height};
        SendMessageW(editor_->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump();
        const std::string when = "at " + std::to_string(dpi) + " DPI";
        ASSERT_EQ(editor_->Dpi(), dpi) << when;
        RECT cell{};
        GetClientRect(CellWindow({1, 1}), &cell);
        EXPECT_EQ(cell.right, Scaled(TPatternForm::kCellSide, dpi)) << when;
        ExpectPreview(Scaled(TPatternForm::kPreviewSide, dpi), when);
        // The picture inside the button's frame, 6 pixels each side at 96 DPI.
        int side = 0;
        const auto shown = BitmapPixels(NeighbourWindow(8), &side);
        EXPECT_EQ(side, Scaled(TPatternForm::kCellSide, dpi) - 2 * Scaled(6, dpi)) << when;
        EXPECT_EQ(CountDifferences(
                      shown, PatternEditor::Preview(editor_->Editor().Neighbour(8), side).Pixels()),
                  0)
            << when;
    }
}

// Through the window as a user meets it: the pasted carpet, Ctrl+M, keys in the modal
// dialog from another thread (the dialog's loop runs on this one).
class PatternThroughMenuTest : public PatternDialogTest {
  protected:
    void SetUp() override {
        PatternDialogTest::SetUp();
        ASSERT_TRUE(OpenClipboard(Window()));
        EmptyClipboard();
        const std::wstring text = forms::Widen(kStartPattern);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        ASSERT_NE(memory, nullptr);
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        TypeKeys({VK_CONTROL, 'V'});
        ASSERT_TRUE(PumpUntil([&] { return form_->Pattern().ToBits() == kStartPattern; }));
    }

    // Ctrl+M, then these keys typed into the dialog once it shows; whether it showed.
    bool EditThroughMenu(std::vector<WORD> keys) {
        win32_test::WhenShown dialog(Tr(carpet::texts::Text::kEditorTitle), [keys](HWND) {
            for (const WORD key : keys) {
                Sleep(150);  // the focus moves before the next key lands
                TypeKeys({key});
            }
        });
        TypeKeys({VK_CONTROL, 'M'});
        PumpUntil([&] { return dialog.Acted(); });
        const bool seen = dialog.Seen();
        // The dialog has gone once the window takes input again.
        PumpUntil([&] { return IsWindowEnabled(Window()) && GetFocus() == Button(); });
        return seen;
    }

    // The drawing area is carpet-render's picture of the drawing area, on this system's
    // button face.
    void ExpectAreaIsReference() {
        const carpet::Pixel face = win32_test::ButtonFace();
        std::vector<carpet::Pixel> expected = ReferencePixels("area");
        for (carpet::Pixel& p : expected) {
            p = p == carpet::kButtonFace ? face : p;
        }
        const auto shown = win32_test::PaintBoxPixels(win32_test::ReadClient(Window()));
        EXPECT_EQ(CountDifferences(shown, expected), 0);
    }
};

TEST_F(PatternThroughMenuTest, OkShowsTheEditedCarpetAsANewOneAndCtrlZBringsTheOneBefore) {
    ASSERT_TRUE(EditThroughMenu({VK_DOWN, VK_RIGHT, VK_SPACE, VK_RETURN}));
    ASSERT_EQ(form_->Pattern().ToBits(), kEditedPattern);
    ASSERT_NE(form_->Presses().Shown(), nullptr);
    // The recipe, which the files and links are made from, names the pattern alone.
    EXPECT_EQ(form_->Presses().Shown()->tick_count, std::nullopt);
    const carpet::recipe::Entries recipe = form_->Presses().Recipe(form1::kProgramName);
    EXPECT_EQ(carpet::recipe::ValueOf(recipe, carpet::recipe::kPatternKey), kEditedPattern);
    EXPECT_EQ(carpet::recipe::ValueOf(recipe, carpet::recipe::kTickCountKey), std::nullopt);
    ExpectAreaIsReference();
    TypeKeys({VK_CONTROL, 'Z'});
    EXPECT_TRUE(PumpUntil([&] { return form_->Pattern().ToBits() == kStartPattern; }));
}

TEST_F(PatternThroughMenuTest, CancelChangesNothing) {
    ASSERT_TRUE(EditThroughMenu({VK_SPACE, VK_RIGHT, VK_SPACE, VK_ESCAPE}));
    EXPECT_EQ(form_->Pattern().ToBits(), kStartPattern);
    EXPECT_FALSE(form_->Presses().CanGoBack());
    EXPECT_FALSE(form_->Presses().CanGoForward());
}

}  // namespace
