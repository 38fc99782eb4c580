// Exporting the carpet on screen as a picture of its own size, through the export dialog
// and the save dialog as a user drives them, and printing it.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <colordlg.h>
#include <commctrl.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "carpet/colours.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "colour_chooser.hpp"
#include "export_dialog.hpp"
#include "export_files.hpp"
#include "form_fixture.hpp"
#include "forms/text.hpp"
#include "picture_files.hpp"
#include "png_pixels.hpp"
#include "printing.hpp"
#include "shown_text.hpp"
#include "temp_folder.hpp"
#include "test_printer.hpp"
#include "text_fit.hpp"

namespace {

using carpet_test::CountDifferences;
using win32_test::AddTestPrinter;
using win32_test::AwaitTopWindow;
using win32_test::ChooseThroughChooser;
using win32_test::ClickMiddleOf;
using win32_test::ColourButtons;
using win32_test::ColourNames;
using win32_test::FilesIn;
using win32_test::kTestPrinter;
using win32_test::NamesFor;
using win32_test::Narrow;
using win32_test::Pump;
using win32_test::PumpUntil;
using win32_test::Settle;
using win32_test::TypeKeys;
using win32_test::TypeText;

// The pattern of the pictures carpet-render drew to compare with.
constexpr const char* kReferencePattern = "101011110";

// A Unix path as this process sees it, on drive Z:.
std::wstring WindowsPath(const std::string& unix_path) {
    std::wstring path = L"Z:" + forms::Widen(unix_path);
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return path;
}

// The pixels of carpet-render's picture of the reference pattern at that size and depth
// ("auto" or a number), in colours ("rrggbb-rrggbb") where given; empty when it drew none.
std::vector<carpet::Pixel> ReferencePixels(std::int32_t size, const std::string& depth,
                                           const std::string& colours = {}) {
    const std::string name = std::string(CARPET_REFERENCES) + "/carpet-" + kReferencePattern + "-" +
                             std::to_string(size) + "-" + depth +
                             (colours.empty() ? "" : "-" + colours) + ".png";
    // The system's decoder is a COM object: COM once for the thread, whichever test is first.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_TRUE(SUCCEEDED(com) || com == RPC_E_CHANGED_MODE);
    const std::vector<carpet::Pixel> pixels =
        win32_test::DecodePng(win32_test::ReadFileBytes(WindowsPath(name)));
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(size) * static_cast<std::size_t>(size))
        << "carpet-render's " << name;
    return pixels;
}

// The keys a user types into the export dialog: a size over the one shown, the depth's
// item (0 for auto) and the type's (0 PNG, 1 SVG, 2 PDF), each field reached by its access key
// (Alt+S, Alt+D, Alt+T) or by Tab from the size, which has the focus, its text selected;
// then Enter. Or Escape alone. What first does with the dialog comes before them.
struct DialogKeys {
    std::wstring size;
    int depth_item = 0;
    int type_item = 0;
    bool by_tab = false;
    bool cancel = false;
    std::function<void(HWND)> first = nullptr;
};

void ChooseItem(int item) {
    TypeKeys({VK_HOME});
    for (int i = 0; i < item; ++i) {
        TypeKeys({VK_DOWN});
    }
    Settle();
}

void DriveExportDialog(const DialogKeys& keys) {
    Settle();
    if (keys.cancel) {
        TypeKeys({VK_ESCAPE});
        return;
    }
    if (!keys.by_tab) {
        TypeKeys({VK_MENU, 'S'});  // the size's label: the focus goes to its field
        Settle();
        TypeKeys({VK_END});
        for (int i = 0; i < 6; ++i) {
            TypeKeys({VK_BACK});
        }
    }
    TypeText(keys.size);
    Settle();
    if (keys.by_tab) {
        TypeKeys({VK_TAB});
    } else {
        TypeKeys({VK_MENU, 'D'});
    }
    Settle();
    ChooseItem(keys.depth_item);
    if (keys.by_tab) {
        TypeKeys({VK_TAB});
    } else {
        TypeKeys({VK_MENU, 'T'});
    }
    Settle();
    ChooseItem(keys.type_item);
    TypeKeys({VK_RETURN});
}

// The picture's recipe names the carpet shown, the size and the depth it was drawn at.
void ExpectRecipe(const std::string& picture, const carpet::NamedCarpet& shown, std::int32_t size,
                  std::int32_t depth) {
    carpet::recipe::Entries entries;
    std::string err;
    ASSERT_TRUE(
        carpet::recipe::ReadEntries(carpet::recipe::MemorySource(picture), {}, &entries, &err))
        << err;
    using carpet::recipe::ValueOf;
    EXPECT_EQ(ValueOf(entries, carpet::recipe::kPatternKey), shown.pattern.ToBits());
    EXPECT_EQ(ValueOf(entries, carpet::recipe::kTickCountKey),
              shown.tick_count ? std::optional(std::to_string(*shown.tick_count)) : std::nullopt);
    // The size and depth, which the reader passes over, as a PNG text chunk or an SVG
    // metadata entry says them.
    for (const auto& [key, value] :
         {std::pair(carpet::recipe::kSizeKey, size), std::pair(carpet::recipe::kDepthKey, depth)}) {
        const std::string text = std::to_string(value);
        const bool in_png = picture.find("tEXt" + std::string(key) + '\0' + text) != picture.npos;
        const bool in_svg =
            picture.find("key=\"" + std::string(key) + "\" value=\"" + text + "\"") != picture.npos;
        EXPECT_TRUE(in_png || in_svg) << key << " " << text;
    }
}

// The system's save dialog, which has a file name field, among the windows of the
// export's title.
bool IsSaveDialog(HWND window) {
    return GetDlgItem(window, 0x47c) != nullptr || GetDlgItem(window, 0x480) != nullptr;
}

class ExportTest : public win32_test::FormTest {
  protected:
    // Ctrl+E, the export dialog driven by keys, then the save dialog given path (kept
    // as the name it proposed). Whether each dialog was seen.
    struct Run {
        bool dialog_seen = false;
        bool save_seen = false;
        std::wstring size_shown;
        std::wstring proposed;
    };
    Run ExportThroughDialogs(const DialogKeys& keys, const std::wstring& path) {
        Run run;
        std::wstring size_shown;
        win32_test::WhenShown dialog(Tr(carpet::texts::Text::kExportDialogTitle),
                                     [&keys, &size_shown](HWND window) {
                                         size_shown = win32_test::ChildText(window);
                                         if (keys.first) {
                                             keys.first(window);
                                         }
                                         DriveExportDialog(keys);
                                     });
        std::wstring proposed;
        // The system's save dialog, under the export's title as the export dialog.
        win32_test::WhenShown save(
            Tr(carpet::texts::Text::kExportDialogTitle), IsSaveDialog,
            [path, &proposed](HWND window) {
                wchar_t name[MAX_PATH] = {};
                if (GetDlgItemTextW(window, 0x47c, name, MAX_PATH) == 0) {
                    GetDlgItemTextW(window, 0x480, name, MAX_PATH);
                }
                proposed = name;
                SetDlgItemTextW(window, 0x47c, path.c_str());
                SetDlgItemTextW(window, 0x480, path.c_str());
                PostMessageW(window, WM_COMMAND, IDOK, 0);
                // Yes, where it asks whether to replace a file.
                for (int i = 0; i < 50 && IsWindow(window); ++i) {
                    const HWND question = GetLastActivePopup(window);
                    if (question != window && GetDlgItem(question, IDYES) != nullptr) {
                        PostMessageW(question, WM_COMMAND, IDYES, 0);
                        return;
                    }
                    Sleep(20);
                }
            });
        // Ctrl+E as a keyboard types it; the dialogs and the export run inside the pump.
        TypeKeys({VK_CONTROL, 'E'});
        PumpUntil([&] { return dialog.Acted(); });
        run.dialog_seen = dialog.Seen();
        run.save_seen = save.Seen();
        run.size_shown = size_shown;
        run.proposed = proposed;
        return run;
    }

    // The carpet a text names on the clipboard (its pattern's flags, or bits where it names
    // more), pasted with Ctrl+V as a user pastes it.
    void PasteCarpet(const char* text, const char* bits = nullptr) {
        ASSERT_TRUE(OpenClipboard(Window()));
        EmptyClipboard();
        const std::wstring wide = forms::Widen(text);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
        ASSERT_NE(memory, nullptr);
        std::copy_n(wide.c_str(), wide.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        TypeKeys({VK_CONTROL, 'V'});
        const std::string drawn = bits != nullptr ? bits : text;
        ASSERT_TRUE(PumpUntil([&] { return form_->Pattern().ToBits() == drawn; })) << text;
    }

    // Opens the drawing area's menu with the menu key and, once it shows, acts on it from
    // another thread (typing a key that closes it); handles events until it has closed.
    void MenuThroughKeys(const std::function<void(HMENU)>& act) {
        std::atomic<bool> acted{false};
        std::thread actor([&] {
            for (int i = 0; i < 1000 && !acted; ++i) {
                if (const HWND popup = win32_test::ShownMenu(); popup != nullptr) {
                    act(reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)));
                    acted = true;
                }
                Sleep(10);
            }
        });
        TypeKeys({VK_APPS});
        PumpUntil([&] { return acted.load(); });
        actor.join();
        PumpUntil([] { return win32_test::ShownMenu() == nullptr; });
    }

    carpet_test::TempFolder temp_folder_{"carpet-export-test"};
    const std::wstring folder_ = temp_folder_.Path().wstring();
};

TEST(ExportSize, TakesWholeNumbersFromThreeTo65536InThousandsGroups) {
    const struct {
        const wchar_t* text;
        std::optional<std::int32_t> size;
    } cases[] = {
        {L"4096", 4096},
        {L"3", 3},
        {L"65536", 65536},
        {L"65,536", 65536},
        {L"00600", 600},
        {L"2", std::nullopt},
        {L"65537", std::nullopt},
        {L"", std::nullopt},
        {L",600", std::nullopt},
        {L"6e2", std::nullopt},
        {L"-5", std::nullopt},
        {L"99999999999", std::nullopt},
        // Separators only between groups of three digits, as thousands are written.
        {L"4,096", 4096},
        {L"65 536", 65536},
        {L"4.096", 4096},
        {L"4\u00a0096", 4096},
        {L"4096.5", std::nullopt},
        {L"40,96", std::nullopt},
        {L"4,,096", std::nullopt},
        {L"4,096,", std::nullopt},
        {L"4, 096", std::nullopt},
        {L"4,0960", std::nullopt},
        {L"0004,096", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePictureSize(c.text), c.size) << Narrow(c.text);
    }
}

// The drawing area's menu, opened by the menu key: export and print after "Save picture
// as…" with their shortcuts, grayed before the first carpet; after it, their access keys
// open their dialogs. Ctrl+E does nothing before the first carpet.
TEST_F(ExportTest, TheMenuOffersExportAndPrintOnceACarpetIsShown) {
    const std::wstring export_text = Tr(carpet::texts::Text::kExportPictureItem) + L"\tCtrl+E";
    const std::wstring print_text = Tr(carpet::texts::Text::kPrintItem) + L"\tCtrl+P";
    for (const bool carpet_shown : {false, true}) {
        if (carpet_shown) {
            Press();
        }
        std::vector<std::string> items;
        MenuThroughKeys([&items](HMENU menu) {
            items = win32_test::MenuItems(menu);
            TypeKeys({VK_ESCAPE});
        });
        const std::string grayed = carpet_shown ? "" : " (disabled)";
        ASSERT_GE(items.size(), 4u);
        EXPECT_TRUE(items[1].starts_with(Narrow(Tr(carpet::texts::Text::kSavePictureItem))))
            << items[1];
        EXPECT_EQ(items[2], Narrow(export_text) + grayed);
        EXPECT_EQ(items[3], Narrow(print_text) + grayed);
        EXPECT_EQ(form_->ExportItem.Enabled, carpet_shown);
        EXPECT_EQ(form_->PrintItem.Enabled, carpet_shown);
        if (carpet_shown) {
            continue;
        }
        // Their shortcuts do nothing yet.
        const std::pair<WORD, std::wstring> shortcuts[] = {
            {WORD{'E'}, Tr(carpet::texts::Text::kExportDialogTitle)}, {WORD{'P'}, L"Print"}};
        for (const auto& [key, title] : shortcuts) {
            win32_test::WhenShown dialog(
                title, [](HWND window) { PostMessageW(window, WM_COMMAND, IDCANCEL, 0); });
            TypeKeys({VK_CONTROL, key});
            PumpUntil([&] { return dialog.Acted(); }, 1500);
            EXPECT_FALSE(dialog.Seen()) << Narrow(title) << " opened before the first carpet";
        }
    }
    // E in the menu: the export dialog, which Escape closes.
    win32_test::WhenShown dialog(Tr(carpet::texts::Text::kExportDialogTitle),
                                 [](HWND) { TypeKeys({VK_ESCAPE}); });
    MenuThroughKeys([](HMENU) { TypeKeys({'E'}); });
    PumpUntil([&] { return dialog.Acted(); });
    EXPECT_TRUE(dialog.Seen());
    PumpUntil([&] { return GetFocus() == form_->Button1.Handle(); });
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());
}

// The PNG is carpet-render's picture of that size and depth pixel for pixel, a 1-bit
// palette image of black and white with the recipe ahead of the image data, written at once with no
// progress bar; the next export starts from what this one chose.
TEST_F(ExportTest, CtrlEExportsThePngOfTheChosenSizeAndDepth) {
    PasteCarpet(kReferencePattern);
    const carpet::Pattern drawn = form_->Pattern();
    const std::wstring path = folder_ + L"\\poster.png";
    win32_test::WhenShown progress(Tr(carpet::texts::Text::kExportProgressTitle), [](HWND) {});
    const Run run = ExportThroughDialogs({.size = L"1000", .depth_item = 3, .type_item = 0}, path);
    EXPECT_FALSE(progress.Seen()) << "a progress bar for an export that took no time";
    ASSERT_TRUE(run.dialog_seen);
    ASSERT_TRUE(run.save_seen);
    EXPECT_NE(run.size_shown.find(L"4096"), std::wstring::npos) << Narrow(run.size_shown);
    EXPECT_NE(run.proposed.find(L"carpet-" + forms::Widen(drawn.ToBits()) + L"-1000.png"),
              std::wstring::npos)
        << Narrow(run.proposed);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }));
    EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{L"poster.png"});

    const std::string png = win32_test::ReadFileBytes(path);
    EXPECT_EQ(CountDifferences(win32_test::DecodePng(png), ReferencePixels(1000, "3")), 0);
    EXPECT_EQ(png.substr(24, 2), std::string("\x01\x03", 2)) << "a 1-bit palette image";
    EXPECT_EQ(win32_test::PaletteOf(png),
              (std::vector<carpet::Pixel>{carpet::kBlack, carpet::kWhite}));
    EXPECT_LT(png.find("tEXtCarpet Pattern"), png.find("IDAT"));

    ExpectRecipe(png, *form_->Presses().Shown(), 1000, 3);
    EXPECT_EQ(form_->LastExportChoice().size, 1000);
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());

    // Escape closes the dialog, which shows the last size, and nothing is written.
    const Run again =
        ExportThroughDialogs({.size = {}, .cancel = true}, folder_ + L"\\unwanted.png");
    EXPECT_TRUE(again.dialog_seen);
    EXPECT_FALSE(again.save_seen);
    EXPECT_NE(again.size_shown.find(L"1000"), std::wstring::npos) << Narrow(again.size_shown);
    EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{L"poster.png"});
}

// A size out of range is refused in a box that says what it takes; the dialog stays,
// with the size's text selected for the next try.
TEST_F(ExportTest, ASizeOutOfRangeIsRefusedAndAskedAgain) {
    Press();
    const std::wstring title = Tr(carpet::texts::Text::kExportDialogTitle);
    for (const wchar_t* refused : {L"2", L"65537", L"0"}) {
        std::wstring told;
        bool stayed = false;
        win32_test::WhenShown dialog(title, [&](HWND window) {
            Settle();
            TypeText(refused);
            TypeKeys({VK_RETURN});
            HWND box = nullptr;
            for (int i = 0; i < 250 && box == nullptr; ++i) {
                Sleep(20);
                box = win32_test::FindTopWindow(GetCurrentProcessId(), [&](HWND shown) {
                    wchar_t text[128] = {};
                    InternalGetWindowText(shown, text, 128);
                    return shown != window && title == text;
                });
            }
            if (box != nullptr) {
                told = win32_test::ChildText(box);
                TypeKeys({VK_RETURN});
            }
            Settle();
            stayed = IsWindowVisible(window) != FALSE;
            TypeText(L"3");  // over the refused size
            TypeKeys({VK_RETURN});
        });
        std::wstring proposed;
        win32_test::WhenShown save(Tr(carpet::texts::Text::kExportDialogTitle), IsSaveDialog,
                                   [&proposed](HWND window) {
                                       wchar_t name[MAX_PATH] = {};
                                       GetDlgItemTextW(window, 0x47c, name, MAX_PATH);
                                       proposed = name;
                                       PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                                   });
        TypeKeys({VK_CONTROL, 'E'});
        PumpUntil([&] { return dialog.Acted(); });
        EXPECT_TRUE(dialog.Seen()) << Narrow(refused);
        EXPECT_NE(told.find(L"from 3 to 65,536"), std::wstring::npos)
            << Narrow(refused) << ": " << Narrow(told);
        EXPECT_TRUE(stayed) << Narrow(refused);
        EXPECT_TRUE(save.Seen()) << Narrow(refused);
        EXPECT_NE(proposed.find(L"-3.png"), std::wstring::npos) << Narrow(proposed);
        EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{});
    }
}

// Each colour button is named for a screen reader with its colour, in the language shown;
// Swap, by its access key, swaps the two. Escape keeps nothing.
TEST_F(ExportTest, TheColourButtonsAreNamedWithTheirColoursAndSwapSwapsThem) {
    Press();
    std::vector<ColourNames> first_names;
    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(carpet::texts::SetLanguage(language));
        const ColourButtons buttons;
        const ColourNames black_on_white = NamesFor({});
        const ColourNames white_on_black =
            NamesFor({.outline = carpet::kWhite, .fill = carpet::kBlack});
        ColourNames shown;
        ColourNames swapped;
        win32_test::WhenShown dialog(Tr(carpet::texts::Text::kExportDialogTitle), [&](HWND window) {
            Settle();
            shown = buttons.NamesIn(window);
            TypeKeys({VK_MENU, buttons.AccessKey(buttons.swap)});
            Settle();
            swapped = buttons.NamesIn(window);
            TypeKeys({VK_ESCAPE});
        });
        TypeKeys({VK_CONTROL, 'E'});
        PumpUntil([&] { return dialog.Acted(); });
        EXPECT_TRUE(dialog.Seen()) << language;
        EXPECT_EQ(Narrow(shown.outline), Narrow(black_on_white.outline)) << language;
        EXPECT_EQ(Narrow(shown.fill), Narrow(black_on_white.fill)) << language;
        EXPECT_EQ(Narrow(swapped.outline), Narrow(white_on_black.outline)) << language;
        EXPECT_EQ(Narrow(swapped.fill), Narrow(white_on_black.fill)) << language;
        first_names.push_back(shown);
        carpet::texts::SetLanguage("en");
    }
    EXPECT_NE(first_names.front(), first_names.back()) << "the same names in both languages";
    EXPECT_EQ(form_->LastExportChoice().colours, carpet::Colours{});
    EXPECT_EQ(RememberedExportChoice().colours, carpet::Colours{});
}

// Colours chosen in the system's chooser are the PNG's palette, its pixels carpet-render's
// with --colours, and its recipe's; the next dialog and the next run start from them.
TEST_F(ExportTest, ColoursChosenInTheChooserAreTheExportsAndRemembered) {
    const carpet::Colours chosen{.outline = carpet::Rgb(0x1f, 0x6f, 0xeb),
                                 .fill = carpet::Rgb(0xff, 0xe4, 0xb5)};
    PasteCarpet(kReferencePattern);
    const ColourButtons buttons;
    bool outline_chosen = false;
    bool fill_chosen = false;
    ColourNames named;
    const std::wstring path = folder_ + L"\\coloured.png";
    const Run run = ExportThroughDialogs(
        {.size = L"1000",
         .depth_item = 3,
         .type_item = 0,
         .first =
             [&](HWND window) {
                 Settle();
                 outline_chosen =
                     ChooseThroughChooser(buttons.AccessKey(buttons.outline), chosen.outline);
                 fill_chosen = ChooseThroughChooser(buttons.AccessKey(buttons.fill), chosen.fill);
                 named = buttons.NamesIn(window);
             }},
        path);
    ASSERT_TRUE(run.dialog_seen);
    EXPECT_TRUE(outline_chosen);
    EXPECT_TRUE(fill_chosen);
    EXPECT_EQ(Narrow(named.outline), Narrow(NamesFor(chosen).outline));
    EXPECT_EQ(Narrow(named.fill), Narrow(NamesFor(chosen).fill));
    ASSERT_TRUE(run.save_seen);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }));

    const std::string png = win32_test::ReadFileBytes(path);
    EXPECT_EQ(png.substr(24, 2), std::string("\x01\x03", 2)) << "a 1-bit palette image";
    EXPECT_EQ(win32_test::PaletteOf(png),
              (std::vector<carpet::Pixel>{chosen.outline, chosen.fill}));
    EXPECT_EQ(
        CountDifferences(win32_test::DecodePng(png), ReferencePixels(1000, "3", "1f6feb-ffe4b5")),
        0);
    carpet::recipe::Entries entries;
    std::string err;
    ASSERT_TRUE(carpet::recipe::ReadEntries(carpet::recipe::MemorySource(png), {}, &entries, &err))
        << err;
    EXPECT_EQ(carpet::recipe::ValueOf(entries, carpet::recipe::kColoursKey),
              std::optional<std::string>("#1f6feb,#ffe4b5"));
    // The window still shows the carpet black on white.
    ExpectArea(&form_->Pattern(), "after a coloured export");

    EXPECT_EQ(form_->LastExportChoice().colours, chosen);
    EXPECT_EQ(RememberedExportChoice().colours, chosen);
    ColourNames next;
    win32_test::WhenShown again(Tr(carpet::texts::Text::kExportDialogTitle), [&](HWND window) {
        Settle();
        next = buttons.NamesIn(window);
        TypeKeys({VK_ESCAPE});
    });
    TypeKeys({VK_CONTROL, 'E'});
    PumpUntil([&] { return again.Acted(); });
    EXPECT_TRUE(again.Seen());
    EXPECT_EQ(Narrow(next.outline), Narrow(NamesFor(chosen).outline));
    EXPECT_EQ(Narrow(next.fill), Narrow(NamesFor(chosen).fill));
}

// An outline chosen the colour of the fill is refused in a box with the reason; the dialog
// stays, the focus on the outline's button, and nothing is kept.
TEST_F(ExportTest, TheSameColourTwiceIsRefusedAndTheDialogStays) {
    Press();
    const std::wstring title = Tr(carpet::texts::Text::kExportDialogTitle);
    const ColourButtons buttons;
    bool chosen = false;
    std::wstring told;
    bool stayed = false;
    bool focus_on_outline = false;
    win32_test::WhenShown dialog(title, [&](HWND window) {
        Settle();
        chosen = ChooseThroughChooser(buttons.AccessKey(buttons.outline), carpet::kWhite);
        TypeKeys({VK_MENU, 'S'});  // off the colour button, whose Enter would open the chooser
        Settle();
        TypeKeys({VK_RETURN});
        const HWND box = AwaitTopWindow([&](HWND shown) {
            wchar_t text[128] = {};
            InternalGetWindowText(shown, text, 128);
            return shown != window && title == text;
        });
        if (box != nullptr) {
            told = win32_test::ChildText(box);
            TypeKeys({VK_RETURN});
        }
        Settle();
        stayed = IsWindowVisible(window) != FALSE;
        GUITHREADINFO focus{};
        focus.cbSize = sizeof focus;
        GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &focus);
        focus_on_outline =
            focus.hwndFocus == FindWindowExW(window, nullptr, L"Button", buttons.outline.c_str());
        TypeKeys({VK_ESCAPE});
    });
    TypeKeys({VK_CONTROL, 'E'});
    PumpUntil([&] { return dialog.Acted(); });
    ASSERT_TRUE(dialog.Seen());
    EXPECT_TRUE(chosen);
    EXPECT_NE(told.find(forms::Widen(carpet::SameColoursRefusal(carpet::kWhite))),
              std::wstring::npos)
        << Narrow(told);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focus_on_outline);
    EXPECT_EQ(form_->LastExportChoice().colours, carpet::Colours{});
    EXPECT_EQ(RememberedExportChoice().colours, carpet::Colours{});
}

// A pasted link's colours are where the dialog starts, and what its export is drawn in
// untouched; the window shows the carpet black on white.
TEST_F(ExportTest, TheDialogStartsFromTheColoursThePastedCarpetNames) {
    const carpet::Colours linked{.outline = carpet::Rgb(0x1f, 0x6f, 0xeb),
                                 .fill = carpet::Rgb(0xff, 0xe4, 0xb5)};
    PasteCarpet("pattern=101011110&colours=1f6feb,ffe4b5", kReferencePattern);
    ExpectArea(&form_->Pattern(), "a carpet pasted with colours");
    const ColourButtons buttons;
    ColourNames named;
    const std::wstring path = folder_ + L"\\linked.png";
    const Run run = ExportThroughDialogs({.size = L"1000",
                                          .depth_item = 3,
                                          .type_item = 0,
                                          .first =
                                              [&](HWND window) {
                                                  Settle();
                                                  named = buttons.NamesIn(window);
                                              }},
                                         path);
    ASSERT_TRUE(run.save_seen);
    EXPECT_EQ(Narrow(named.outline), Narrow(NamesFor(linked).outline));
    EXPECT_EQ(Narrow(named.fill), Narrow(NamesFor(linked).fill));
    ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }));
    const std::string png = win32_test::ReadFileBytes(path);
    EXPECT_EQ(win32_test::PaletteOf(png),
              (std::vector<carpet::Pixel>{linked.outline, linked.fill}));
    EXPECT_EQ(
        CountDifferences(win32_test::DecodePng(png), ReferencePixels(1000, "3", "1f6feb-ffe4b5")),
        0);
    EXPECT_EQ(form_->LastExportChoice().colours, linked);
}

// The SVG is the one carpet-render writes for the carpet at that size, but for the
// program named in its recipe; a pressed carpet's names its tick count too. It lists
// every square of the picture after its recipe.
TEST_F(ExportTest, AnSvgExportIsCarpetRendersSvgOfThatSize) {
    for (const bool pressed : {true, false}) {
        if (pressed) {
            Press();
        } else {
            PasteCarpet(kReferencePattern);
        }
        const carpet::NamedCarpet shown = *form_->Presses().Shown();
        const std::wstring path = folder_ + (pressed ? L"\\pressed.svg" : L"\\pasted.svg");
        const Run run = ExportThroughDialogs(
            {.size = L"2000", .depth_item = 0, .type_item = 1, .by_tab = true}, path);
        ASSERT_TRUE(run.save_seen);
        EXPECT_NE(run.proposed.find(L"-2000.svg"), std::wstring::npos) << Narrow(run.proposed);
        ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }));
        const std::string svg = win32_test::ReadFileBytes(path);
        const std::int32_t depth = carpet::AutoDepth(2000);
        ExpectRecipe(svg, shown, 2000, depth);
        EXPECT_LT(svg.find("Carpet Pattern"), svg.find("<rect"));
        std::uint64_t rectangles = 0;
        for (std::size_t at = svg.find("<rect"); at != std::string::npos;
             at = svg.find("<rect", at + 1)) {
            ++rectangles;
        }
        EXPECT_EQ(rectangles, carpet::SquareCount(shown.pattern, 2000, depth, UINT64_MAX) + 1)
            << "every square and the background";
        if (!pressed) {
            std::string expected =
                win32_test::ReadFileBytes(WindowsPath(std::string(CARPET_REFERENCES) + "/carpet-" +
                                                      kReferencePattern + "-2000-auto.svg"));
            const std::string render = carpet::recipe::Software("carpet-render");
            const std::size_t at = expected.find(render);
            ASSERT_NE(at, std::string::npos) << "carpet-render's SVG";
            expected.replace(at, render.size(), carpet::recipe::Software(form1::kProgramName));
            EXPECT_TRUE(svg == expected) << "not carpet-render's SVG";
        }
    }
}

// The PDF, chosen in the type list, proposed with its suffix and written where the save
// dialog was told, whole to its end; poppler draws it after this test (ExportedPdf below,
// see tests/CMakeLists.txt). The next export starts from PDF, which the list shows.
TEST_F(ExportTest, APdfExportIsWrittenWhereTheSaveDialogWasTold) {
    PasteCarpet(kReferencePattern);
    const std::wstring path = WindowsPath(CARPET_EXPORTED_PDF);
    CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    DeleteFileW(path.c_str());
    const Run run = ExportThroughDialogs(
        {.size = L"2000", .depth_item = 0, .type_item = 2, .by_tab = true}, path);
    ASSERT_TRUE(run.save_seen);
    EXPECT_NE(run.proposed.find(L"carpet-" + forms::Widen(kReferencePattern) + L"-2000.pdf"),
              std::wstring::npos)
        << Narrow(run.proposed);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }));
    const std::string pdf = win32_test::ReadFileBytes(path);
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 16);
    EXPECT_TRUE(pdf.ends_with("%%EOF\n")) << "not whole";
    EXPECT_EQ(form_->LastExportChoice().type, carpet::FileType::kPdf);
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());

    const Run again =
        ExportThroughDialogs({.size = {}, .cancel = true}, folder_ + L"\\unwanted.pdf");
    EXPECT_TRUE(again.dialog_seen);
    EXPECT_NE(again.size_shown.find(Tr(carpet::texts::Text::kPdfFilter)), std::wstring::npos)
        << Narrow(again.size_shown);
}

// The suffix typed in the save dialog decides the type among those an export writes, as in
// the Linux window, whichever the type list chose; a name without one of them is written
// as the type chosen.
TEST_F(ExportTest, TheSuffixTypedInTheSaveDialogDecidesTheType) {
    const struct {
        int type_item;
        const wchar_t* name;
        std::string_view starts;
    } cases[] = {
        {0, L"typed.pdf", "%PDF-"},     {0, L"typed.PDF", "%PDF-"}, {2, L"typed.svg", "<?xml"},
        {2, L"typed.png", "\x89PNG"},   {1, L"typed.pdf", "%PDF-"}, {2, L"typed.txt", "%PDF-"},
        {1, L"typed.png.txt", "<?xml"},
    };
    PasteCarpet(kReferencePattern);
    for (const auto& c : cases) {
        const std::wstring path = folder_ + L"\\" + c.name;
        const Run run =
            ExportThroughDialogs({.size = L"30", .depth_item = 0, .type_item = c.type_item}, path);
        ASSERT_TRUE(run.save_seen) << Narrow(c.name);
        ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); })) << Narrow(c.name);
        EXPECT_TRUE(win32_test::ReadFileBytes(path).starts_with(c.starts))
            << Narrow(c.name) << " chosen as item " << c.type_item;
        DeleteFileW(path.c_str());
    }
}

// Temporary files that an export left when the machine went down go at the next export
// into their folder; one still being written (held open as the program holds its own) and
// files of other names stay.
TEST_F(ExportTest, AnExportClearsStaleTemporaryFilesOfItsOwnFromItsFolder) {
    const struct {
        const wchar_t* name;
        bool held;
        bool stays;
    } files[] = {
        {L"~carpet-0123abcd.tmp", false, false}, {L"~carpet-89abcdef.tmp", true, true},
        {L"~carpet-notours.tmp", false, true},   {L"~carpet-0123abcd.tmp.png", false, true},
        {L"crp1A2B.tmp", false, true},
    };
    std::vector<HANDLE> held;
    std::vector<std::wstring> staying{L"poster.png"};
    for (const auto& file : files) {
        const HANDLE handle = CreateFileW((folder_ + L"\\" + file.name).c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << Narrow(file.name);
        DWORD written = 0;
        WriteFile(handle, "\x89PNG", 4, &written, nullptr);
        if (file.held) {
            held.push_back(handle);
        } else {
            CloseHandle(handle);
        }
        if (file.stays) {
            staying.push_back(file.name);
        }
    }
    PasteCarpet(kReferencePattern);
    const Run run = ExportThroughDialogs({.size = L"30"}, folder_ + L"\\poster.png");
    ASSERT_TRUE(run.save_seen);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }));
    std::vector<std::wstring> left = FilesIn(folder_);
    std::sort(left.begin(), left.end());
    std::sort(staying.begin(), staying.end());
    EXPECT_EQ(left, staying);
    for (const HANDLE handle : held) {
        CloseHandle(handle);
    }
}

// At every width, whole bytes or not, and across the bands, an exported PNG is carpet-render's
// picture pixel for pixel, black and white one bit a pixel.
TEST(ExportFile, APngIsCarpetRendersPictureOneBitAPixel) {
    const carpet_test::TempFolder temp_folder("carpet-export-file");
    const struct {
        std::int32_t size;
        const char* depth;
    } cases[] = {{13, "auto"}, {1000, "3"}, {4099, "auto"}};
    for (const auto& c : cases) {
        carpet::exporting::Request request;
        request.carpet.pattern = *carpet::Pattern::FromBits(kReferencePattern);
        request.carpet.size = c.size;
        if (std::string(c.depth) != "auto") {
            request.carpet.depth = std::stoi(c.depth);
        }
        carpet::exporting::Job job;
        std::string err;
        ASSERT_TRUE(carpet::exporting::Check(request, &job, &err)) << err;
        const std::wstring path = temp_folder.Path().wstring() + L"\\" +
                                  forms::Widen(carpet::exporting::ProposedFileName(job));
        carpet::exporting::Progress progress;
        // On a thread of its own, as the program runs it.
        bool written = false;
        std::thread([&] { written = ExportPicture(path, job, &progress, &err); }).join();
        ASSERT_TRUE(written) << c.size << ": " << err;
        const std::string png = win32_test::ReadFileBytes(path);
        EXPECT_EQ(png.substr(24, 2), std::string("\x01\x03", 2)) << c.size;
        EXPECT_EQ(win32_test::PaletteOf(png),
                  (std::vector<carpet::Pixel>{carpet::kBlack, carpet::kWhite}))
            << c.size;
        EXPECT_EQ(CountDifferences(win32_test::DecodePng(png), ReferencePixels(c.size, c.depth)), 0)
            << c.size;
    }
}

// An export the program cannot write says why in a box and leaves no new file, and any
// old file as it was: an SVG or a PDF of more squares than is of use (refused before the
// save dialog asks where, as the Linux window refuses it, or once a typed suffix asks for
// it), a file that another program holds open.
TEST_F(ExportTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoNewFile) {
    using carpet::texts::Text;
    const struct {
        const char* what;
        const char* pattern;
        DialogKeys keys;
        const wchar_t* name;
        bool held;
        const wchar_t* reason;
        // Whether the save dialog asked where, and the title of the box that says why.
        bool save_asked;
        Text box;
    } cases[] = {
        {"too many squares for an SVG",
         "111101111",
         {.size = L"65536", .depth_item = 12, .type_item = 1},
         L"target.svg",
         false,
         L"more than 50,000,000 squares",
         false,
         Text::kExportDialogTitle},
        {"too many squares for a PDF",
         "111101111",
         {.size = L"65536", .depth_item = 12, .type_item = 2},
         L"target.pdf",
         false,
         L"more than 10,000,000 squares",
         false,
         Text::kExportDialogTitle},
        {"too many squares for the PDF a typed suffix asks for",
         "111101111",
         {.size = L"65536", .depth_item = 12, .type_item = 0},
         L"target.pdf",
         false,
         L"more than 10,000,000 squares",
         true,
         Text::kExportDialogTitle},
        {"a file held open",
         kReferencePattern,
         {.size = L"30"},
         L"target.png",
         true,
         L"target.png",
         true,
         Text::kExportFailedTitle},
    };
    for (const auto& c : cases) {
        PasteCarpet(c.pattern);
        const std::wstring path = folder_ + L"\\" + c.name;
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(held, "old", 3, &written, nullptr);
        }
        win32_test::MessageBoxReader box(Tr(c.box));
        const Run run = ExportThroughDialogs(c.keys, path);
        ASSERT_EQ(run.save_seen, c.save_asked) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }, 60000)) << c.what;
        EXPECT_TRUE(box.Seen()) << c.what << ": nothing said";
        EXPECT_NE(box.Text().find(c.reason), std::wstring::npos)
            << c.what << ": " << Narrow(box.Text());
        if (c.held) {
            CloseHandle(held);
            EXPECT_EQ(win32_test::ReadFileBytes(path), "old") << c.what;
            DeleteFileW(path.c_str());
        }
        EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{}) << c.what;
        EXPECT_EQ(GetFocus(), form_->Button1.Handle()) << c.what;
    }
}

// Clicks a window's middle with the mouse, as a user does.
// The process on one core while it lives, as a user may start the program: an export then
// takes its threads from that core alone, and the largest picture takes long enough to show
// its progress.
class OneCore {
  public:
    OneCore() {
        DWORD_PTR system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &cores_, &system);
        SetProcessAffinityMask(GetCurrentProcess(), 1);
    }
    ~OneCore() { SetProcessAffinityMask(GetCurrentProcess(), cores_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

  private:
    DWORD_PTR cores_ = 1;
};

// The largest picture takes long enough to show its progress: the bar moves, the window
// paints meanwhile, and Cancel (its button, Escape) or closing the window stops it with
// no file left behind, nor a temporary one. Closing asks nothing.
TEST_F(ExportTest, ALongExportShowsItsProgressAndStopsLeavingNoFile) {
    const OneCore one_core;
    // Each stops it from another thread, given the progress window and the main one.
    const struct {
        const char* name;
        void (*stop)(HWND progress, HWND main);
        bool closes_window;
    } ways[] = {
        {"the Cancel button",
         [](HWND progress, HWND) {
             ClickMiddleOf(FindWindowExW(progress, nullptr, L"Button", nullptr));
         },
         false},
        {"Escape",
         [](HWND progress, HWND) {
             SetForegroundWindow(progress);
             TypeKeys({VK_ESCAPE});
         },
         false},
        {"the progress window's close box",
         [](HWND progress, HWND) { PostMessageW(progress, WM_CLOSE, 0, 0); }, false},
        {"closing the window", [](HWND, HWND main) { PostMessageW(main, WM_CLOSE, 0, 0); }, true},
    };
    for (const auto& way : ways) {
        if (form_ == nullptr || !IsWindow(Window())) {
            OpenForm();
        }
        Press();
        const carpet::Pattern drawn = form_->Pattern();
        const HWND main = Window();
        std::atomic<bool> moved{false};
        std::atomic<bool> repainted{false};
        std::atomic<bool> asked{false};
        win32_test::WhenShown question(Tr(carpet::texts::Text::kExportFailedTitle),
                                       [&asked](HWND window) {
                                           asked = true;
                                           PostMessageW(window, WM_COMMAND, IDOK, 0);
                                       });
        win32_test::WhenShown progress(
            Tr(carpet::texts::Text::kExportProgressTitle), [&, main](HWND window) {
                const HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
                for (int i = 0; i < 500 && SendMessageW(bar, PBM_GETPOS, 0, 0) == 0; ++i) {
                    Sleep(20);
                }
                moved = SendMessageW(bar, PBM_GETPOS, 0, 0) > 0;
                // Out of the window's way, then the window blacked out and painted again.
                RECT own;
                GetWindowRect(main, &own);
                SetWindowPos(window, nullptr, own.right + 8, own.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                RECT client;
                GetClientRect(main, &client);
                const HDC dc = GetDC(main);
                PatBlt(dc, 0, 0, client.right, client.bottom, BLACKNESS);
                ReleaseDC(main, dc);
                InvalidateRect(main, nullptr, TRUE);
                const auto expected = win32_test::ExpectedArea(&drawn).Pixels();
                for (int i = 0; i < 250 && !repainted; ++i) {
                    repainted =
                        win32_test::PaintBoxPixels(win32_test::ReadClient(main)) == expected;
                    Sleep(20);
                }
                way.stop(window, main);
            });
        const Run run = ExportThroughDialogs({.size = L"65536"}, folder_ + L"\\large.png");
        ASSERT_TRUE(run.save_seen) << way.name;
        ASSERT_TRUE(PumpUntil([&] { return !form_->Exporting(); }, 60000)) << way.name;
        EXPECT_TRUE(progress.Seen()) << way.name << ": no progress shown";
        EXPECT_TRUE(moved) << way.name << ": the bar did not move";
        EXPECT_TRUE(repainted) << way.name << ": the window did not paint meanwhile";
        if (way.closes_window) {
            EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); })) << way.name;
        } else {
            Pump();
            EXPECT_TRUE(IsWindow(main)) << way.name;
            EXPECT_EQ(GetFocus(), form_->Button1.Handle()) << way.name;
        }
        EXPECT_FALSE(question.Seen()) << way.name << ": something was asked or told";
        EXPECT_FALSE(asked) << way.name;
        EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{}) << way.name;
    }
}

// While another box runs its own loop over the window (About, opened with F1), a long
// export still shows how far it has come, Cancel still stops it, and its progress window
// goes as soon as it ends, stopped or written whole, with the box still open.
TEST_F(ExportTest, ALongExportGoesOnWhileAnotherBoxIsOpen) {
    const OneCore one_core;
    Press();
    for (const bool cancel : {true, false}) {
        const std::string what = cancel ? "cancelled" : "written";
        const HWND main = Window();
        std::atomic<bool> about_seen{false};
        std::atomic<bool> moved{false};
        std::atomic<bool> gone{false};
        std::atomic<bool> about_stayed{false};
        win32_test::MessageBoxReader failure(Tr(carpet::texts::Text::kExportFailedTitle));
        win32_test::WhenShown progress(
            Tr(carpet::texts::Text::kExportProgressTitle), [&, main, cancel](HWND window) {
                // Out of the way of the box, which opens over the window.
                RECT own;
                GetWindowRect(main, &own);
                SetWindowPos(window, nullptr, own.right + 8, own.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                SetForegroundWindow(main);
                TypeKeys({VK_F1});
                const std::wstring about_title = Tr(carpet::texts::Text::kAboutTitle);
                HWND about = nullptr;
                for (int i = 0; i < 250 && about == nullptr; ++i) {
                    Sleep(20);
                    about = win32_test::FindTopWindow(GetCurrentProcessId(), [&](HWND shown) {
                        wchar_t text[128] = {};
                        InternalGetWindowText(shown, text, 128);
                        return about_title == text;
                    });
                }
                about_seen = about != nullptr;
                const HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
                const LRESULT before = SendMessageW(bar, PBM_GETPOS, 0, 0);
                for (int i = 0; i < 250 && SendMessageW(bar, PBM_GETPOS, 0, 0) == before; ++i) {
                    Sleep(20);
                }
                moved = SendMessageW(bar, PBM_GETPOS, 0, 0) > before;
                if (cancel) {
                    ClickMiddleOf(FindWindowExW(window, nullptr, L"Button", nullptr));
                }
                for (int i = 0; i < 1500 && IsWindow(window); ++i) {
                    Sleep(20);
                }
                gone = !IsWindow(window);
                about_stayed = about != nullptr && IsWindow(about);
                if (about != nullptr) {
                    SetForegroundWindow(about);
                    Settle();
                    TypeKeys({VK_RETURN});
                }
            });
        const std::wstring path = folder_ + L"\\large.png";
        const Run run = ExportThroughDialogs({.size = L"65536"}, path);
        ASSERT_TRUE(run.save_seen) << what;
        ASSERT_TRUE(PumpUntil([&] { return progress.Acted() && !form_->Exporting(); }, 60000))
            << what;
        EXPECT_TRUE(about_seen) << what << ": no About box";
        EXPECT_TRUE(moved) << what << ": the bar stood still";
        EXPECT_TRUE(gone) << what << ": the progress window stayed";
        EXPECT_TRUE(about_stayed) << what << ": the About box went first";
        EXPECT_FALSE(failure.Seen()) << what << ": " << Narrow(failure.Text());
        PumpUntil([&] { return GetFocus() == form_->Button1.Handle(); });
        EXPECT_EQ(GetFocus(), form_->Button1.Handle()) << what;
        if (cancel) {
            EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{}) << what;
        } else {
            EXPECT_EQ(FilesIn(folder_), std::vector<std::wstring>{L"large.png"}) << what;
            // A PNG 65536 pixels wide, whole to its end chunk.
            const std::string png = win32_test::ReadFileBytes(path);
            EXPECT_EQ(png.substr(16, 4), std::string("\0\1\0\0", 4)) << what;
            EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << what;
            DeleteFileW(path.c_str());
        }
    }
}

// Ctrl+P, the system's print dialog answered with Enter on the printer it offers, and
// one page printed through Wine's PostScript driver to a file: its pixels are checked
// once Ghostscript has rasterised it (PrintedPage below). Escape in the dialog prints
// nothing.
TEST_F(ExportTest, CtrlPPrintsAPageThroughTheSystemsPrintDialog) {
    const std::string page = CARPET_PRINTED_PAGE;
    std::string err;
    ASSERT_TRUE(AddTestPrinter(forms::Widen(page), WindowsPath(CARPET_TEST_PPD), &err)) << err;
    const std::wstring page_path = WindowsPath(page);
    CreateDirectoryW(page_path.substr(0, page_path.find_last_of(L'\\')).c_str(), nullptr);
    DeleteFileW(page_path.c_str());
    PasteCarpet(kReferencePattern);
    for (const bool print : {false, true}) {
        std::wstring shown;
        win32_test::WhenShown dialog(L"Print", [print, &shown](HWND window) {
            Sleep(300);  // the dialog fills its printer list once shown
            shown = win32_test::ChildText(window);
            TypeKeys({static_cast<WORD>(print ? VK_RETURN : VK_ESCAPE)});
        });
        win32_test::MessageBoxReader failure(Tr(carpet::texts::Text::kPrintFailedTitle));
        TypeKeys({VK_CONTROL, 'P'});
        PumpUntil([&] { return dialog.Acted(); });
        Pump();
        EXPECT_TRUE(dialog.Seen()) << "no print dialog";
        EXPECT_NE(shown.find(kTestPrinter), std::wstring::npos) << Narrow(shown);
        EXPECT_FALSE(failure.Seen()) << Narrow(failure.Text());
        EXPECT_EQ(GetFileAttributesW(page_path.c_str()) != INVALID_FILE_ATTRIBUTES, print);
        EXPECT_EQ(GetFocus(), form_->Button1.Handle());
    }
    const std::string printed = win32_test::ReadFileBytes(page_path);
    EXPECT_EQ(printed.substr(0, 4), "%!PS");
}

// The print dialog prints in the colours the pasted carpet names: Escape keeps nothing,
// Print makes them the last chosen, for the next export and the next run. Wine's print
// dialog shows no page of the program's own (print_test.cpp drives the colours page as
// Windows hosts it); what it prints is PostScript in those colours.
TEST_F(ExportTest, APrintKeepsItsColoursAndACancelledOneNothing) {
    const std::string page =
        std::string(CARPET_PRINTED_PAGE) + ".coloured.ps";  // not PrintedPage's
    std::string err;
    ASSERT_TRUE(AddTestPrinter(forms::Widen(page), WindowsPath(CARPET_TEST_PPD), &err)) << err;
    const std::wstring page_path = WindowsPath(page);
    CreateDirectoryW(page_path.substr(0, page_path.find_last_of(L'\\')).c_str(), nullptr);
    DeleteFileW(page_path.c_str());
    const carpet::Colours linked{.outline = carpet::Rgb(0x1f, 0x6f, 0xeb),
                                 .fill = carpet::Rgb(0xff, 0xe4, 0xb5)};
    PasteCarpet("pattern=101011110&colours=1f6feb,ffe4b5", kReferencePattern);
    for (const bool print : {false, true}) {
        win32_test::WhenShown dialog(L"Print", [print](HWND) {
            Sleep(300);  // the dialog fills its printer list once shown
            TypeKeys({static_cast<WORD>(print ? VK_RETURN : VK_ESCAPE)});
        });
        win32_test::MessageBoxReader failure(Tr(carpet::texts::Text::kPrintFailedTitle));
        TypeKeys({VK_CONTROL, 'P'});
        PumpUntil([&] { return dialog.Acted(); });
        Pump();
        EXPECT_TRUE(dialog.Seen()) << "no print dialog";
        EXPECT_FALSE(failure.Seen()) << Narrow(failure.Text());
        EXPECT_EQ(GetFileAttributesW(page_path.c_str()) != INVALID_FILE_ATTRIBUTES, print);
        const carpet::Colours kept = print ? linked : carpet::Colours{};
        EXPECT_EQ(form_->LastExportChoice().colours, kept) << print;
        EXPECT_EQ(RememberedExportChoice().colours, kept) << print;
    }
    // The test printer prints in grey: the driver's grey of the outline's and the fill's
    // colour, where black on white would be 0 and 1.
    const std::string printed = win32_test::ReadFileBytes(page_path);
    EXPECT_EQ(printed.substr(0, 4), "%!PS");
    EXPECT_NE(printed.find("\n0.39 setgray\n"), std::string::npos);
    EXPECT_NE(printed.find("\n0.90 setgray\n"), std::string::npos);
    DeleteFileW(page_path.c_str());
}

// A PBM page as Ghostscript writes it: width, height and rows of bits, 1 for black.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::string bits;
    bool Black(int x, int y) const {
        const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
        const auto byte = static_cast<unsigned char>(
            bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / 8]);
        return (byte & (0x80 >> (x % 8))) != 0;
    }
};

std::optional<Bitmap> ReadPbm(const std::string& bytes) {
    // "P4", then the width and height, each after white space or comment lines.
    std::size_t at = 2;
    int numbers[2] = {};
    for (int& number : numbers) {
        while (at < bytes.size() &&
               (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            at = bytes[at] == '#' ? bytes.find('\n', at) : at + 1;
        }
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
            number = number * 10 + (bytes[at++] - '0');
        }
    }
    Bitmap page{numbers[0], numbers[1], bytes.substr(at + 1)};
    if (bytes.substr(0, 2) != "P4" ||
        page.bits.size() != (static_cast<std::size_t>(page.width) + 7) / 8 *
                                static_cast<std::size_t>(page.height)) {
        return std::nullopt;
    }
    return page;
}

// Wine's PostScript driver strokes a GDI rectangle along its corners' coordinates, and
// Ghostscript puts those lines on the pixels right of and below them: every outline comes
// out one pixel longer to the right and below than GDI draws it on a screen.
class PostScriptOutlines final : public carpet::Canvas {
  public:
    explicit PostScriptOutlines(carpet::Canvas& page) : page_(page) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        page_.Rectangle(X1, Y1, X2 + 1, Y2 + 1);
    }

  private:
    carpet::Canvas& page_;
};

// The page printed above, rasterised at the printer's 600 dpi: the carpet alone on
// it, centred on the printable area and as large as fits, at depth auto; its squares are
// those of carpet-render's picture of that size, each drawn as the driver draws a
// rectangle. Run after the printing test and Ghostscript (see tests/CMakeLists.txt).
TEST(PrintedPage, IsTheLargestCentredCarpetAtThePrintersResolution) {
    std::string page_name = CARPET_PRINTED_PAGE;
    page_name.replace(page_name.size() - 3, 3, ".pbm");
    const std::optional<Bitmap> page = ReadPbm(win32_test::ReadFileBytes(WindowsPath(page_name)));
    ASSERT_TRUE(page) << "no page rasterised at " << page_name;
    const HDC printer = CreateDCW(L"WINSPOOL", kTestPrinter, nullptr, nullptr);
    ASSERT_NE(printer, nullptr) << "the test printer has gone";
    const int width = GetDeviceCaps(printer, HORZRES);
    const int height = GetDeviceCaps(printer, VERTRES);
    const int left = GetDeviceCaps(printer, PHYSICALOFFSETX);
    // The driver measures the page from its foot, Ghostscript rounds its height up.
    const int top = GetDeviceCaps(printer, PHYSICALOFFSETY) + page->height -
                    GetDeviceCaps(printer, PHYSICALHEIGHT);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    DeleteDC(printer);

    const RECT square = PrintedSquare(width, height);
    const std::int32_t size = square.right - square.left;
    const carpet::Pattern pattern = *carpet::Pattern::FromBits(kReferencePattern);
    carpet::RasterCanvas drawn(carpet::kWhite, size, size);
    carpet::DrawSizedPicture(drawn, pattern, size, carpet::AutoDepth(size));
    EXPECT_EQ(CountDifferences(drawn.Pixels(), ReferencePixels(size, "auto")), 0)
        << "the squares are not carpet-render's";
    carpet::RasterCanvas printed(carpet::kWhite, size + 1, size + 1);
    PostScriptOutlines outlines(printed);
    carpet::DrawSizedPicture(outlines, pattern, size, carpet::AutoDepth(size));

    const int x0 = left + square.left;
    const int y0 = top + square.top;
    std::uint64_t differences = 0;
    for (int y = 0; y < page->height; ++y) {
        for (int x = 0; x < page->width; ++x) {
            const bool inside = x >= x0 && x <= x0 + size && y >= y0 && y <= y0 + size;
            const bool black = inside && printed.Indices()[static_cast<std::size_t>(y - y0) *
                                                               static_cast<std::size_t>(size + 1) +
                                                           static_cast<std::size_t>(x - x0)] ==
                                             carpet::kBlackIndex;
            differences += page->Black(x, y) != black ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0u) << "of " << page->width << " x " << page->height << " pixels";
}

// The value of a pdfinfo line ("Keywords:        a; b"), or nothing.
std::optional<std::string> InfoValue(const std::string& info, std::string_view name) {
    const std::string head = std::string(name) + ":";
    for (std::size_t at = 0; at < info.size();) {
        std::size_t end = info.find('\n', at);
        end = end == std::string::npos ? info.size() : end;
        const std::string_view line(info.data() + at, end - at);
        if (line.starts_with(head)) {
            const std::size_t value = line.find_first_not_of(' ', head.size());
            return std::string(value == std::string_view::npos ? "" : line.substr(value));
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The PDF exported above as poppler draws it at its 300 dpi, without smoothing: carpet-render's
// picture of that size pixel for pixel, on one page of its size; its information, as
// pdfinfo reads it, names the program and the recipe. Run after the export test and
// poppler (see tests/CMakeLists.txt).
TEST(ExportedPdf, IsCarpetRendersPictureOnPopplersPageWithTheRecipe) {
    const std::string pdf_name = CARPET_EXPORTED_PDF;
    const std::string base = pdf_name.substr(0, pdf_name.size() - 4);
    const std::optional<Bitmap> page =
        ReadPbm(win32_test::ReadFileBytes(WindowsPath(base + ".pbm")));
    ASSERT_TRUE(page) << "poppler drew no page at " << base << ".pbm";
    ASSERT_EQ(page->width, 2000);
    ASSERT_EQ(page->height, 2000);
    const std::vector<carpet::Pixel> expected = ReferencePixels(2000, "auto");
    ASSERT_FALSE(expected.empty());
    const carpet::Pixel black = carpet::RasterCanvas().Colours()[carpet::kBlackIndex];
    std::uint64_t differences = 0;
    for (int y = 0; y < page->height; ++y) {
        for (int x = 0; x < page->width; ++x) {
            const bool want_black =
                expected[static_cast<std::size_t>(y) * 2000 + static_cast<std::size_t>(x)] == black;
            differences += page->Black(x, y) != want_black ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0u);

    const std::string info = win32_test::ReadFileBytes(WindowsPath(base + ".info"));
    const std::string depth = std::to_string(carpet::AutoDepth(2000));
    EXPECT_EQ(InfoValue(info, "Keywords"), "Carpet Pattern: " + std::string(kReferencePattern) +
                                               "; Carpet Size: 2000; " + "Carpet Depth: " + depth)
        << info;
    EXPECT_EQ(InfoValue(info, "Creator"), carpet::recipe::Software(form1::kProgramName)) << info;
    EXPECT_EQ(InfoValue(info, "Pages"), "1") << info;
    EXPECT_EQ(InfoValue(info, "Page size"), "480 x 480 pts") << info;
}

// A printer-like device, a page of A4 at 600 dpi: the carpet centred and as large as
// fits, every pixel as carpet-render draws the picture of that size.
TEST(Printing, ThePageHoldsTheLargestCentredSquareAtThePrintersResolution) {
    constexpr int kWidth = 4960;
    constexpr int kHeight = 7016;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = kWidth;
    info.header.biHeight = -kHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colours[0] = {0, 0, 0, 0};
    info.colours[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP page = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(page, nullptr);
    const HGDIOBJ old = SelectObject(dc, page);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);  // the paper
    const carpet::Pattern pattern = *carpet::Pattern::FromBits(kReferencePattern);
    DrawPrintedPage(dc, kWidth, kHeight, pattern);
    GdiFlush();

    const RECT square = PrintedSquare(kWidth, kHeight);
    EXPECT_EQ(square.left, 0);
    EXPECT_EQ(square.right, kWidth);
    EXPECT_EQ(square.top, (kHeight - kWidth) / 2);
    const std::vector<carpet::Pixel> expected = ReferencePixels(kWidth, "auto");
    ASSERT_FALSE(expected.empty());
    const carpet::Pixel black = carpet::RasterCanvas().Colours()[carpet::kBlackIndex];
    const std::size_t stride = (kWidth + 31) / 32 * 4;
    const auto* rows = static_cast<const unsigned char*>(bits);
    std::uint64_t differences = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool white = (rows[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
            const bool inside = y >= square.top && y < square.bottom;
            const bool want_white =
                !inside || expected[static_cast<std::size_t>(y - square.top) * kWidth + x] != black;
            differences += white != want_white ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0u);
    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
}

// In colours of its own, the page's square is the carpet the core paints in them, pixel
// for pixel, through GDI's pen and brush; the paper round it stays white.
TEST(Printing, ACarpetsColoursArePrintedAsTheCorePaintsThem) {
    constexpr int kWidth = 600;
    constexpr int kHeight = 700;
    const carpet::Colours colours{0x1A2B3C, 0xF0E0D0};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(page, nullptr);
    const HGDIOBJ old = SelectObject(dc, page);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);  // the paper
    const carpet::Pattern pattern = *carpet::Pattern::FromBits(kReferencePattern);
    DrawPrintedPage(dc, kWidth, kHeight, pattern, colours);
    GdiFlush();

    const RECT square = PrintedSquare(kWidth, kHeight);
    carpet::RasterCanvas painted(carpet::kWhite, kWidth, kWidth);
    painted.SetSquareColours(colours.outline, colours.fill);
    carpet::DrawSizedPicture(painted, pattern, kWidth, carpet::AutoDepth(kWidth));
    const std::vector<carpet::Pixel> expected = painted.Pixels();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::uint64_t differences = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = y >= square.top && y < square.bottom;
            const carpet::Pixel want =
                inside ? expected[static_cast<std::size_t>(y - square.top) * kWidth + x]
                       : carpet::kWhite;
            const carpet::Pixel got = pixels[y * kWidth + x] & 0xFFFFFFu;
            if (got != want && differences++ == 0) {
                ADD_FAILURE() << "first at " << x << "," << y << ": " << std::hex << got << " for "
                              << want;
            }
        }
    }
    EXPECT_EQ(differences, 0u);
    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
}

TEST(Printing, TheSquareIsCentredOnEveryShapeOfPage) {
    const struct {
        int width, height;
        RECT square;
    } cases[] = {
        {4960, 7016, {0, 1028, 4960, 5988}},
        {7016, 4960, {1028, 0, 5988, 4960}},
        {600, 600, {0, 0, 600, 600}},
        {601, 600, {0, 0, 600, 600}},
    };
    for (const auto& c : cases) {
        const RECT square = PrintedSquare(c.width, c.height);
        EXPECT_TRUE(EqualRect(&square, &c.square)) << c.width << " x " << c.height;
    }
}

}  // namespace

// Every language's labels, list items and buttons are shown whole in the export dialog
// and the progress window, which grow to hold them.
TEST(ExportDialogTexts, HoldEveryLanguageWhole) {
    win32_test::ExpectDialogTextsWholeInEveryLanguage();
}
