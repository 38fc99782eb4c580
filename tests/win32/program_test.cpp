// The real carpet.exe, started as a user starts it.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/recipe.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "form1.hpp"
#include "form_fixture.hpp"
#include "staged_file.hpp"
#include "temp_folder.hpp"
#include "top_windows.hpp"
#include "window_pixels.hpp"

namespace {

// The program's path as the build knows it, or as CARPET_EXE names it (an installed
// copy); a Unix path is drive Z: under Wine.
std::wstring ProgramPath() {
    const char* chosen = std::getenv("CARPET_EXE");
    std::string path = chosen != nullptr && *chosen != '\0' ? chosen : CARPET_EXE_PATH;
    // With the slashes turned below, /opt/carpet.exe becomes Z:\opt\carpet.exe.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    // Each char becomes one wchar_t, so the path has to be ASCII.
    std::wstring wide(path.begin(), path.end());
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return wide;
}

// Polls every 100 ms, for about 30 seconds, until the process has a visible top-level window of
// Form1's class; nullptr when none came. Matching by class keeps the process's other windows from
// being taken for the form.
HWND WaitForMainWindow(DWORD process) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        const HWND found = win32_test::FindTopWindow(process, [](HWND window) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            return std::wstring(name) == kForm1ClassName;
        });
        if (found != nullptr) {
            return found;
        }
        Sleep(100);
    }
    return nullptr;
}

// Which pattern's carpet the drawing area shows, if any.
std::optional<carpet::Pattern> PatternShown(HWND window) {
    const auto shown = win32_test::PaintBoxPixels(win32_test::ReadClient(window));
    // A mask has nine bits, so there are 512 carpets to try. The comparison is exact: a single
    // differing pixel, as in a half-finished repaint, rules a pattern out.
    for (unsigned mask = 0; mask < 512; ++mask) {
        const carpet::Pattern pattern = carpet::Pattern::FromMask(mask);
        if (shown == win32_test::ExpectedArea(&pattern).Pixels()) {
            return pattern;
        }
    }
    return std::nullopt;
}

// Copies a resource's raw bytes, binary or text, into a string that stays valid after FreeLibrary;
// empty when the module has no such resource.
std::string ResourceText(HMODULE module, const wchar_t* name, const wchar_t* type) {
    const HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) {
        return {};
    }
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

TEST(ProgramFile, CarriesTheIconAndTheManifest) {
    const HMODULE program = LoadLibraryExW(
        ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);

    // A group icon: a 6-byte header, then one 14-byte entry an image.
    const std::string group = ResourceText(program, L"MAINICON", RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(group[i]); };
    ASSERT_EQ(byte(4), 6u) << "images in MAINICON";
    ASSERT_EQ(group.size(), 6u + 6u * 14u);
    std::vector<unsigned> sides;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t entry = 6 + 14 * i;
        sides.push_back(byte(entry) == 0 ? 256u : byte(entry));
        EXPECT_EQ(byte(entry + 6), 32u) << "bits per pixel of image " << i;
    }
    EXPECT_EQ(sides, (std::vector<unsigned>{256, 128, 64, 48, 32, 16}));

    const std::string manifest =
        ResourceText(program, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
                            "processorArchitecture=\"X86\""),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    // Drawn at each monitor's DPI by the program, never stretched: per-monitor v2 where the
    // system knows it, else per-monitor, else system-aware, each in its own namespace.
    for (const char* setting :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2, PerMonitor</dpiAwareness>",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
          "true/pm</dpiAware>",
          "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"}) {
        EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
    }
    // Windows 10 and 11, Vista's, and the three between.
    for (const char* id :
         {"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "e2011457-1546-43c5-a5fe-008deee3d3f0",
          "35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
          "1f676c76-80e1-4239-95bb-83d0f6d0da78"}) {
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + id + "}\"/>"),
                  std::string::npos)
            << id;
    }
    FreeLibrary(program);
}

// The version resource, as Explorer shows it in the file's properties.
TEST(ProgramFile, CarriesItsVersion) {
    const std::wstring path = ProgramPath();
    DWORD ignored = 0;
    // A size of 0, when there is no version resource, leaves the block empty and fails the next
    // check.
    std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        // The strings sit under a language and code page key: 0409 is US English, 04B0 is Unicode.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) {
            return std::string();
        }
        // The length counts the closing null, which must not become part of the string.
        const std::wstring wide(text, length > 0 ? length - 1 : 0);
        return std::string(wide.begin(), wide.end());
    };
    EXPECT_EQ(value(L"FileDescription"), "Carpet");
    EXPECT_EQ(value(L"ProductName"), "Carpet");
    EXPECT_EQ(value(L"OriginalFilename"), "carpet.exe");
    EXPECT_EQ(value(L"FileVersion"), CARPET_VERSION);
    EXPECT_EQ(value(L"ProductVersion"), CARPET_VERSION);
    EXPECT_EQ(value(L"LegalCopyright"), carpet::texts::CopyrightLine());
}

// The pattern shown once the program has drawn or repainted; it may take a moment to
// reach the screen from the other process.
std::optional<carpet::Pattern> WaitForPatternShown(HWND window) {
    // The limit is a number of tries, not a time: besides the 100 ms sleep, each failed try
    // compares the screen with all 512 carpets.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (const auto shown = PatternShown(window)) {
            return shown;
        }
        Sleep(100);
    }
    return std::nullopt;
}

class ProgramTest : public testing::Test {
  protected:
    void SetUp() override { Start(); }

    // The program started as a user starts it, with what follows its name on the command
    // line, as a file manager's "Open with" gives it.
    void Start(const std::wstring& arguments = L"") {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + ProgramPath() + L"\"" + arguments;
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process_))
            << "cannot start " << std::string(CARPET_EXE_PATH);
        WaitForInputIdle(process_.hProcess, 10000);
        window_ = WaitForMainWindow(process_.dwProcessId);
        ASSERT_NE(window_, nullptr) << "no window appeared";
    }

    void TearDown() override { Kill(); }

    // Ends the program at once, as the task manager does, and waits until it is gone.
    void Kill() {
        if (process_.hProcess != nullptr) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, 20000);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
            process_ = {};
        }
    }

    // A visible window of the program other than the main one that matches, once it
    // takes input; nullptr when none came in 20 s.
    HWND WaitForOtherWindow(const std::function<bool(HWND)>& matches) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const HWND found = win32_test::FindTopWindow(process_.dwProcessId, [&](HWND window) {
                return window != window_ && IsWindowEnabled(window) && matches(window);
            });
            if (found != nullptr) {
                return found;
            }
            Sleep(20);
        }
        return nullptr;
    }

    // A press, then Export from the menu: the export dialog given a size by keys, the
    // save dialog the path. Whether both dialogs came.
    bool StartExport(const std::wstring& size, const std::wstring& path) {
        SendMessageW(FindWindowExW(window_, nullptr, L"Button", L"Button1"), BM_CLICK, 0, 0);
        PostMessageW(window_, WM_COMMAND, kExportPictureCommand, 0);
        const HWND dialog = WaitForOtherWindow([](HWND window) {
            return FindWindowExW(window, nullptr, L"Edit", nullptr) != nullptr;
        });
        if (dialog == nullptr) {
            return false;
        }
        SetForegroundWindow(dialog);
        Sleep(200);
        // The size's text is selected: typing replaces it.
        for (const wchar_t c : size) {
            win32_test::TypeKeys({static_cast<WORD>(c)});
        }
        win32_test::TypeKeys({VK_RETURN});
        const HWND save = WaitForOtherWindow([](HWND window) {
            return GetDlgItem(window, 0x47c) != nullptr || GetDlgItem(window, 0x480) != nullptr;
        });
        if (save == nullptr) {
            return false;
        }
        SetDlgItemTextW(save, 0x47c, path.c_str());
        SetDlgItemTextW(save, 0x480, path.c_str());
        PostMessageW(save, WM_COMMAND, IDOK, 0);
        return true;
    }

    // Posts the close, so a hung program cannot block the test, and returns the exit code. After
    // 20 seconds without an exit it returns STILL_ACTIVE, which is 259, so a check for 0 fails
    // then too.
    DWORD CloseAndWait() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) {
            return STILL_ACTIVE;
        }
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    // All null until CreateProcessW succeeds; TearDown closes both handles.
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

TEST_F(ProgramTest, ShowsForm1AndExitsWithZeroWhenClosed) {
    wchar_t caption[32] = {};
    GetWindowTextW(window_, caption, 32);
    EXPECT_EQ(std::wstring(caption), L"Form1");
    EXPECT_EQ(CloseAndWait(), 0u);
}

// Which pattern a press gives is not known beforehand, so it is recognised from the screen, and
// the same one must be there after the restore.
TEST_F(ProgramTest, PressShowsAnExactCarpetThatSurvivesMinimiseAndRestore) {
    const HWND button = FindWindowExW(window_, nullptr, L"Button", L"Button1");
    ASSERT_NE(button, nullptr);
    SendMessageW(button, BM_CLICK, 0, 0);
    const auto drawn = WaitForPatternShown(window_);
    ASSERT_TRUE(drawn) << "the drawing area shows no carpet of any pattern";

    ShowWindow(window_, SW_MINIMIZE);
    // The window belongs to another process and may become iconic only after ShowWindow returns.
    // Restoring before that would test nothing.
    for (int attempt = 0; attempt < 100 && !IsIconic(window_); ++attempt) {
        Sleep(20);
    }
    ASSERT_TRUE(IsIconic(window_));
    ShowWindow(window_, SW_RESTORE);
    UpdateWindow(window_);
    const auto restored = WaitForPatternShown(window_);
    ASSERT_TRUE(restored) << "the carpet was lost";
    EXPECT_EQ(*restored, *drawn);
    EXPECT_EQ(CloseAndWait(), 0u);
}

// What the clipboard holds in a format; empty when nothing.
std::string ClipboardBytes(UINT format) {
    std::string bytes;
    // Only one window at a time can have the clipboard open, so a busy one is retried for about a
    // second.
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) {
        Sleep(20);
    }
    if (const HANDLE data = GetClipboardData(format); data != nullptr) {
        // GlobalSize may be larger than the size asked for at allocation, so bytes can follow the
        // real data. Callers should search or check a minimum, not an exact length.
        bytes.assign(static_cast<const char*>(GlobalLock(data)), GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

// The menu's Copy command, as choosing it sends it: nothing before a press, then the
// picture on the clipboard with its recipe.
TEST_F(ProgramTest, CopyPutsThePictureAndItsRecipeOnTheClipboard) {
    // Every process that registers this name gets the same number, so it is valid across the
    // process boundary.
    const UINT png_format = RegisterClipboardFormatW(kPngClipboardFormat);
    // Starts from an empty clipboard, so that nothing left from earlier can pass for the program's
    // copy.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    // Sent, not posted: it has been handled when SendMessage returns.
    SendMessageW(window_, WM_COMMAND, kCopyPictureCommand, 0);
    EXPECT_EQ(ClipboardBytes(CF_DIB), "") << "copied before any press";

    const HWND button = FindWindowExW(window_, nullptr, L"Button", L"Button1");
    SendMessageW(button, BM_CLICK, 0, 0);
    const auto drawn = WaitForPatternShown(window_);
    ASSERT_TRUE(drawn);
    PostMessageW(window_, WM_COMMAND, kCopyPictureCommand, 0);
    std::string png;
    for (int attempt = 0; attempt < 100 && png.empty(); ++attempt) {
        Sleep(50);
        png = ClipboardBytes(png_format);
    }
    // A PNG text entry is its keyword, a zero byte, then the text. The zero is added as a char,
    // since a string literal would be cut off there.
    EXPECT_NE(png.find(std::string("Carpet Pattern") + '\0' + drawn->ToBits()), std::string::npos);
    const std::string dib = ClipboardBytes(CF_DIB);
    // The pixels take 560 * 485 * 4 = 1,086,400 bytes after the header.
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER) + 560u * 485u * 4u);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 560);
    EXPECT_EQ(header.biHeight, 485);
    // Bottom-up rows: compare with the expected area turned upside down.
    const auto expected = win32_test::ExpectedArea(&*drawn).Pixels();
    long differences = 0;
    for (std::size_t y = 0; y < 485; ++y) {
        for (std::size_t x = 0; x < 560; ++x) {
            carpet::Pixel p;
            // The top row of the picture is the last in memory: for y = 0 it is row 484, which
            // starts 484 * 560 * 4 = 1,084,160 bytes past the header.
            std::memcpy(&p, dib.data() + header.biSize + ((484 - y) * 560 + x) * 4, 4);
            differences += (p & 0xFFFFFFu) != expected[y * 560 + x] ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(CloseAndWait(), 0u);
}

// carpet.exe FILE, as "Open with" and a drop on the program's icon start it: one picture
// is opened, as a drop on the window opens it; a file that holds no carpet, or more than
// one file, is said in Open's box, over the window, which shows no carpet.
TEST_F(ProgramTest, OpensThePictureItsCommandLineNames) {
    const carpet_test::TempFolder folder("carpet-command-line");
    const carpet::Pattern pattern = *carpet::Pattern::FromBits("010111010");
    const std::filesystem::path picture = folder.Path() / "my pictures" / "shared.svg";
    std::filesystem::create_directories(picture.parent_path());
    {
        std::ofstream out(picture, std::ios::binary);
        out << carpet::svg::Picture(pattern, carpet::recipe::Describe(pattern, 77, "test 1"));
    }
    const std::filesystem::path not_a_picture = folder.Path() / "notes.txt";
    std::ofstream(not_a_picture) << "no carpet here\n";
    const std::string no_carpet(carpet::texts::Get(carpet::texts::Text::kOpenFailedTitle));
    const std::wstring quoted = L" \"" + picture.wstring() + L"\"";

    Kill();
    Start(quoted);
    const auto shown = WaitForPatternShown(window_);
    ASSERT_TRUE(shown) << "the named picture's carpet is not shown";
    EXPECT_EQ(shown->ToBits(), "010111010");
    EXPECT_EQ(CloseAndWait(), 0u);

    struct Case {
        const char* what;
        std::wstring arguments;
    };
    const Case refused[] = {
        {"a file that holds no carpet", L" \"" + not_a_picture.wstring() + L"\""},
        {"a file that is not there", L" \"" + (folder.Path() / "gone.png").wstring() + L"\""},
        {"two pictures", quoted + quoted},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Kill();
        Start(c.arguments);
        const HWND box = WaitForOtherWindow([&](HWND window) {
            wchar_t title[128] = {};
            GetWindowTextW(window, title, 128);
            return forms::Narrow(title) == no_carpet;
        });
        ASSERT_NE(box, nullptr) << "no box says why";
        EXPECT_EQ(GetWindow(box, GW_OWNER), window_) << "the box is not over the window";
        EXPECT_FALSE(PatternShown(window_)) << "a carpet is shown";
    }
}

// A program killed in the middle of a long export leaves no temporary file beside the
// target, and the next export into that folder writes its picture alone.
TEST_F(ProgramTest, AKilledExportLeavesNothingInItsFolder) {
    const carpet_test::TempFolder temp_folder("carpet-killed-export");
    const std::wstring folder = temp_folder.Path().wstring();
    // On one core, as a user may start it: the export then takes long enough to show its
    // progress.
    ASSERT_TRUE(SetProcessAffinityMask(process_.hProcess, 1));
    ASSERT_TRUE(StartExport(L"65536", folder + L"\\large.png"));
    const HWND progress = WaitForOtherWindow(
        [](HWND window) { return FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr); });
    ASSERT_NE(progress, nullptr) << "the export did not run long enough to show its progress";
    const std::vector<std::wstring> writing = win32_test::FilesIn(folder);
    ASSERT_EQ(writing.size(), 1u);
    EXPECT_TRUE(IsStagedFileName(writing[0])) << win32_test::Narrow(writing[0]);

    Kill();
    std::vector<std::wstring> left = win32_test::FilesIn(folder);
    for (int attempt = 0; attempt < 100 && !left.empty(); ++attempt) {
        Sleep(50);
        left = win32_test::FilesIn(folder);
    }
    EXPECT_EQ(left, std::vector<std::wstring>{})
        << win32_test::Narrow(left.empty() ? L"" : left[0]);

    Start();
    ASSERT_TRUE(StartExport(L"30", folder + L"\\small.png"));
    std::vector<std::wstring> written;
    for (int attempt = 0; attempt < 200 && written != std::vector<std::wstring>{L"small.png"};
         ++attempt) {
        Sleep(50);
        written = win32_test::FilesIn(folder);
    }
    EXPECT_EQ(written, std::vector<std::wstring>{L"small.png"});
    EXPECT_EQ(CloseAndWait(), 0u);
}

}  // namespace
