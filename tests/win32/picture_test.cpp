// Keeping the picture in the Windows program, in-process: the clipboard, the real save
// dialog, the context menu and its shortcuts.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "form1.hpp"
#include "forms/application.hpp"
#include "top_windows.hpp"
#include "window_pixels.hpp"

namespace {

using carpet_test::CountDifferences;

std::string Narrow(const std::wstring& wide) {
    return std::string(wide.begin(), wide.end());
}

// Pixels of a PNG, decoded by the system's codecs; empty when it cannot be read.
std::vector<carpet::Pixel> DecodePng(const std::string& png) {
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    std::vector<carpet::Pixel> pixels;
    UINT width = 0, height = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(
            stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                         static_cast<DWORD>(png.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                        nullptr, 0, WICBitmapPaletteTypeCustom))) {
        pixels.resize(static_cast<std::size_t>(width) * height);
        if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                         reinterpret_cast<BYTE*>(pixels.data())))) {
            pixels.clear();
        }
        for (carpet::Pixel& p : pixels) {
            p &= 0x00FFFFFFu;
        }
    }
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
        if (object != nullptr) {
            object->Release();
        }
    }
    return pixels;
}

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

BOOL CALLBACK AppendText(HWND child, LPARAM text) {
    wchar_t part[512] = {};
    GetWindowTextW(child, part, 512);
    *reinterpret_cast<std::wstring*>(text) += part;
    return TRUE;
}

// Acts, from a thread of its own, on the window with this title once this process
// shows it: the dialogs run their own message loops on the test's thread.
class WhenShown {
  public:
    WhenShown(std::wstring title, std::function<void(HWND)> act)
        : thread_([this, title = std::move(title), act = std::move(act)] {
              for (int i = 0; i < 1000 && !stop_; ++i) {
                  // InternalGetWindowText sends no message: the test's thread may be
                  // waiting for this one, and GetWindowText would wait for it in turn.
                  const HWND found =
                      win32_test::FindTopWindow(GetCurrentProcessId(), [&](HWND window) {
                          wchar_t text[128] = {};
                          InternalGetWindowText(window, text, 128);
                          return title == text;
                      });
                  if (found != nullptr) {
                      Sleep(200);  // let it settle, as a person would
                      act(found);
                      seen_ = true;
                      return;
                  }
                  Sleep(20);
              }
          }) {}
    ~WhenShown() {
        stop_ = true;
        thread_.join();
    }
    bool Seen() {
        stop_ = true;
        thread_.join();
        thread_ = std::thread([] {});
        return seen_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    std::thread thread_;
};

class PictureTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { forms::Application.Initialize(); }

    void SetUp() override {
        form_ = std::make_unique<TForm1>();
        form_->Show();
        Pump();
        if (OpenClipboard(form_->Handle())) {
            EmptyClipboard();
            CloseClipboard();
        }
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ =
            std::wstring(temp) + L"carpet-picture-test-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
    }

    void TearDown() override {
        for (const std::wstring& name : Files()) {
            const std::wstring path = folder_ + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(folder_.c_str());
    }

    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            forms::Application.ProcessMessages();
            Sleep(10);
        }
    }

    void Press() {
        SendMessageW(form_->Button1.Handle(), BM_CLICK, 0, 0);
        Pump();
    }

    // A key, with Ctrl or Shift held unless modifier is 0, posted to the focused control
    // through the event loop.
    void Chord(WPARAM modifier, WPARAM key) {
        BYTE state[256];
        GetKeyboardState(state);
        if (modifier != 0) {
            state[modifier] = 0x80;
        }
        SetKeyboardState(state);
        const UINT down = key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
        const UINT up = key == VK_F10 ? WM_SYSKEYUP : WM_KEYUP;
        PostMessageW(GetFocus(), down, key, 1);
        PostMessageW(GetFocus(), up, key, static_cast<LPARAM>(1 | (1u << 30) | (1u << 31)));
        Pump();
        if (modifier != 0) {
            state[modifier] = 0;
        }
        SetKeyboardState(state);
    }

    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) {
            return names;
        }
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") {
                names.push_back(name);
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return names;
    }

    std::string ReadFileBytes(const std::wstring& path) const {
        std::string bytes;
        FILE* file = _wfopen(path.c_str(), L"rb");
        if (file == nullptr) {
            return bytes;
        }
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
            bytes.append(block, n);
        }
        std::fclose(file);
        return bytes;
    }

    // Ctrl+S, and in the real dialog the file name typed and Save, or Cancel; Yes when
    // it asks whether to replace a file.
    void SaveThroughDialog(const std::wstring& path, bool cancel = false) {
        WhenShown dialog(L"Save picture as", [path, cancel](HWND window) {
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
        Chord(VK_CONTROL, 'S');
        EXPECT_TRUE(dialog.Seen()) << "no save dialog appeared";
    }

    std::unique_ptr<TForm1> form_;
    std::wstring folder_;
};

const std::string kRecipeKey = std::string("Carpet Pattern") + '\0';

TEST_F(PictureTest, BeforeAPressCopyAndSaveDoNothing) {
    EXPECT_FALSE(form_->CopyItem.Enabled);
    EXPECT_FALSE(form_->SaveItem.Enabled);
    WhenShown dialog(L"Save picture as",
                     [](HWND window) { PostMessageW(window, WM_COMMAND, IDCANCEL, 0); });
    Chord(VK_CONTROL, 'C');
    Chord(VK_CONTROL, 'S');
    EXPECT_FALSE(dialog.Seen()) << "a save dialog opened";
    EXPECT_EQ(ClipboardBytes(CF_DIB, form_->Handle()), "");
    EXPECT_EQ(ClipboardBytes(RegisterClipboardFormatW(kPngClipboardFormat), form_->Handle()), "");
}

TEST_F(PictureTest, CtrlCCopiesTheAreaAsBitmapAndAsPngWithTheRecipe) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    Chord(VK_CONTROL, 'C');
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

TEST_F(PictureTest, CtrlSSavesThroughTheRealDialog) {
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    const std::wstring path = folder_ + L"\\saved.png";
    SaveThroughDialog(path);
    const std::string png = ReadFileBytes(path);
    EXPECT_EQ(CountDifferences(DecodePng(png), win32_test::ExpectedArea(&drawn).Pixels()), 0);
    EXPECT_NE(png.find(kRecipeKey + drawn.ToBits()), std::string::npos);
    EXPECT_EQ(png.substr(24, 2), std::string("\x02\x03", 2)) << "a 2-bit palette image";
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
    std::wstring report;
    WhenShown box(L"Picture not saved", [&report](HWND window) {
        EnumChildWindows(window, AppendText, reinterpret_cast<LPARAM>(&report));
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    });
    SaveThroughDialog(path);
    for (int i = 0; i < 100 && !box.Seen(); ++i) {
        Pump();
    }
    EXPECT_NE(report.find(L"old.png"), std::wstring::npos) << Narrow(report);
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
        {"menu key", [this] { Chord(0, VK_APPS); }},
        {"Shift+F10", [this] { Chord(VK_SHIFT, VK_F10); }},
    };
    for (const auto& way : ways) {
        std::vector<std::wstring> items;
        std::atomic<bool> done{false};
        std::thread closer([&] {
            for (int i = 0; i < 500 && !done; ++i) {
                const HWND popup = FindWindowW(L"#32768", nullptr);
                if (popup != nullptr && IsWindowVisible(popup)) {
                    const auto handle =
                        reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
                    for (int item = 0; item < GetMenuItemCount(handle); ++item) {
                        wchar_t text[64] = {};
                        GetMenuStringW(handle, static_cast<UINT>(item), text, 64, MF_BYPOSITION);
                        const bool grayed =
                            (GetMenuState(handle, static_cast<UINT>(item), MF_BYPOSITION) &
                             MF_GRAYED) != 0;
                        items.push_back(std::wstring(text) + (grayed ? L" (disabled)" : L""));
                    }
                    PostMessageW(form_->Handle(), WM_CANCELMODE, 0, 0);
                    return;
                }
                Sleep(10);
            }
        });
        way.open();
        Pump();
        done = true;
        closer.join();
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Copy picture\tCtrl+C",
                                                    L"Save picture as\u2026\tCtrl+S"}))
            << way.name;
        EXPECT_EQ(GetFocus(), form_->Button1.Handle()) << way.name;
    }
}

}  // namespace
