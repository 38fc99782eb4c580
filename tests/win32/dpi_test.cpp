// The window at the DPI of the display it shows on. Run in the build's prefix (96 DPI),
// and by at_dpi.sh in a prefix whose LogPixels is CARPET_EXPECTED_DPI: the window, its
// controls and its font are scaled, the carpet is carpet-render's picture at the scaled
// size, and copies stay the 96-DPI picture.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/raster_canvas.hpp"
#include "carpet/texts.hpp"
#include "form1_layout.hpp"
#include "form_fixture.hpp"
#include "forms/system_library.hpp"
#include "png_pixels.hpp"
#include "shown_text.hpp"
#include "text_fit.hpp"

namespace {

using carpet_test::CountDifferences;
using win32_test::Pump;

// The pattern of carpet-render's pictures to compare with.
constexpr const char* kReferencePattern = "101011110";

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

// carpet-render's picture of the reference pattern at that size, five levels deep, as
// carpet-render --pattern 101011110 --size SIZE --depth 5 draws it.
std::wstring ReferencePath(int size) {
    return WindowsPath(std::string(CARPET_REFERENCES) + "/carpet-" + kReferencePattern + "-" +
                       std::to_string(size) + "-5.png");
}

// A window's place on its parent's client area.
RECT PlaceOf(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// What GetDpiForWindow answers, where the system has it; 0 where not.
int DpiOfWindow(HWND window) {
    static forms::SystemFunction<UINT WINAPI(HWND)> get{L"user32.dll", "GetDpiForWindow"};
    UINT WINAPI (*function)(HWND) = nullptr;
    std::string unused;
    return get.Load(&function, &unused) ? static_cast<int>(function(window)) : 0;
}

// The message font's height at a DPI, as the system gives it for that DPI.
int MessageFontHeight(int dpi) {
    using ForDpi = BOOL WINAPI(UINT, UINT, void*, UINT, UINT);
    static forms::SystemFunction<ForDpi> for_dpi{L"user32.dll", "SystemParametersInfoForDpi"};
    ForDpi* function = nullptr;
    std::string err;
    EXPECT_TRUE(for_dpi.Load(&function, &err)) << err;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (function == nullptr ||
        !function(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
        return 0;
    }
    return metrics.lfMessageFont.lfHeight;
}

// Whether a window draws itself at each monitor's DPI, as the system says: per-monitor
// aware, v1 or v2 (the manifest asks for v2, with v1 where v2 is unknown). Wine 8 calls
// every window per-monitor aware (v1), whatever its manifest says: there, what the window
// shows is the test, and the manifest's words are checked with the program's file.
bool PerMonitorAware(HWND window) {
    using WindowContext = HANDLE WINAPI(HWND);
    using AwarenessOf = int WINAPI(HANDLE);
    static forms::SystemFunction<WindowContext> context_of{L"user32.dll",
                                                           "GetWindowDpiAwarenessContext"};
    static forms::SystemFunction<AwarenessOf> awareness_of{L"user32.dll",
                                                           "GetAwarenessFromDpiAwarenessContext"};
    WindowContext* get = nullptr;
    AwarenessOf* awareness = nullptr;
    std::string err;
    EXPECT_TRUE(context_of.Load(&get, &err) && awareness_of.Load(&awareness, &err)) << err;
    constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
    return get != nullptr && awareness != nullptr && awareness(get(window)) == kPerMonitorAware;
}

// The program started as a user starts it, its window found, and ended after.
class Program {
  public:
    Program() {
        std::wstring command = L"\"" + WindowsPath(CARPET_EXE_PATH) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_)) {
            return;
        }
        WaitForInputIdle(process_.hProcess, 10000);
        for (int attempt = 0; attempt < 300 && window_ == nullptr; ++attempt) {
            window_ = win32_test::FindTopWindow(process_.dwProcessId, [](HWND window) {
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                return std::wstring(name) == kForm1ClassName;
            });
            Sleep(window_ == nullptr ? 100 : 0);
        }
    }
    ~Program() {
        if (process_.hProcess != nullptr) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) {
                TerminateProcess(process_.hProcess, 1);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    HWND Window() const { return window_; }

  private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// The program says it is per-monitor aware, so that the system neither stretches it nor
// hands it a DPI of 96 on a display of another; its window is scaled by itself.
TEST(DpiProgram, IsPerMonitorAwareAndScalesItsWindow) {
    const Program program;
    ASSERT_NE(program.Window(), nullptr) << "no window";
    EXPECT_TRUE(PerMonitorAware(program.Window()));
    RECT client{};
    GetClientRect(program.Window(), &client);
    EXPECT_EQ(client.right, Scaled(form1::kForm.width, ExpectedDpi()));
    EXPECT_EQ(client.bottom, Scaled(form1::kForm.height, ExpectedDpi()));
}

class DpiTest : public win32_test::FormTest {
  protected:
    // The window shows carpet-render's picture of the reference pattern: opened from
    // the file, whose recipe names the pattern.
    void ShowReference() {
        form_->OpenPicture(ReferencePath(Scaled(405, 192)));
        Pump();
        ASSERT_EQ(form_->Pattern().ToBits(), kReferencePattern);
    }

    // The window, its button and its font at this DPI.
    void ExpectGeometry(int dpi, const std::string& when) {
        RECT client{};
        GetClientRect(Window(), &client);
        EXPECT_EQ(client.right, Scaled(form1::kForm.width, dpi)) << when;
        EXPECT_EQ(client.bottom, Scaled(form1::kForm.height, dpi)) << when;
        const form1::Bounds& button = form1::kButton;
        const RECT place = PlaceOf(Button());
        EXPECT_EQ(place.left, Scaled(button.left, dpi)) << when;
        EXPECT_EQ(place.top, Scaled(button.top, dpi)) << when;
        EXPECT_EQ(place.right, Scaled(button.Right(), dpi)) << when;
        EXPECT_EQ(place.bottom, Scaled(button.Bottom(), dpi)) << when;
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Button(), WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        EXPECT_EQ(font.lfHeight, MessageFontHeight(dpi)) << when;
        // The caption whole in the button, in that font.
        RECT inside{};
        GetClientRect(Button(), &inside);
        EXPECT_LE(win32_test::DrawnTextWidth(Button(), L"Button1"), inside.right) << when;
    }

    // The drawing area at this DPI: carpet-render's picture of the reference pattern at
    // 405 scaled, its corner at (1, 1) scaled, on the button face; at 96 DPI, the window's
    // own picture pixel for pixel.
    void ExpectCarpet(int dpi, const std::string& when) {
        const win32_test::ClientPixels client = win32_test::ReadClient(Window());
        if (dpi == 96) {
            const carpet::Pattern shown = form_->Pattern();
            ExpectArea(&shown, when);
            return;
        }
        const int size = Scaled(405, dpi);
        const std::vector<carpet::Pixel> picture =
            win32_test::DecodePng(win32_test::ReadFileBytes(ReferencePath(size)));
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(size) * static_cast<std::size_t>(size))
            << "carpet-render's picture at " << size;
        const int left = Scaled(form1::kPaintBox.left, dpi);
        const int top = Scaled(form1::kPaintBox.top, dpi);
        const int corner = Scaled(1, dpi);
        const carpet::Pixel face = win32_test::ButtonFace();
        std::vector<carpet::Pixel> shown;
        std::vector<carpet::Pixel> expected;
        for (int y = 0; y < Scaled(form1::kPaintBox.height, dpi); ++y) {
            for (int x = 0; x < Scaled(form1::kPaintBox.width, dpi); ++x) {
                shown.push_back(client.At(left + x, top + y));
                const int px = x - corner;
                const int py = y - corner;
                const bool inside = px >= 0 && py >= 0 && px < size && py < size;
                expected.push_back(inside ? picture[static_cast<std::size_t>(py) * size + px]
                                          : face);
            }
        }
        EXPECT_EQ(CountDifferences(shown, expected), 0) << when << ": at " << dpi << " DPI";
    }
};

TEST_F(DpiTest, TheWindowKnowsTheDisplaysDpi) {
    // Only a program that declares itself DPI-aware is told the display's DPI; the others
    // are told 96 and stretched.
    EXPECT_EQ(forms::SystemDpi(), ExpectedDpi());
    EXPECT_EQ(form_->Dpi(), ExpectedDpi());
    EXPECT_EQ(DpiOfWindow(Window()), ExpectedDpi());
}

TEST_F(DpiTest, TheWindowItsButtonAndItsFontAreScaled) {
    ExpectGeometry(ExpectedDpi(), "at start");
}

TEST_F(DpiTest, TheCarpetIsDrawnAtTheScaledSize) {
    ShowReference();
    ExpectCarpet(ExpectedDpi(), "opened");
    // Painted again by the system, as after being covered.
    InvalidateRect(Window(), nullptr, TRUE);
    UpdateWindow(Window());
    ExpectCarpet(ExpectedDpi(), "repainted");
}

TEST_F(DpiTest, ACopyIsTheDrawingAreaAt96Dpi) {
    ShowReference();
    SendMessageW(Window(), WM_COMMAND, kCopyPictureCommand, 0);
    Pump();
    ASSERT_TRUE(OpenClipboard(Window()));
    std::string png;
    if (const HANDLE data = GetClipboardData(RegisterClipboardFormatW(kPngClipboardFormat));
        data != nullptr) {
        png.assign(static_cast<const char*>(GlobalLock(data)), GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    const carpet::Pattern shown = form_->Pattern();
    EXPECT_EQ(
        CountDifferences(win32_test::DecodePng(png), win32_test::ExpectedArea(&shown).Pixels()), 0);
}

// Moved to a monitor of another DPI, the window takes the size the system suggests, its
// controls and font follow, and the carpet is drawn afresh; and all as it was on the way
// back.
TEST_F(DpiTest, AMoveToAnotherDpiScalesTheWindowAndBack) {
    ShowReference();
    const int start = ExpectedDpi();
    for (const int dpi : {start == 96 ? 144 : 96, start}) {
        RECT outer{};
        RECT client{};
        GetWindowRect(Window(), &outer);
        GetClientRect(Window(), &client);
        // The frame stays as the system draws it here.
        const int frame_width = outer.right - outer.left - client.right;
        const int frame_height = outer.bottom - outer.top - client.bottom;
        RECT suggested{outer.left, outer.top,
                       outer.left + Scaled(form1::kForm.width, dpi) + frame_width,
                       outer.top + Scaled(form1::kForm.height, dpi) + frame_height};
        SendMessageW(Window(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        UpdateWindow(Window());
        Pump();
        const std::string when = "moved to " + std::to_string(dpi) + " DPI";
        EXPECT_EQ(form_->Dpi(), dpi);
        ExpectGeometry(dpi, when);
        ExpectCarpet(dpi, when);
    }
}

// Every language's texts whole in the dialogs, which are laid out at 96 DPI and scaled.
TEST(DpiDialogTexts, HoldEveryLanguageWhole) {
    win32_test::ExpectDialogTextsWholeInEveryLanguage();
}

// Every language's About box, and the window's button, whole at this DPI.
TEST_F(DpiTest, TheAboutBoxAndTheButtonHoldEveryLanguageWhole) {
    std::vector<std::string_view> languages{"en"};
    for (const std::string_view language : carpet::texts::Languages()) {
        languages.push_back(language);
    }
    for (const std::string_view language : languages) {
        ASSERT_TRUE(carpet::texts::SetLanguage(language)) << language;
        form_.reset();
        OpenForm();
        const std::string where(language);
        std::vector<std::string> clipped;
        win32_test::WhenShown about(Tr(carpet::texts::Text::kAboutTitle), [&clipped](HWND box) {
            EnumChildWindows(box, win32_test::HeldWhole, reinterpret_cast<LPARAM>(&clipped));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        SendMessageW(Window(), WM_COMMAND, kAboutCommand, 0);
        EXPECT_TRUE(about.Seen()) << where << ": no About box";
        EXPECT_EQ(clipped, std::vector<std::string>{}) << where;
        win32_test::ExpectTextsFit(Window(), {Button()}, where);
    }
    carpet::texts::SetLanguage("en");
}

}  // namespace
