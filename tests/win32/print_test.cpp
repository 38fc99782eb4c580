// The print dialog's colours page, driven by keys and clicks as a user drives it. Windows
// shows it as a page of its print dialog, a property sheet; Wine's print dialog shows no
// page of the program's own, so the page is shown here in a property sheet of the test's
// own, as Windows hosts it. What it holds is what the print job prints in and keeps.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "carpet/colours.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "colour_chooser.hpp"
#include "export_dialog.hpp"
#include "form_fixture.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"
#include "print_colours_page.hpp"
#include "printing.hpp"
#include "shown_text.hpp"
#include "temp_folder.hpp"
#include "test_printer.hpp"

namespace {

using carpet::texts::Text;
using win32_test::AwaitTopWindow;
using win32_test::ChooseThroughChooser;
using win32_test::ClickMiddleOf;
using win32_test::ColourButtons;
using win32_test::ColourNames;
using win32_test::NamesFor;
using win32_test::Narrow;
using win32_test::Settle;
using win32_test::TypeKeys;

constexpr const wchar_t* kSheetTitle = L"Carpet test sheet";
constexpr const char* kPattern = "101011110";
const carpet::Colours kLinked{.outline = carpet::Rgb(0x1f, 0x6f, 0xeb),
                              .fill = carpet::Rgb(0xff, 0xe4, 0xb5)};

carpet::NamedCarpet CarpetOf(std::optional<carpet::Colours> colours) {
    return {.pattern = *carpet::Pattern::FromBits(kPattern), .tick_count = 7, .colours = colours};
}

// The DPI the test runs at: the build prefix's 96, or the one at_dpi.sh set.
int ExpectedDpi() {
    const char* dpi = std::getenv("CARPET_EXPECTED_DPI");
    return dpi == nullptr ? 96 : std::atoi(dpi);
}

// A control's place in the page's client area.
RECT PlaceOf(HWND page, int id) {
    RECT r{};
    const HWND control = GetDlgItem(page, id);
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The page's tab in its sheet: its title.
std::wstring TabText(HWND sheet) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::wstring TextOf(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

// The colour a swatch shows on screen, at its middle.
carpet::Pixel SwatchColour(HWND page, int id) {
    const HWND swatch = GetDlgItem(page, id);
    RECT r{};
    GetClientRect(swatch, &r);
    const HDC dc = GetDC(swatch);
    const COLORREF shown = GetPixel(dc, r.right / 2, r.bottom / 2);
    ReleaseDC(swatch, dc);
    return carpet::Rgb(GetRValue(shown), GetGValue(shown), GetBValue(shown));
}

struct Swatches {
    carpet::Pixel outline;
    carpet::Pixel fill;
};

Swatches SwatchesOf(HWND page) {
    return {SwatchColour(page, PrintColoursPage::kOutlineSwatchId),
            SwatchColour(page, PrintColoursPage::kFillSwatchId)};
}

// OK, clicked as a user clicks it.
void ClickOk(HWND sheet) {
    ClickMiddleOf(GetDlgItem(sheet, IDOK));
}

class PrintColoursPageTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string err;
        ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
        ASSERT_TRUE(forms::Application.UseCom(&err)) << err;
    }

    // Each test starts as a first run would: nothing kept from an earlier one.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Carpet"); }
    void TearDown() override { carpet::texts::SetLanguage("en"); }

    // Shows page alone in a property sheet, as the print dialog holds it, and acts on the
    // sheet and the page's window from a thread of its own; the act closes the sheet.
    // Whether OK closed it.
    static bool ShowInSheet(PrintColoursPage& page, const std::function<void(HWND, HWND)>& act) {
        HPROPSHEETPAGE handle = nullptr;
        std::string err;
        EXPECT_TRUE(page.Page(&handle, &err)) << err;
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
        header.pszCaption = kSheetTitle;
        header.nPages = 1;
        header.phpage = &handle;
        win32_test::WhenShown shown(kSheetTitle, [&](HWND sheet) {
            Settle();
            act(sheet, PropSheet_GetCurrentPageHwnd(sheet));
        });
        const INT_PTR result = PropertySheetW(&header);
        EXPECT_TRUE(shown.Seen()) << "no sheet";
        return result > 0;
    }
};

// The page's title and its buttons' captions are the catalogue's, in English and German,
// each caption whole on its button; the colour buttons are named with their colours.
TEST_F(PrintColoursPageTest, ItsTitleAndButtonsAreTheCataloguesInEachLanguage) {
    std::vector<std::wstring> titles;
    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(carpet::texts::SetLanguage(language));
        const ColourButtons buttons;
        PrintColoursPage page(kLinked);
        std::wstring title;
        std::vector<std::wstring> captions;
        std::vector<bool> whole;
        ColourNames names;
        ShowInSheet(page, [&](HWND sheet, HWND shown) {
            title = TabText(sheet);
            for (const int id :
                 {PrintColoursPage::kOutlineButtonId, PrintColoursPage::kFillButtonId,
                  PrintColoursPage::kSwapButtonId}) {
                const HWND button = GetDlgItem(shown, id);
                captions.push_back(TextOf(button));
                RECT room{};
                GetClientRect(button, &room);
                const HDC dc = GetDC(button);
                const HGDIOBJ old = SelectObject(
                    dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
                RECT needs{};
                DrawTextW(dc, captions.back().c_str(), -1, &needs, DT_CALCRECT | DT_SINGLELINE);
                SelectObject(dc, old);
                ReleaseDC(button, dc);
                whole.push_back(needs.right < room.right && needs.bottom <= room.bottom);
            }
            names = buttons.NamesIn(shown);
            TypeKeys({VK_ESCAPE});
        });
        EXPECT_EQ(Narrow(title), Narrow(Tr(Text::kPrintColoursPage))) << language;
        EXPECT_EQ(captions,
                  (std::vector<std::wstring>{buttons.outline, buttons.fill, buttons.swap}))
            << language;
        EXPECT_EQ(whole, std::vector<bool>(3, true)) << language;
        EXPECT_EQ(Narrow(names.outline), Narrow(NamesFor(kLinked).outline)) << language;
        EXPECT_EQ(Narrow(names.fill), Narrow(NamesFor(kLinked).fill)) << language;
        titles.push_back(title);
    }
    EXPECT_NE(titles.front(), titles.back()) << "the same title in both languages";
}

// The windows whose accessible names changed, as a screen reader hears of it, while this
// lives; told on the thread that made it, in its message loop.
class NameChanges {
  public:
    NameChanges() {
        changed_ = &windows_;
        hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, Changed,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~NameChanges() {
        UnhookWinEvent(hook_);
        changed_ = nullptr;
    }
    NameChanges(const NameChanges&) = delete;
    NameChanges& operator=(const NameChanges&) = delete;
    const std::vector<HWND>& Windows() const { return windows_; }

  private:
    static void CALLBACK Changed(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                 DWORD) {
        if (changed_ != nullptr && object == OBJID_CLIENT && child == CHILDID_SELF) {
            changed_->push_back(window);
        }
    }

    static inline std::vector<HWND>* changed_ = nullptr;
    std::vector<HWND> windows_;
    HWINEVENTHOOK hook_ = nullptr;
};

// Swap, by its access key, swaps the colours, their names (a screen reader told of both)
// and their swatches; OK keeps what the page shows.
TEST_F(PrintColoursPageTest, SwapSwapsTheColoursTheirNamesAndSwatches) {
    const ColourButtons buttons;
    const carpet::Colours swapped{.outline = kLinked.fill, .fill = kLinked.outline};
    PrintColoursPage page(kLinked);
    ColourNames before;
    ColourNames after;
    Swatches shown_before{};
    Swatches shown_after{};
    std::vector<HWND> colour_buttons;
    const NameChanges changes;
    EXPECT_TRUE(ShowInSheet(page, [&](HWND sheet, HWND shown) {
        colour_buttons = {GetDlgItem(shown, PrintColoursPage::kOutlineButtonId),
                          GetDlgItem(shown, PrintColoursPage::kFillButtonId)};
        before = buttons.NamesIn(shown);
        shown_before = SwatchesOf(shown);
        TypeKeys({VK_MENU, ColourButtons::AccessKey(buttons.swap)});
        Settle();
        after = buttons.NamesIn(shown);
        shown_after = SwatchesOf(shown);
        ClickOk(sheet);
    }));
    EXPECT_EQ(Narrow(before.outline), Narrow(NamesFor(kLinked).outline));
    EXPECT_EQ(Narrow(before.fill), Narrow(NamesFor(kLinked).fill));
    EXPECT_EQ(Narrow(after.outline), Narrow(NamesFor(swapped).outline));
    EXPECT_EQ(Narrow(after.fill), Narrow(NamesFor(swapped).fill));
    EXPECT_EQ(shown_before.outline, kLinked.outline);
    EXPECT_EQ(shown_before.fill, kLinked.fill);
    EXPECT_EQ(shown_after.outline, swapped.outline);
    EXPECT_EQ(shown_after.fill, swapped.fill);
    EXPECT_EQ(page.Colours(), swapped);
    EXPECT_EQ(changes.Windows(), colour_buttons);
}

// A colour chosen the same as the other one is refused as it is chosen, in a box with the
// core's reason; the page keeps the colour before, on its button's name and swatch.
TEST_F(PrintColoursPageTest, TheSameColourTwiceIsRefusedAsItIsChosen) {
    const ColourButtons buttons;
    const std::wstring box_title = Tr(Text::kPrintColoursPage);
    const struct {
        const wchar_t* caption;
        carpet::Pixel chosen;
    } cases[] = {{buttons.outline.c_str(), carpet::kWhite}, {buttons.fill.c_str(), carpet::kBlack}};
    for (const auto& c : cases) {
        PrintColoursPage page({});
        bool chosen = false;
        std::wstring told;
        ColourNames names;
        Swatches swatches{};
        EXPECT_TRUE(ShowInSheet(page, [&](HWND sheet, HWND shown) {
            chosen = ChooseThroughChooser(ColourButtons::AccessKey(c.caption), c.chosen);
            const HWND box = AwaitTopWindow([&](HWND window) {
                wchar_t text[128] = {};
                InternalGetWindowText(window, text, 128);
                return box_title == text;
            });
            if (box != nullptr) {
                told = win32_test::ChildText(box);
                TypeKeys({VK_RETURN});
                Settle();
            }
            names = buttons.NamesIn(shown);
            swatches = SwatchesOf(shown);
            ClickOk(sheet);
        }));
        EXPECT_TRUE(chosen) << Narrow(c.caption);
        EXPECT_NE(told.find(forms::Widen(carpet::SameColoursRefusal(c.chosen))), std::wstring::npos)
            << Narrow(c.caption) << ": " << Narrow(told);
        EXPECT_EQ(Narrow(names.outline), Narrow(NamesFor({}).outline)) << Narrow(c.caption);
        EXPECT_EQ(Narrow(names.fill), Narrow(NamesFor({}).fill)) << Narrow(c.caption);
        EXPECT_EQ(swatches.outline, carpet::kBlack) << Narrow(c.caption);
        EXPECT_EQ(swatches.fill, carpet::kWhite) << Narrow(c.caption);
        EXPECT_EQ(page.Colours(), carpet::Colours{}) << Narrow(c.caption);
    }
}

// The height of the font a window draws its text in.
LONG FontHeight(HWND window) {
    const HDC dc = GetDC(window);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

LONG HeightOf(const RECT& r) {
    return r.bottom - r.top;
}

// At the display's DPI, the page's font and its buttons are the sheet's own, scaled as
// its dialog units are: about 96 DPI's 13-pixel font and 23-pixel buttons grown by the
// DPI's ratio. Every control is inside the page. Run at 96 DPI and by at_dpi.sh at
// 120, 144 and 192.
TEST_F(PrintColoursPageTest, ItsFontAndButtonsAreTheSheetsScaledWithTheDisplaysDpi) {
    PrintColoursPage page({});
    LONG font_height = 0;
    LONG sheet_font_height = 0;
    LONG ok_height = 0;
    std::vector<RECT> places;
    RECT client{};
    ShowInSheet(page, [&](HWND sheet, HWND shown) {
        font_height = FontHeight(shown);
        sheet_font_height = FontHeight(GetDlgItem(sheet, IDOK));
        RECT ok{};
        GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
        ok_height = HeightOf(ok);
        for (int id = PrintColoursPage::kOutlineButtonId; id <= PrintColoursPage::kSwapButtonId;
             ++id) {
            places.push_back(PlaceOf(shown, id));
        }
        GetClientRect(shown, &client);
        TypeKeys({VK_ESCAPE});
    });
    ASSERT_EQ(places.size(), 5u);
    const double ratio = ExpectedDpi() / 96.0;
    EXPECT_EQ(font_height, sheet_font_height);
    // Within an eighth: the units round to whole pixels of the font at each DPI.
    EXPECT_NEAR(static_cast<double>(font_height), 13 * ratio, 13 * ratio / 8);
    for (const RECT& place : places) {
        EXPECT_EQ(HeightOf(place), ok_height);
        EXPECT_NEAR(static_cast<double>(HeightOf(place)), 23 * ratio, 23 * ratio / 8);
        EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                    place.bottom <= client.bottom);
    }
}

// The pixels of the page a job prints on a device of width x height, 32 bits a pixel.
std::vector<carpet::Pixel> PrintedPixels(const PrintJob& job, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<carpet::Pixel> pixels;
    if (page != nullptr) {
        const HGDIOBJ old = SelectObject(dc, page);
        PatBlt(dc, 0, 0, width, height, WHITENESS);  // the paper
        job.DrawPage(dc, width, height);
        GdiFlush();
        const auto* shown = static_cast<const std::uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i) {
            pixels.push_back(shown[i] & 0xFFFFFFu);
        }
        SelectObject(dc, old);
        DeleteObject(page);
    }
    DeleteDC(dc);
    return pixels;
}

// The page as the core paints the carpet in colours, centred on white paper.
std::vector<carpet::Pixel> PaintedPage(const carpet::Colours& colours, int width, int height) {
    const RECT square = PrintedSquare(width, height);
    const int size = square.right - square.left;
    carpet::RasterCanvas painted(carpet::kWhite, size, size);
    painted.SetSquareColours(colours.outline, colours.fill);
    carpet::DrawSizedPicture(painted, *carpet::Pattern::FromBits(kPattern), size,
                             carpet::AutoDepth(size));
    const std::vector<carpet::Pixel> square_pixels = painted.Pixels();
    std::vector<carpet::Pixel> page(static_cast<std::size_t>(width) * height, carpet::kWhite);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            page[static_cast<std::size_t>(y + square.top) * width + x + square.left] =
                square_pixels[static_cast<std::size_t>(y) * size + x];
        }
    }
    return page;
}

// Colours chosen in the system's chooser are named on their buttons, shown in their
// swatches, printed pixel for pixel as the core paints them, and, on Print, kept: the
// next print (and export) starts from them, in this run and the next.
TEST_F(PrintColoursPageTest, ChosenColoursArePrintedAndTheNextPrintStartsFromThem) {
    carpet_test::TempFolder folder("carpet-print-test");
    const std::wstring port = folder.Path().wstring() + L"\\page.ps";
    std::string err;
    ASSERT_TRUE(win32_test::AddTestPrinter(port, forms::Widen(CARPET_TEST_PPD), &err)) << err;
    const ColourButtons buttons;
    carpet::Colours last_chosen;
    PrintJob job(CarpetOf(std::nullopt), last_chosen);
    bool outline_chosen = false;
    bool fill_chosen = false;
    ColourNames names;
    Swatches swatches{};
    EXPECT_TRUE(ShowInSheet(job.ColoursPage(), [&](HWND sheet, HWND shown) {
        outline_chosen =
            ChooseThroughChooser(ColourButtons::AccessKey(buttons.outline), kLinked.outline);
        fill_chosen = ChooseThroughChooser(ColourButtons::AccessKey(buttons.fill), kLinked.fill);
        names = buttons.NamesIn(shown);
        swatches = SwatchesOf(shown);
        ClickOk(sheet);
    }));
    EXPECT_TRUE(outline_chosen);
    EXPECT_TRUE(fill_chosen);
    EXPECT_EQ(Narrow(names.outline), Narrow(NamesFor(kLinked).outline));
    EXPECT_EQ(Narrow(names.fill), Narrow(NamesFor(kLinked).fill));
    EXPECT_EQ(swatches.outline, kLinked.outline);
    EXPECT_EQ(swatches.fill, kLinked.fill);
    ASSERT_EQ(job.Colours(), kLinked);
    EXPECT_EQ(
        carpet_test::CountDifferences(PrintedPixels(job, 600, 700), PaintedPage(kLinked, 600, 700)),
        0);

    // Print, on the test printer.
    const HDC printer = CreateDCW(L"WINSPOOL", win32_test::kTestPrinter, nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(job.Finish(PD_RESULT_PRINT, printer, &last_chosen, &err)) << err;
    DeleteDC(printer);
    EXPECT_NE(GetFileAttributesW(port.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing printed";
    EXPECT_EQ(last_chosen, kLinked);
    EXPECT_EQ(RememberedExportChoice().colours, kLinked);

    // The next print of a carpet that names no colours starts from them; one that names
    // its own starts from those.
    const carpet::Colours own{.outline = carpet::Rgb(0x10, 0x20, 0x30), .fill = carpet::kWhite};
    for (const auto& [named, start] : {std::pair(std::optional<carpet::Colours>(), kLinked),
                                       std::pair(std::optional(own), own)}) {
        PrintJob next(CarpetOf(named), last_chosen);
        ColourNames next_names;
        ShowInSheet(next.ColoursPage(), [&](HWND, HWND shown) {
            next_names = buttons.NamesIn(shown);
            TypeKeys({VK_ESCAPE});
        });
        EXPECT_EQ(Narrow(next_names.outline), Narrow(NamesFor(start).outline));
        EXPECT_EQ(Narrow(next_names.fill), Narrow(NamesFor(start).fill));
    }
}

// Colours chosen and then cancelled are kept nowhere: not for the next print, nor for
// the next run.
TEST_F(PrintColoursPageTest, CancelKeepsNothing) {
    const ColourButtons buttons;
    carpet::Colours last_chosen;
    PrintJob job(CarpetOf(std::nullopt), last_chosen);
    bool chosen = false;
    EXPECT_FALSE(ShowInSheet(job.ColoursPage(), [&](HWND, HWND) {
        chosen = ChooseThroughChooser(ColourButtons::AccessKey(buttons.outline), kLinked.outline);
        TypeKeys({VK_ESCAPE});
    }));
    EXPECT_TRUE(chosen);
    std::string err;
    EXPECT_TRUE(job.Finish(PD_RESULT_CANCEL, nullptr, &last_chosen, &err)) << err;
    EXPECT_EQ(last_chosen, carpet::Colours{});
    EXPECT_EQ(RememberedExportChoice().colours, carpet::Colours{});
}

}  // namespace
