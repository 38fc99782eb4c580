// The main window under a real window manager's API: geometry, controls, presses and
// what the drawing area shows, read back from the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "carpet/recipe.hpp"
#include "carpet/texts.hpp"
#include "form1_layout.hpp"
#include "form_fixture.hpp"
#include "odd_rectangles.hpp"

namespace {

using carpet_test::CountDifferences;
using win32_test::ExpectedArea;
using win32_test::PaintBoxPixels;
using win32_test::Pump;
using win32_test::PumpUntil;
using win32_test::ReadClient;

// GetWindowRect answers in screen coordinates, so the result is mapped into the parent's client
// area. A RECT is laid out as two POINTs, which is why MapWindowPoints is told to convert 2 of
// them in one call. The window passed in needs a parent; for a top-level window the mapping would
// leave screen coordinates.
RECT ClientRectOf(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The button's place and size in the client area: (576, 8), 75 x 25.
void ExpectButtonBounds(HWND button, const char* when) {
    // Right and bottom are exclusive, so the differences are the size itself: a right edge of 651
    // less 576 gives 75.
    const RECT bounds = ClientRectOf(button);
    EXPECT_EQ(bounds.left, 576) << when;
    EXPECT_EQ(bounds.top, 8) << when;
    EXPECT_EQ(bounds.right - bounds.left, 75) << when;
    EXPECT_EQ(bounds.bottom - bounds.top, 25) << when;
}

// The buffer starts zeroed, so a window with no text, or a failed call, gives an empty string.
// Text beyond 255 characters is cut, leaving room for the terminator.
std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// EnumChildWindows callback. The LPARAM must be the address of a std::vector<HWND> that lives
// through the enumeration, and TRUE keeps the enumeration going; FALSE would end it at the first
// child.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

using Form1Test = win32_test::FormTest;

TEST_F(Form1Test, WindowHasItsPlaceSizeCaptionAndStyle) {
    RECT window;
    GetWindowRect(Window(), &window);
    EXPECT_EQ(window.left, 309);
    EXPECT_EQ(window.top, 186);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height. The size
    // is tested here and not on the outer window, whose frame varies with theme and system
    // metrics.
    RECT client;
    GetClientRect(Window(), &client);
    EXPECT_EQ(client.right, 660);
    EXPECT_EQ(client.bottom, 510);
    EXPECT_EQ(TextOf(Window()), L"Form1");

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_STYLE));
    // The masked style is compared with the whole constant, not with zero: WS_CAPTION is two bits,
    // WS_BORDER and WS_DLGFRAME, and a window with just one of them would pass a nonzero test.
    for (const DWORD bit :
         {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    }
    EXPECT_EQ(style & WS_CHILD, 0u);
    EXPECT_EQ(GetParent(Window()), nullptr);
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // is added so that index 0 differs from a null brush.
    EXPECT_EQ(GetClassLongPtrW(Window(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST_F(Form1Test, WindowCarriesTheProgramIcon) {
    // Checked first because the comparisons below would also hold if the icon and both answers
    // were null.
    ASSERT_NE(forms::Application.Icon(), nullptr);
    // The window's own icon and its class's icon are set separately, so each is asked for.
    EXPECT_EQ(SendMessageW(Window(), WM_GETICON, ICON_BIG, 0),
              reinterpret_cast<LRESULT>(forms::Application.Icon()));
    EXPECT_EQ(GetClassLongPtrW(Window(), GCLP_HICON),
              reinterpret_cast<LONG_PTR>(forms::Application.Icon()));
}

TEST_F(Form1Test, ButtonIsTheOnlyControlFocusedWithTheMessageFont) {
    std::vector<HWND> children;
    // The enumeration also descends into children of children, so a list holding just the button
    // shows that the drawing area has no window of its own.
    EnumChildWindows(Window(), CollectWindow, reinterpret_cast<LPARAM>(&children));
    ASSERT_EQ(children, std::vector<HWND>{Button()});

    ExpectButtonBounds(Button(), "after creation");
    EXPECT_EQ(TextOf(Button()), L"Button1");
    wchar_t class_name[32] = {};
    GetClassNameW(Button(), class_name, 32);
    EXPECT_EQ(std::wstring(class_name), L"Button");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Button(), GWL_STYLE));
    // The low style bits are a number, not flags, and BS_PUSHBUTTON is 0. They have to be masked
    // out and compared; testing for a set bit could not tell a push button from a check box.
    EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    EXPECT_NE(style & WS_TABSTOP, 0u);
    EXPECT_EQ(GetFocus(), Button());

    NONCLIENTMETRICSW metrics{};
    // The system call reads the structure's size from this field and fails if it is not set.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    // WM_GETFONT answers null when a control was given no font and falls back on the system one.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(Button(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "the button would show the legacy System font";
    LOGFONTW used{};
    ASSERT_NE(GetObjectW(font, sizeof used, &used), 0);
    // Equal fonts can have different handles, so face and height are compared instead.
    EXPECT_EQ(std::wstring(used.lfFaceName), std::wstring(metrics.lfMessageFont.lfFaceName));
    EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
}

TEST_F(Form1Test, TabKeepsTheFocusOnTheButton) {
    // With a single tab stop, the search for the next control comes round to the button again.
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Button());
}

TEST_F(Form1Test, DrawingAreaShowsBackgroundBeforeTheFirstPress) {
    ExpectArea(nullptr, "before any press");
    InvalidateRect(Window(), nullptr, TRUE);
    // UpdateWindow sends WM_PAINT straight to the window procedure, so the repaint is over before
    // the area is read.
    UpdateWindow(Window());
    ExpectArea(nullptr, "after a repaint");
}

TEST_F(Form1Test, EachPressShowsTheCarpetOfItsPattern) {
    for (int press = 0; press < 6; ++press) {
        Press();
        const carpet::Pattern drawn = form_->Pattern();
        ExpectArea(&drawn, "press " + std::to_string(press + 1));
        // A new tick count, most likely a new pattern.
        const DWORD tick = GetTickCount();
        // Testing for inequality, not for a greater value, also ends the wait when the tick count
        // wraps to zero.
        PumpUntil([tick] { return GetTickCount() != tick; });
    }
}

TEST_F(Form1Test, PressDrawsAtOnceWithoutWaitingForPaint) {
    // SendMessage returns after the click has been handled. As WM_PAINT is delivered through the
    // message loop, a handler that merely invalidated the area would leave the old background to
    // be read here.
    SendMessageW(Button(), BM_CLICK, 0, 0);  // no message is pumped after it
    const carpet::Pattern drawn = form_->Pattern();
    ExpectArea(&drawn, "straight after the click");
}

TEST_F(Form1Test, CarpetSurvivesRepaintMinimiseAndRestore) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    InvalidateRect(Window(), nullptr, TRUE);
    UpdateWindow(Window());
    ExpectArea(&drawn, "after InvalidateRect and UpdateWindow");

    ShowWindow(Window(), SW_MINIMIZE);
    // The picture is worth reading only once each change of state has happened, so a wait that
    // runs out ends the test.
    ASSERT_TRUE(PumpUntil([this] { return IsIconic(Window()) != FALSE; }));
    ShowWindow(Window(), SW_RESTORE);
    ASSERT_TRUE(PumpUntil([this] { return IsIconic(Window()) == FALSE; }));
    UpdateWindow(Window());
    ExpectArea(&drawn, "after minimise and restore");
}

TEST_F(Form1Test, SpaceAndEnterPressTheFocusedButton) {
    for (const WPARAM key : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}}) {
        // Each key gets a form opened anew; otherwise the carpet left by Space could satisfy the
        // checks for Enter.
        OpenForm();
        ASSERT_EQ(GetFocus(), Button());
        Key(key);
        ASSERT_TRUE(form_->Presses().HasCarpet()) << key;
        const carpet::Pattern drawn = form_->Pattern();
        ExpectArea(&drawn, key == VK_SPACE ? "after Space" : "after Enter");
        EXPECT_TRUE(PaintBoxPixels(ReadClient(Window())) != ExpectedArea(nullptr).Pixels())
            << "nothing was drawn";
    }
}

TEST_F(Form1Test, ResizingMovesNeitherControl) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    // These are outer sizes. At 300 wide the button, at 576, lies outside the client area and must
    // still keep its place. The last size is large enough to bring the drawing area back into view
    // for the final comparison.
    for (const SIZE size : {SIZE{1000, 800}, SIZE{300, 200}, SIZE{700, 600}}) {
        SetWindowPos(Window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        ExpectButtonBounds(Button(), "after resizing");
    }
    UpdateWindow(Window());
    ExpectArea(&drawn, "after resizing");
}

// The raster canvas, which every picture is compared with, against GDI itself: odd
// rectangles through the drawing area's canvas, clipped at its edges.
TEST_F(Form1Test, RasterCanvasPaintsWhatGdiPaints) {
    const auto& rects = carpet_test::kOddRectangles;
    {
        // The inner block ends the canvas's life before the window is read back.
        auto canvas = form_->PaintBox1.Canvas();
        for (const carpet::Rect& r : rects) {
            canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
        }
    }
    // Starts from the button face colour, as the form's area does with no press made, so the two
    // differ only if the rectangles do.
    carpet::RasterCanvas expected(win32_test::ButtonFace());
    for (const carpet::Rect& r : rects) {
        expected.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
    }
    const auto client = ReadClient(Window());
    const auto shown = PaintBoxPixels(client);
    // Compared inside EXPECT_TRUE so that a failure prints a count instead of two whole pixel
    // arrays.
    EXPECT_TRUE(shown == expected.Pixels())
        << CountDifferences(shown, expected.Pixels()) << " pixels differ";
    // Nothing outside the drawing area: the column and row just past it are background.
    const form1::Bounds& box = form1::kPaintBox;
    for (int y = 0; y < client.height; ++y) {
        ASSERT_EQ(client.At(box.Right(), y), win32_test::ButtonFace()) << y;
    }
    // The scan stops short of the button's left edge, so the button's own pixels are not taken for
    // stray drawing.
    for (int x = 0; x < form1::kButton.left; ++x) {
        ASSERT_EQ(client.At(x, box.Bottom()), win32_test::ButtonFace()) << x;
        ASSERT_EQ(client.At(x, box.top - 1), win32_test::ButtonFace()) << x;
    }
}

// What asks the window to print itself gets the picture on screen: PrintWindow, and
// WM_PRINTCLIENT sent straight into a DC whose background the sender laid.
TEST_F(Form1Test, PrintingTheWindowShowsTheCarpet) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // PrintWindow starts on magenta, so any pixel the window leaves unpainted shows up as a
    // difference. PRF_CLIENT without PRF_ERASEBKGND does not ask for the background, so there the
    // face colour is laid beforehand.
    const struct {
        const char* what;
        COLORREF background;
        std::function<void(HDC)> print;
    } ways[] = {
        {"PrintWindow, the client area", RGB(255, 0, 255),
         [this](HDC dc) { PrintWindow(Window(), dc, PW_CLIENTONLY); }},
        {"WM_PRINTCLIENT", face,
         [this](HDC dc) {
             SendMessageW(Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
         }},
    };
    const auto expected = ExpectedArea(&drawn).Pixels();
    for (const auto& way : ways) {
        const auto printed =
            PaintBoxPixels(win32_test::DrawnClient(Window(), way.background, way.print));
        EXPECT_TRUE(printed == expected)
            << way.what << ": " << CountDifferences(printed, expected) << " pixels differ";
    }
}

TEST_F(Form1Test, CloseDestroysTheWindow) {
    SendMessageW(Window(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(form_->Handle(), nullptr);
}

// The keys of history, as the user presses them.
constexpr WPARAM kZ = 'Z';
// The virtual-key codes of letters equal their capital character codes.
constexpr WPARAM kY = 'Y';

TEST_F(Form1Test, HistoryMovesShowEarlierCarpetsAndLeaveTheNextPressAlone) {
    std::vector<carpet::NamedCarpet> pressed;
    const auto press_anew = [&] {
        // A new tick count for each press, so that the carpets can differ.
        const DWORD tick = GetTickCount();
        PumpUntil([tick] { return GetTickCount() != tick; });
        Press();
        // A copy is kept, since what Shown answers changes with later moves and presses.
        pressed.push_back(*form_->Presses().Shown());
    };
    for (int i = 0; i < 3; ++i) {
        press_anew();
    }
    // Three presses leave carpet index 2 on screen. The moves then show 1, 0, 0 and 1, so the
    // table covers the middle, the oldest end and a step forward.
    const struct {
        std::initializer_list<BYTE> modifiers;
        WPARAM key;
        std::size_t shows;   // which of the pressed carpets
        bool back, forward;  // what the menu then offers
    } moves[] = {
        {{VK_CONTROL}, kZ, 1, true, true},
        {{VK_CONTROL}, kZ, 0, false, true},
        {{VK_CONTROL}, kZ, 0, false, true},  // at the oldest: nothing changes
        {{VK_CONTROL}, kY, 1, true, true},
    };
    for (const auto& move : moves) {
        Chord(move.modifiers, move.key);
        const std::string when = "after a move to carpet " + std::to_string(move.shows + 1);
        ASSERT_EQ(*form_->Presses().Shown(), pressed[move.shows]) << when;
        ExpectArea(&pressed[move.shows].pattern, when);
        EXPECT_EQ(form_->PreviousItem.Enabled, move.back) << when;
        EXPECT_EQ(form_->NextItem.Enabled, move.forward) << when;
        EXPECT_EQ(GetFocus(), Button()) << when;
    }
    InvalidateRect(Window(), nullptr, TRUE);
    UpdateWindow(Window());
    ExpectArea(&pressed[1].pattern, "a repaint keeps the carpet moved to");

    // A press drops the carpet ahead and draws what it would have drawn without the moves.
    press_anew();
    EXPECT_FALSE(form_->NextItem.Enabled);
    // Replays all four tick counts, the dropped carpet's included, into a fresh state. Its last
    // pattern matches the form's only if stepping through history left the sequence of presses
    // undisturbed.
    carpet::PressState without_moves;
    for (const carpet::NamedCarpet& carpet : pressed) {
        without_moves.Press(*carpet.tick_count);
    }
    EXPECT_EQ(form_->Pattern(), without_moves.Pattern());
    ExpectArea(&pressed.back().pattern, "the press after the moves");
    // The history is now carpets 0, 1 and 3, so one step back from 3 lands on 1.
    Chord({VK_CONTROL}, kZ);
    EXPECT_EQ(*form_->Presses().Shown(), pressed[1]) << "the third carpet is gone";
    Chord({VK_CONTROL, VK_SHIFT}, kZ);
    EXPECT_EQ(*form_->Presses().Shown(), pressed.back()) << "Ctrl+Shift+Z goes forward";
}

TEST_F(Form1Test, HistoryKeysDoNothingBeforeTheFirstCarpet) {
    EXPECT_FALSE(form_->PreviousItem.Enabled);
    EXPECT_FALSE(form_->NextItem.Enabled);
    for (const WPARAM key : {kZ, kY}) {
        Chord({VK_CONTROL}, key);
        EXPECT_FALSE(form_->Presses().HasCarpet());
        ExpectArea(nullptr, "after a history key before any press");
    }
    Press();
    EXPECT_FALSE(form_->PreviousItem.Enabled) << "one carpet has nothing before it";
    EXPECT_FALSE(form_->NextItem.Enabled);
}

TEST_F(Form1Test, F1ShowsNameVersionLicenceAndHomePage) {
    // Set up before the key is sent, because a message box holds the thread that opens it until it
    // is closed.
    win32_test::MessageBoxReader about(
        forms::Widen(carpet::texts::Get(carpet::texts::Text::kAboutTitle)));
    Key(VK_F1);
    ASSERT_TRUE(about.Seen()) << "no About box";
    for (const char* part : {"Carpet", CARPET_VERSION, "MIT", CARPET_HOMEPAGE_URL}) {
        EXPECT_NE(about.Text().find(forms::Widen(part)), std::wstring::npos)
            << part << " missing from: " << win32_test::Narrow(about.Text());
    }
    // Closing the box must hand the focus back, or Space and Enter would no longer reach the
    // button.
    EXPECT_EQ(GetFocus(), Button());
}

// What a screen reader is told about the drawing area, asked as one asks: through
// WM_GETOBJECT for the client area.
TEST_F(Form1Test, ScreenReadersHearTheCarpetOnScreen) {
    // False asks for the accessible name, true for the description; the name is fixed while the
    // description follows the carpet.
    const auto ask = [this](bool description) {
        return win32_test::AccessibleTextOf(Window(), description);
    };
    EXPECT_EQ(ask(false), L"Carpet");
    EXPECT_EQ(ask(true),
              forms::Widen(carpet::texts::Get(carpet::texts::Text::kEmptyAreaDescription)));
    Press();
    const std::wstring description = ask(true);
    // The pattern said by its rows in words, not as nine digits a reader reads as a number.
    EXPECT_NE(description.find(forms::Widen(carpet::recipe::SaidPattern(form_->Pattern()))),
              std::wstring::npos)
        << win32_test::Narrow(description);
    EXPECT_EQ(description.find(forms::Widen(form_->Pattern().ToBits())), std::wstring::npos)
        << win32_test::Narrow(description);
    const int on = form_->Pattern().CountOn();
    // " square" also matches the plural: the empty pattern has one square.
    EXPECT_NE(description.find(forms::Widen(carpet::texts::FormatCount(
                                   static_cast<std::uint64_t>(carpet::RectangleCount(on)))) +
                               L" square"),
              std::wstring::npos)
        << win32_test::Narrow(description);
    // The window itself keeps its caption.
    EXPECT_EQ(TextOf(Window()), L"Form1");
}

}  // namespace
