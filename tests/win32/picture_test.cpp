// Keeping the picture in the Windows program, in-process: the clipboard, the real save
// dialog, the context menu and its shortcuts.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "carpet/recipe_reader.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "file_dialogs.hpp"
#include "form1_layout.hpp"
#include "form_fixture.hpp"
#include "menu_contract.hpp"
#include "picture_files.hpp"
#include "png_pixels.hpp"
#include "shown_text.hpp"
#include "temp_folder.hpp"

namespace {

using carpet_test::CountDifferences;
using win32_test::DecodePng;
using win32_test::Narrow;
using win32_test::Pump;
using win32_test::PumpUntil;
using win32_test::ReadFileBytes;

// What the clipboard holds in a format, as bytes; empty when it holds nothing there.
std::string ClipboardBytes(UINT format, HWND owner) {
    std::string bytes;
    if (!OpenClipboard(owner)) {
        return bytes;
    }
    if (const HANDLE data = GetClipboardData(format); data != nullptr) {
        const auto* start = static_cast<const char*>(GlobalLock(data));
        bytes.assign(start, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

// A CF_DIB's pixels, top row first; empty unless it is the 32-bit bottom-up kind.
std::vector<carpet::Pixel> DibPixels(const std::string& dib) {
    if (dib.size() < sizeof(BITMAPINFOHEADER)) {
        return {};
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biHeight <= 0) {
        return {};
    }
    const auto width = static_cast<std::size_t>(header.biWidth);
    const auto height = static_cast<std::size_t>(header.biHeight);
    if (dib.size() < header.biSize + width * height * 4) {
        return {};
    }
    std::vector<carpet::Pixel> pixels(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + y * width,
                    dib.data() + header.biSize + (height - 1 - y) * width * 4, width * 4);
    }
    for (carpet::Pixel& p : pixels) {
        p &= 0x00FFFFFFu;
    }
    return pixels;
}

// A Unix path as this process sees it: drive Z: under Wine.
std::wstring WindowsPath(const std::string& unix_path) {
    std::wstring path = L"Z:" + forms::Widen(unix_path);
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return path;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Replaces what the clipboard holds with bytes in one format.
void PutOnClipboard(HWND owner, UINT format, const void* bytes, std::size_t size) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
}

void PutText(HWND owner, const std::wstring& text) {
    PutOnClipboard(owner, CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// A drop of files from Explorer, as the system delivers it.
void DropFiles(HWND window, const std::vector<std::wstring>& paths) {
    std::wstring names;
    for (const std::wstring& path : paths) {
        names += path;
        names += L'\0';
    }
    names += L'\0';
    const HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(header + 1, names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(drop);
    PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

// The pattern a picture file's recipe names, found by its key alone.
std::string RecipePattern(const std::string& picture) {
    const std::string key = std::string("Carpet Pattern") + '\0';
    const std::size_t at = picture.find(key);
    return at == std::string::npos ? std::string() : picture.substr(at + key.size(), 9);
}

class PictureTest : public win32_test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        if (OpenClipboard(form_->Handle())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    std::vector<std::wstring> Files() const { return win32_test::FilesIn(folder_); }

    // In the real file dialog with this title, opened by the key: the folder it starts
    // in kept, then the file name typed and OK, or Cancel; Yes when it asks whether to
    // replace a file.
    std::wstring ThroughDialog(const wchar_t* title, WPARAM key, const std::wstring& path,
                               bool cancel = false) {
        std::wstring start_folder;
        win32_test::WhenShown dialog(title, [path, cancel, &start_folder](HWND window) {
            wchar_t folder[MAX_PATH] = {};
            SendMessageW(window, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            start_folder = folder;
            if (cancel) {
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // The file name box: a combo box in Explorer-style dialogs, an edit in others.
            SetDlgItemTextW(window, 0x47c, path.c_str());
            SetDlgItemTextW(window, 0x480, path.c_str());
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 100 && IsWindow(window); ++i) {
                const HWND question = GetLastActivePopup(window);
                if (question != window && GetDlgItem(question, IDYES) != nullptr) {
                    PostMessageW(question, WM_COMMAND, IDYES, 0);
                    return;
                }
                Sleep(20);
            }
        });
        Chord({VK_CONTROL}, key);
        EXPECT_TRUE(dialog.Seen()) << "no dialog appeared";
        return start_folder;
    }

    std::wstring SaveThroughDialog(const std::wstring& path, bool cancel = false) {
        return ThroughDialog(L"Save picture as", 'S', path, cancel);
    }
    std::wstring OpenThroughDialog(const std::wstring& path, bool cancel = false) {
        return ThroughDialog(L"Open picture", 'O', path, cancel);
    }

    // The folder of a fresh file for each test.
    carpet_test::TempFolder temp_folder_{"carpet-picture-test"};
    const std::wstring folder_ = temp_folder_.Path().wstring();
};

const std::string kRecipeKey = std::string("Carpet Pattern") + '\0';

// The dialogs start in the user's Pictures folder (else the profile), then in the
// folder used last in this run; never in the working folder. First in this file, so
// that no dialog has been used yet in this run.
TEST_F(PictureTest, DialogsStartInPicturesThenInTheFolderUsedLast) {
    wchar_t* known = nullptr;
    std::wstring pictures;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &known))) {
        pictures = known;
    }
    CoTaskMemFree(known);
    const DWORD attributes = GetFileAttributesW(pictures.c_str());
    const bool has_pictures =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    wchar_t working[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, working);

    if (has_pictures) {
        EXPECT_EQ(DialogStartFolder(), pictures);
    }
    const std::wstring first = OpenThroughDialog(L"", true);
    EXPECT_EQ(first, DialogStartFolder());
    EXPECT_NE(first, std::wstring(working));

    Press();
    SaveThroughDialog(folder_ + L"\\here.png");
    EXPECT_EQ(Files(), std::vector<std::wstring>{L"here.png"});
    EXPECT_EQ(OpenThroughDialog(L"", true), folder_);
    EXPECT_EQ(SaveThroughDialog(L"", true), folder_);
}

TEST_F(PictureTest, BeforeAPressCopyAndSaveDoNothing) {
    EXPECT_FALSE(form_->CopyItem.Enabled);
    EXPECT_FALSE(form_->SaveItem.Enabled);
    win32_test::WhenShown dialog(
        L"Save picture as", [](HWND window) { PostMessageW(window, WM_COMMAND, IDCANCEL, 0); });
    Chord({VK_CONTROL}, 'C');
    Chord({VK_CONTROL}, 'S');
    EXPECT_FALSE(dialog.Seen()) << "a save dialog opened";
    EXPECT_EQ(ClipboardBytes(CF_DIB, form_->Handle()), "");
    EXPECT_EQ(ClipboardBytes(RegisterClipboardFormatW(kPngClipboardFormat), form_->Handle()), "");
}

TEST_F(PictureTest, CtrlCCopiesTheAreaAsBitmapAndAsPngWithTheRecipe) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    Chord({VK_CONTROL}, 'C');
    const auto expected = win32_test::ExpectedArea(&drawn).Pixels();
    const auto dib = DibPixels(ClipboardBytes(CF_DIB, form_->Handle()));
    EXPECT_EQ(CountDifferences(dib, expected), 0) << "CF_DIB";
    const std::string png =
        ClipboardBytes(RegisterClipboardFormatW(kPngClipboardFormat), form_->Handle());
    EXPECT_EQ(CountDifferences(DecodePng(png), expected), 0) << "PNG";
    EXPECT_NE(png.find(kRecipeKey + drawn.ToBits()), std::string::npos);
    EXPECT_NE(png.find(std::string("Software") + '\0' + "carpet "), std::string::npos);
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());
}

// After a move back in history, a copy describes the carpet on screen, with the tick
// count of the press that drew it.
TEST_F(PictureTest, ACopyDescribesTheCarpetOnScreenAfterAHistoryMove) {
    Press();
    const carpet::NamedCarpet first = *form_->Presses().Shown();
    const DWORD tick = GetTickCount();
    PumpUntil([tick] { return GetTickCount() != tick; });
    Press();
    Chord({VK_CONTROL}, 'Z');
    ASSERT_EQ(*form_->Presses().Shown(), first);
    Chord({VK_CONTROL}, 'C');
    const std::string png =
        ClipboardBytes(RegisterClipboardFormatW(kPngClipboardFormat), form_->Handle());
    EXPECT_EQ(RecipePattern(png), first.pattern.ToBits());
    EXPECT_NE(png.find(std::string("Carpet Tick Count") + '\0' + std::to_string(*first.tick_count)),
              std::string::npos);
    EXPECT_EQ(CountDifferences(DecodePng(png), win32_test::ExpectedArea(&first.pattern).Pixels()),
              0);
}

// Another program holding the clipboard open, on a thread of its own, until Release.
class ClipboardHolder {
  public:
    ClipboardHolder()
        : thread_([this] {
              if (OpenClipboard(nullptr)) {
                  held_ = true;
                  while (!release_) {
                      Sleep(5);
                  }
                  CloseClipboard();
              }
          }) {}
    ~ClipboardHolder() { Release(); }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    bool Held() const { return held_; }
    void Release() {
        release_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST_F(PictureTest, ACopyWhileAnotherProgramHoldsTheClipboardSaysSo) {
    Press();
    ClipboardHolder holder;
    ASSERT_TRUE(PumpUntil([&] { return holder.Held(); }));
    win32_test::MessageBoxReader box(Tr(carpet::texts::Text::kCopyFailedTitle));
    Chord({VK_CONTROL}, 'C');
    holder.Release();
    ASSERT_TRUE(box.Seen()) << "the failed copy was not reported";
    // The table's words, in the language shown.
    EXPECT_NE(box.Text().find(Tr(carpet::texts::Text::kClipboardBusy)), std::wstring::npos)
        << Narrow(box.Text());
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());
}

// Paste offered while the menu opened, then chosen once another program holds the
// clipboard: the user is told why nothing came.
TEST_F(PictureTest, APasteThatCannotReadTheClipboardSaysWhy) {
    Press();
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    PutText(Window(), L"111101111");
    form_->PopupMenu1.Update();
    ASSERT_TRUE(form_->PasteItem.Enabled);
    ClipboardHolder holder;
    ASSERT_TRUE(PumpUntil([&] { return holder.Held(); }));
    win32_test::MessageBoxReader box(Tr(carpet::texts::Text::kPasteFailedTitle));
    form_->RunCommand(forms::CommandSource::kMenu, kPasteCarpetCommand);
    holder.Release();
    ASSERT_TRUE(box.Seen()) << "the failed paste was not reported";
    // The table's words, in the language shown.
    EXPECT_NE(box.Text().find(Tr(carpet::texts::Text::kClipboardBusy)), std::wstring::npos)
        << Narrow(box.Text());
    EXPECT_EQ(*form_->Presses().Shown(), pressed);
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());
}

TEST_F(PictureTest, CtrlSSavesThroughTheRealDialog) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    const std::wstring path = folder_ + L"\\saved.png";
    SaveThroughDialog(path);
    const std::string png = ReadFileBytes(path);
    EXPECT_EQ(CountDifferences(DecodePng(png), win32_test::ExpectedArea(&drawn).Pixels()), 0);
    EXPECT_NE(png.find(kRecipeKey + drawn.ToBits()), std::string::npos);
    EXPECT_EQ(png.substr(24, 2), std::string("\x02\x03", 2)) << "a 2-bit palette image";
    const auto colours = win32_test::ExpectedArea(&drawn).Colours();
    EXPECT_EQ(win32_test::PaletteOf(png),
              std::vector<carpet::Pixel>(colours.begin(), colours.end()))
        << "the window's three colours";
    EXPECT_EQ(Files(), std::vector<std::wstring>{L"saved.png"});
    EXPECT_EQ(GetFocus(), form_->Button1.Handle());
    // Kept for the renderer's tests, which read such a file back, when asked.
    if (const wchar_t* keep = _wgetenv(L"CARPET_KEEP_SAVED"); keep != nullptr) {
        CopyFileW(path.c_str(), keep, FALSE);
    }
}

TEST_F(PictureTest, CancellingTheDialogWritesNothing) {
    Press();
    SaveThroughDialog(folder_ + L"\\unwanted.png", true);
    EXPECT_TRUE(Files().empty());
}

TEST_F(PictureTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    Press();
    const std::wstring path = folder_ + L"\\old.png";
    {
        FILE* file = _wfopen(path.c_str(), L"wb");
        std::fputs("old", file);
        std::fclose(file);
    }
    // Held open by another program that shares it with no one: it cannot be replaced.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    win32_test::MessageBoxReader box(Tr(carpet::texts::Text::kSaveFailedTitle));
    SaveThroughDialog(path);
    ASSERT_TRUE(box.Seen());
    EXPECT_NE(box.Text().find(L"old.png"), std::wstring::npos) << Narrow(box.Text());
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(Files(), std::vector<std::wstring>{L"old.png"});
}

TEST_F(PictureTest, ContextMenuOffersCopyAndSaveAndGivesTheFocusBack) {
    Press();
    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"right click in the drawing area",
         [this] {
             POINT at{100, 100};
             ClientToScreen(form_->Handle(), &at);
             SendMessageW(form_->Handle(), WM_CONTEXTMENU,
                          reinterpret_cast<WPARAM>(form_->Handle()), MAKELPARAM(at.x, at.y));
         }},
        {"menu key", [] { win32_test::TypeKeys({VK_APPS}); }},
        {"Shift+F10",
         [] {
             win32_test::TypeKeys({VK_SHIFT, VK_F10});
         }},
    };
    for (const auto& way : ways) {
        std::vector<std::string> items;
        std::atomic<bool> done{false};
        std::thread closer([&] {
            for (int i = 0; i < 500 && !done; ++i) {
                if (const HWND popup = win32_test::ShownMenu(); popup != nullptr) {
                    items = win32_test::MenuItems(
                        reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)));
                    PostMessageW(form_->Handle(), WM_CANCELMODE, 0, 0);
                    return;
                }
                Sleep(10);
            }
        });
        way.open();
        PumpUntil([&] { return !items.empty(); });
        done = true;
        closer.join();
        EXPECT_EQ(items, carpet_test::ExpectedWindowMenu({.carpet_shown = true})) << way.name;
        EXPECT_EQ(GetFocus(), form_->Button1.Handle()) << way.name;
    }
}

// From the keyboard the menu opens as the key goes up, as the system opens it, so that
// the release does not land in the open menu and close it; a key held until it repeats
// opens it once. The keys typed next reach the menu: Up, Enter choose its last item.
TEST_F(PictureTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheirRelease) {
    Press();
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    const struct {
        const char* name;
        std::initializer_list<WORD> keys;
        int presses;  // more than one: the keyboard's repeat
    } ways[] = {
        {"menu key", {VK_APPS}, 1},
        {"menu key held", {VK_APPS}, 4},
        {"Shift+F10", {VK_SHIFT, VK_F10}, 1},
    };
    for (const auto& way : ways) {
        const WORD last = *std::rbegin(way.keys);
        win32_test::MessageBoxReader about(Tr(carpet::texts::Text::kAboutTitle));
        std::atomic<bool> released{false};
        std::atomic<int> menus{0};
        std::atomic<bool> opened_after_release{false};
        std::atomic<bool> done{false};
        // Chooses in the first menu, and closes any other.
        std::thread chooser([&] {
            for (int i = 0; i < 1000 && !done; ++i) {
                if (win32_test::ShownMenu() != nullptr) {
                    if (++menus == 1) {
                        opened_after_release = released.load();
                        win32_test::TypeKeys({VK_UP});
                        win32_test::TypeKeys({VK_RETURN});
                    } else {
                        win32_test::TypeKeys({VK_ESCAPE});
                    }
                    for (int j = 0; j < 500 && win32_test::ShownMenu() != nullptr; ++j) {
                        Sleep(10);
                    }
                }
                Sleep(10);
            }
        });
        for (int i = 0; i < way.presses; ++i) {
            win32_test::PressKeys(way.keys);
        }
        // Held down: the window has had the press.
        PumpUntil([&] { return GetKeyState(last) < 0 || menus > 0; });
        released = true;
        win32_test::ReleaseKeys(way.keys);
        PumpUntil([&] { return menus > 0; });
        Pump();
        done = true;
        chooser.join();
        EXPECT_EQ(menus, 1) << way.name;
        EXPECT_TRUE(opened_after_release) << way.name << ": the menu opened at the press";
        EXPECT_TRUE(about.Seen()) << way.name << ": the keys typed in the menu did not choose";
        EXPECT_EQ(*form_->Presses().Shown(), pressed) << way.name << ": Enter pressed the button";
        EXPECT_EQ(win32_test::ShownMenu(), nullptr) << way.name << ": the menu stayed open";
        EXPECT_EQ(GetFocus(), form_->Button1.Handle()) << way.name;
    }
}

// Saving as SVG writes the picture carpet-render writes for the carpet, with its recipe.
TEST_F(PictureTest, SavingUnderAnSvgNameWritesTheSvgPicture) {
    Press();
    const std::wstring path = folder_ + L"\\saved.svg";
    SaveThroughDialog(path);
    const std::string svg = ReadFileBytes(path);
    EXPECT_EQ(svg,
              carpet::svg::Picture(form_->Pattern(), form_->Presses().Recipe(form1::kProgramName)));
    EXPECT_NE(svg.find(form_->Pattern().ToBits()), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::wstring>{L"saved.svg"});
}

// A write that stops short, with or without an error from the system, leaves the old
// file as it was and no temporary file beside it.
TEST_F(PictureTest, AShortWriteFailsWithItsOwnReasonAndKeepsTheOldFile) {
    const struct {
        const char* what;
        WriteStep write;
        bool saved;
        const char* reason;
    } cases[] = {
        {"half the bytes, no error",
         [](HANDLE file, const void* bytes, DWORD size, DWORD* written) {
             SetLastError(ERROR_SUCCESS);
             return WriteFile(file, bytes, size / 2, written, nullptr);
         },
         false, "Only 50 of 100 bytes"},
        {"nothing, disk full",
         [](HANDLE, const void*, DWORD, DWORD* written) {
             *written = 0;
             SetLastError(ERROR_DISK_FULL);
             return FALSE;
         },
         false, ""},
        {"all of it",
         [](HANDLE file, const void* bytes, DWORD size, DWORD* written) {
             return WriteFile(file, bytes, size, written, nullptr);
         },
         true, ""},
    };
    const std::wstring path = folder_ + L"\\picture.png";
    const std::string picture(100, 'p');
    for (const auto& c : cases) {
        WriteFileBytes(path, "old");
        std::string err;
        EXPECT_EQ(WriteFileWhole(path, picture, &err, c.write), c.saved) << c.what;
        EXPECT_EQ(ReadFileBytes(path), c.saved ? picture : "old") << c.what;
        EXPECT_EQ(Files(), std::vector<std::wstring>{L"picture.png"}) << c.what;
        EXPECT_EQ(err.empty(), c.saved) << c.what;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
    }
}

// Wine shows a Unix symbolic link as the file it points to; saving over it replaces
// the target and keeps the link, as the Linux programs do. The build lays out the link
// before this test and checks after it that it is still one.
TEST_F(PictureTest, SavingOverASymbolicLinkReplacesItsTarget) {
    const std::wstring folder = WindowsPath(CARPET_LINK_FOLDER);
    const std::wstring target = folder + L"\\target.png";
    if (ReadFileBytes(target) != "old") {
        GTEST_SKIP() << "no link laid out at " << CARPET_LINK_FOLDER;
    }
    Press();
    SaveThroughDialog(folder + L"\\link.png");
    const std::string saved = ReadFileBytes(target);
    EXPECT_EQ(RecipePattern(saved), form_->Pattern().ToBits()) << "the target was not replaced";
    EXPECT_EQ(ReadFileBytes(folder + L"\\link.png"), saved);
}

// Pictures other programs saved; the fixtures are their files.
const char* const kFixtures[] = {"saved-by-linux.png", "saved-by-windows.png"};

std::wstring FixturePath(const char* name) {
    return WindowsPath(std::string(CARPET_FIXTURES) + "/" + name);
}

TEST_F(PictureTest, CtrlOOpensAPictureSavedByAnotherProgram) {
    Press();
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    for (const char* fixture : kFixtures) {
        const std::wstring path = FixturePath(fixture);
        const std::string expected = RecipePattern(ReadFileBytes(path));
        ASSERT_EQ(expected.size(), 9u) << fixture;
        OpenThroughDialog(path);
        EXPECT_EQ(form_->Pattern().ToBits(), expected) << fixture;
        ExpectArea(&form_->Pattern(), fixture);
        EXPECT_EQ(GetFocus(), Button()) << fixture;
    }
    // Both were appended to history, after the press.
    Chord({VK_CONTROL}, 'Z');
    Chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(*form_->Presses().Shown(), pressed);
}

TEST_F(PictureTest, ADroppedPictureIsOpenedAndAFileWithoutARecipeIsRefused) {
    const std::wstring not_a_picture = folder_ + L"\\notes.png";
    WriteFileBytes(not_a_picture, "not a picture at all");
    // A file is read strictly: nothing may follow the picture's end.
    const std::wstring padded = folder_ + L"\\padded.png";
    WriteFileBytes(padded, ReadFileBytes(FixturePath(kFixtures[0])) + std::string(13, '\0'));
    const std::wstring no_recipe = folder_ + L"\\plain.svg";
    WriteFileBytes(no_recipe, "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>");

    DropFiles(Window(), {FixturePath(kFixtures[0])});
    ASSERT_TRUE(PumpUntil([this] { return form_->Presses().HasCarpet(); }));
    const carpet::NamedCarpet opened = *form_->Presses().Shown();
    EXPECT_EQ(opened.pattern.ToBits(), RecipePattern(ReadFileBytes(FixturePath(kFixtures[0]))));

    // The words every face says, up to the reader's reason.
    const auto opened_from = [](const std::wstring& path) {
        return forms::Widen(carpet::texts::Format(carpet::texts::Text::kOpenFailedText,
                                                  {{"file", Narrow(path)}, {"reason", ""}}));
    };
    const struct {
        std::vector<std::wstring> dropped;
        std::wstring said;  // part of the message
    } refused[] = {
        {{not_a_picture}, opened_from(not_a_picture)},
        {{no_recipe}, opened_from(no_recipe)},
        {{padded}, opened_from(padded)},
        {{FixturePath(kFixtures[0]), FixturePath(kFixtures[1])}, L"one picture at a time"},
    };
    // An SVG as carpet-render writes it, pattern and tick count in its metadata.
    const carpet::Pattern svg_pattern = carpet::Pattern::FromBits("101010101").value();
    const std::wstring svg = folder_ + L"\\rendered.svg";
    WriteFileBytes(
        svg, carpet::svg::Picture(svg_pattern, carpet::recipe::Describe(svg_pattern, 12345u,
                                                                        "carpet-render 1.0.0")));
    DropFiles(Window(), {svg});
    ASSERT_TRUE(PumpUntil([this] { return form_->Presses().History().Size() == 2; }));
    EXPECT_EQ(*form_->Presses().Shown(), (carpet::NamedCarpet{svg_pattern, 12345u}));
    ExpectArea(&svg_pattern, "an SVG dropped");
    Chord({VK_CONTROL}, 'Z');
    // Larger than the reader reads whole, its recipe at the end, as carpet-render once wrote
    // a run of several passes: read from the file's end.
    const carpet::Pattern long_pattern = carpet::Pattern::FromBits("110011011").value();
    std::string long_svg = carpet::svg::Header(560, 485, 0xF0F0F0);
    while (long_svg.size() <= carpet::recipe::kMaxHeadBytes) {
        carpet::svg::AppendRectangle(long_svg, 1, 1, 406, 406);
    }
    long_svg +=
        carpet::svg::Footer(carpet::recipe::Describe(long_pattern, 77u, "carpet-render 1.0.0"));
    const std::wstring long_path = folder_ + L"\\long.svg";
    WriteFileBytes(long_path, long_svg);
    DropFiles(Window(), {long_path});
    const carpet::NamedCarpet long_named{long_pattern, 77u};
    ASSERT_TRUE(PumpUntil([&] { return *form_->Presses().Shown() == long_named; }))
        << "a long SVG dropped";
    Chord({VK_CONTROL}, 'Z');

    for (const auto& drop : refused) {
        const std::string what = Narrow(drop.dropped.front());
        win32_test::MessageBoxReader refusal(Tr(carpet::texts::Text::kOpenFailedTitle));
        DropFiles(Window(), drop.dropped);
        Pump();  // the box opens, and closes, in here
        ASSERT_TRUE(refusal.Seen()) << what;
        // The file, and the reader's reason on a line of its own.
        EXPECT_NE(refusal.Text().find(drop.said), std::wstring::npos) << Narrow(refusal.Text());
        EXPECT_GT(refusal.Text().size(), drop.said.size() + 4) << Narrow(refusal.Text());
        EXPECT_EQ(form_->Presses().History().Size(), 2u) << "nothing else changes";
        EXPECT_EQ(*form_->Presses().Shown(), opened);
        ExpectArea(&opened.pattern, "after a refused file");
        EXPECT_EQ(GetFocus(), Button());
    }
}

// The description changes a screen reader was told of, as (window, object, child).
std::vector<std::tuple<HWND, LONG, LONG>> description_changes;

void CALLBACK NoteDescriptionChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child,
                                    DWORD, DWORD) {
    description_changes.emplace_back(window, object, child);
}

// Each new carpet on screen, whatever brought it, is told once to a screen reader on the
// focused button: its description is the drawing area's, and it says it changed.
TEST_F(PictureTest, TheFocusedButtonSpeaksEachNewCarpetOnce) {
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                        NoteDescriptionChange, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const struct {
        const char* what;
        std::function<void()> act;
    } actions[] = {
        {"a press", [this] { Press(); }},
        {"another press",
         [this] {
             const DWORD tick = GetTickCount();
             PumpUntil([tick] { return GetTickCount() != tick; });
             Press();
         }},
        {"Back", [this] { Chord({VK_CONTROL}, 'Z'); }},
        {"Forward", [this] { Chord({VK_CONTROL}, 'Y'); }},
        {"Open", [this] { OpenThroughDialog(FixturePath(kFixtures[0])); }},
        {"Paste",
         [this] {
             PutText(Window(), L"101010101");
             Chord({VK_CONTROL}, 'V');
         }},
    };
    for (const auto& action : actions) {
        const std::size_t history = form_->Presses().History().Size();
        const std::size_t place = form_->Presses().History().ShownIndex();
        Pump();
        description_changes.clear();
        action.act();
        Pump();
        ASSERT_TRUE(form_->Presses().History().Size() != history ||
                    form_->Presses().History().ShownIndex() != place)
            << action.what << ": no new carpet";
        const HWND focus = GetFocus();
        ASSERT_EQ(focus, Button()) << action.what;
        const std::tuple<HWND, LONG, LONG> on_the_button{focus, OBJID_CLIENT, CHILDID_SELF};
        EXPECT_EQ(std::count(description_changes.begin(), description_changes.end(), on_the_button),
                  1)
            << action.what;
        EXPECT_EQ(win32_test::AccessibleTextOf(focus, true),
                  forms::Widen(carpet::recipe::Description(form_->Pattern())))
            << action.what;
        EXPECT_EQ(win32_test::AccessibleTextOf(focus, false), L"Button1") << action.what;
    }
    UnhookWinEvent(hook);
}

TEST_F(PictureTest, PasteTakesAPngWithItsRecipeOrALinkAndNothingElse) {
    const UINT png_format = RegisterClipboardFormatW(kPngClipboardFormat);
    const std::string png = ReadFileBytes(FixturePath(kFixtures[1]));
    const struct {
        const char* what;
        std::function<void()> put;
        std::optional<carpet::NamedCarpet> pasted;
    } cases[] = {
        {"a PNG with a recipe",
         [&] { PutOnClipboard(Window(), png_format, png.data(), png.size()); },
         carpet::NamedCarpet{carpet::Pattern::FromBits(RecipePattern(png)).value(), 4146647}},
        // The clipboard's block may be larger than what its writer put there.
        {"a PNG with a recipe and bytes after its end",
         [&] {
             const std::string padded = png + std::string(13, '\0');
             PutOnClipboard(Window(), png_format, padded.data(), padded.size());
         },
         carpet::NamedCarpet{carpet::Pattern::FromBits(RecipePattern(png)).value(), 4146647}},
        {"a link",
         [&] { PutText(Window(), L"https://example.org/carpet/#pattern=010111010&tick=77"); },
         carpet::NamedCarpet{carpet::Pattern::FromBits("010111010").value(), 77}},
        {"nine flags", [&] { PutText(Window(), L" 111101111\r\n"); },
         carpet::NamedCarpet{carpet::Pattern::FromBits("111101111").value(), std::nullopt}},
        {"other text", [&] { PutText(Window(), L"a carpet, surely"); }, std::nullopt},
        {"a PNG without a recipe",
         [&] { PutOnClipboard(Window(), png_format, "\x89PNG\r\n\x1a\n", 8); }, std::nullopt},
    };
    for (const auto& c : cases) {
        c.put();
        const std::size_t before = form_->Presses().History().Size();
        form_->PopupMenu1.Update();
        EXPECT_EQ(form_->PasteItem.Enabled, c.pasted.has_value()) << c.what;
        Chord({VK_CONTROL}, 'V');
        if (c.pasted) {
            ASSERT_TRUE(form_->Presses().HasCarpet()) << c.what;
            EXPECT_EQ(*form_->Presses().Shown(), *c.pasted) << c.what;
            ExpectArea(&c.pasted->pattern, c.what);
            EXPECT_EQ(form_->Presses().History().Size(), before + 1) << c.what;
        } else {
            EXPECT_EQ(form_->Presses().History().Size(), before) << c.what;
        }
    }
}

}  // namespace
