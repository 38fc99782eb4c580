#pragma once

// What every test of the main window in this process shares: the form, the event loop,
// presses and keys through it, what the drawing area shows, and acting on the windows
// (dialogs, message boxes) that the form opens while its handler waits.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it needs.
#include <oleacc.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "form1.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"
#include "top_windows.hpp"
#include "window_pixels.hpp"

namespace win32_test {

// The popup menu on screen, if one shows.
inline HWND ShownMenu() {
    const HWND popup = FindWindowW(L"#32768", nullptr);
    return popup != nullptr && IsWindowVisible(popup) ? popup : nullptr;
}

// A menu's items as the menu contract writes them: each item's own string, "&" and all
// (the system underlines the letter after it), " (disabled)" after a grayed one, "-"
// for a line.
inline std::vector<std::string> MenuItems(HMENU menu) {
    std::vector<std::string> items;
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(item), TRUE, &info);
        const bool grayed = (info.fState & MFS_GRAYED) != 0;
        items.push_back((info.fType & MFT_SEPARATOR) != 0
                            ? "-"
                            : forms::Narrow(text) + (grayed ? " (disabled)" : ""));
    }
    return items;
}

// The names a folder holds, as the file system lists them.
inline std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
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

// Handles the messages waiting now.
inline void Pump() {
    forms::Application.ProcessMessages();
}

// Handles messages until done says so, or a generous cap has passed; says whether it did.
inline bool PumpUntil(const std::function<bool()>& done, DWORD cap_ms = 10000) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        Pump();
        if (done()) {
            return true;
        }
        if (GetTickCount64() - start > cap_ms) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Keys as a keyboard sends them, through the system's input queue; any thread may send
// them, and they go to the window with the focus.
inline void SendKeys(std::initializer_list<WORD> keys, bool up) {
    std::vector<INPUT> events;
    for (const WORD key : keys) {
        INPUT event{};
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = key;
        event.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        events.push_back(event);
    }
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}
// Pressed in order, then released the other way round.
inline void PressKeys(std::initializer_list<WORD> keys) {
    SendKeys(keys, false);
}
inline void ReleaseKeys(std::initializer_list<WORD> keys) {
    const std::vector<WORD> reversed(std::rbegin(keys), std::rend(keys));
    for (const WORD key : reversed) {
        SendKeys({key}, true);
    }
}
inline void TypeKeys(std::initializer_list<WORD> keys) {
    PressKeys(keys);
    ReleaseKeys(keys);
}

// What a screen reader is told about a window's client area, asked as one asks: its
// name, or its description; empty when there is none.
inline std::wstring AccessibleTextOf(HWND window, bool description) {
    IAccessible* client = nullptr;
    std::wstring text;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                             IID_IAccessible, reinterpret_cast<void**>(&client)))) {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR answer = nullptr;
        const HRESULT asked = description ? client->get_accDescription(self, &answer)
                                          : client->get_accName(self, &answer);
        if (SUCCEEDED(asked) && answer != nullptr) {
            text = answer;
        }
        SysFreeString(answer);
        client->Release();
    }
    return text;
}

// The text of a dialog's or message box's controls, joined.
inline BOOL CALLBACK AppendChildText(HWND child, LPARAM text) {
    wchar_t part[1024] = {};
    GetWindowTextW(child, part, 1024);
    *reinterpret_cast<std::wstring*>(text) += part;
    *reinterpret_cast<std::wstring*>(text) += L"\n";
    return TRUE;
}

inline std::wstring ChildText(HWND window) {
    std::wstring text;
    EnumChildWindows(window, AppendChildText, reinterpret_cast<LPARAM>(&text));
    return text;
}

inline std::string Narrow(const std::wstring& wide) {
    return forms::Narrow(wide);
}

// Acts, from a thread of its own, on the window with this title once this process
// shows it: dialogs and message boxes run their own message loops on the test's thread.
class WhenShown {
  public:
    WhenShown(std::wstring title, std::function<void(HWND)> act)
        : WhenShown(std::move(title), {}, std::move(act)) {}
    // Only a window that matches too, where two of one title are shown in turn.
    WhenShown(std::wstring title, std::function<bool(HWND)> matches, std::function<void(HWND)> act)
        : thread_(
              [this, title = std::move(title), matches = std::move(matches), act = std::move(act)] {
                  const ULONGLONG start = GetTickCount64();
                  while (!stop_ && GetTickCount64() - start < 20000) {
                      // InternalGetWindowText sends no message: the test's thread may be
                      // waiting for this one, and GetWindowText would wait for it in turn.
                      const HWND found = FindTopWindow(GetCurrentProcessId(), [&](HWND window) {
                          wchar_t text[128] = {};
                          InternalGetWindowText(window, text, 128);
                          return title == text && (!matches || matches(window));
                      });
                      // Acted on once it takes input, as a person would.
                      if (found != nullptr && IsWindowEnabled(found) &&
                          GetWindow(found, GW_CHILD) != nullptr) {
                          act(found);
                          seen_ = true;
                          return;
                      }
                      Sleep(20);
                  }
              }) {}
    ~WhenShown() { Stop(); }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    // Whether it has been acted on yet, looking on.
    bool Acted() const { return seen_; }
    // Whether the window was shown and acted on; stops looking.
    bool Seen() {
        Stop();
        return seen_;
    }

  private:
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    std::thread thread_;
};

// Closes a message box with this title, keeping its text: a system dialog with no file
// name field, never the program's own dialog or a file dialog under the same title.
class MessageBoxReader {
  public:
    explicit MessageBoxReader(const std::wstring& title)
        : shown_(title, IsMessageBox, [this](HWND window) {
              text_ = ChildText(window);
              PostMessageW(window, WM_COMMAND, IDOK, 0);
          }) {}
    bool Seen() { return shown_.Seen(); }
    // Valid once Seen.
    const std::wstring& Text() const { return text_; }

  private:
    static bool IsMessageBox(HWND window) {
        wchar_t kind[16] = {};
        GetClassNameW(window, kind, 16);
        return std::wstring_view(kind) == L"#32770" && GetDlgItem(window, 0x47c) == nullptr &&
               GetDlgItem(window, 0x480) == nullptr;
    }

    std::wstring text_;
    WhenShown shown_;
};

// The main window, opened afresh for each test.
class FormTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string err;
        ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
        ASSERT_TRUE(forms::Application.UseCom(&err)) << err;
    }

    // Each test starts as a first run would: nothing kept from an earlier one.
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Carpet");
        OpenForm();
    }

    void OpenForm() {
        form_ = std::make_unique<TForm1>();
        std::string err;
        ASSERT_TRUE(form_->CreateHandle(&err)) << err;
        ASSERT_TRUE(form_->Show(&err)) << err;
        Pump();
    }

    HWND Window() const { return form_->Handle(); }
    HWND Button() const { return form_->Button1.Handle(); }

    // A click of Button1, as the button sends it.
    void Press() {
        SendMessageW(Button(), BM_CLICK, 0, 0);
        Pump();
    }

    // A key, with modifiers held (VK_CONTROL, VK_SHIFT), posted to the focused control
    // through the event loop.
    void Chord(std::initializer_list<BYTE> modifiers, WPARAM key) {
        BYTE state[256];
        GetKeyboardState(state);
        for (const BYTE modifier : modifiers) {
            state[modifier] = 0x80;
        }
        SetKeyboardState(state);
        const bool system = key == VK_F10 || key == VK_MENU;
        const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
        const HWND focus = GetFocus() != nullptr ? GetFocus() : Window();
        PostMessageW(focus, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key,
                     1 | (static_cast<LPARAM>(scan) << 16));
        PostMessageW(focus, system ? WM_SYSKEYUP : WM_KEYUP, key,
                     static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
        Pump();
        for (const BYTE modifier : modifiers) {
            state[modifier] = 0;
        }
        SetKeyboardState(state);
    }
    void Key(WPARAM key) { Chord({}, key); }

    // The drawing area shows the carpet of pattern exactly (the background for null).
    void ExpectArea(const carpet::Pattern* pattern, const std::string& when) {
        const auto shown = PaintBoxPixels(ReadClient(Window()));
        const auto expected = ExpectedArea(pattern).Pixels();
        EXPECT_TRUE(shown == expected)
            << when << ": " << carpet_test::CountDifferences(shown, expected) << " pixels differ";
    }

    std::unique_ptr<TForm1> form_;
};

}  // namespace win32_test
