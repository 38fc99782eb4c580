#pragma once

// Two colour buttons and the system's colour chooser as a user meets them: by keys and
// clicks, and by what a screen reader is told.
#include <windows.h>
// After windows.h, which they need.
#include <colordlg.h>

#include <functional>
#include <string>
#include <utility>

#include "carpet/colours.hpp"
#include "carpet/texts.hpp"
#include "form_fixture.hpp"
#include "shown_text.hpp"

namespace win32_test {

// Each character typed as its key.
inline void TypeText(const std::wstring& text) {
    for (const wchar_t c : text) {
        TypeKeys({static_cast<WORD>(c)});
    }
}

// Keys wait a moment for the focus to move before the next lands.
inline void Settle() {
    Sleep(150);
}

// A left click in the middle of window, as a mouse makes it.
inline void ClickMiddleOf(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT events[2] = {};
    events[0].type = INPUT_MOUSE;
    events[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    events[1].type = INPUT_MOUSE;
    events[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, events, sizeof(INPUT));
}

// What the two colour buttons are called for a screen reader, asked as one asks.
struct ColourNames {
    std::wstring outline;
    std::wstring fill;
    friend bool operator==(const ColourNames&, const ColourNames&) = default;
};

// The captions of the dialog's colour buttons and the key that each one's "&" marks, in
// the language shown; read before the dialog opens, on the test's thread.
struct ColourButtons {
    std::wstring outline = Tr(carpet::texts::Text::kOutlineColourButton);
    std::wstring fill = Tr(carpet::texts::Text::kFillColourButton);
    std::wstring swap = Tr(carpet::texts::Text::kSwapColoursButton);

    static WORD AccessKey(const std::wstring& caption) {
        const std::size_t mark = caption.find(L'&');
        return mark == std::wstring::npos || mark + 1 >= caption.size()
                   ? WORD{0}
                   : static_cast<WORD>(VkKeyScanW(caption[mark + 1]) & 0xFF);
    }

    ColourNames NamesIn(HWND dialog) const {
        // The accessibility client's calls need COM on this thread.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ColourNames names{win32_test::AccessibleTextOf(
                              FindWindowExW(dialog, nullptr, L"Button", outline.c_str()), false),
                          win32_test::AccessibleTextOf(
                              FindWindowExW(dialog, nullptr, L"Button", fill.c_str()), false)};
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
        return names;
    }
};

// The names a screen reader should hear for these colours, in the language shown.
inline ColourNames NamesFor(const carpet::Colours& colours) {
    using carpet::texts::Text;
    return {Tr(Text::kOutlineColourNamed, {{"colour", carpet::FormatColour(colours.outline)}}),
            Tr(Text::kFillColourNamed, {{"colour", carpet::FormatColour(colours.fill)}})};
}

// The first window of this process that matches, waiting a while for it.
inline HWND AwaitTopWindow(const std::function<bool(HWND)>& matches) {
    for (int i = 0; i < 500; ++i) {
        if (const HWND found = win32_test::FindTopWindow(GetCurrentProcessId(), matches)) {
            return found;
        }
        Sleep(20);
    }
    return nullptr;
}

// The system's colour chooser, fully open: its red, green and blue fields show.
inline bool IsColourChooser(HWND window) {
    return GetDlgItem(window, COLOR_RED) != nullptr && GetDlgItem(window, COLOR_BLUE) != nullptr;
}

// Opens the chooser by a colour button's access key, types the colour into the chooser's
// red, green and blue fields, each clicked and its text selected, and takes it with Enter.
// Whether the chooser showed and closed.
inline bool ChooseThroughChooser(WORD access_key, carpet::Pixel colour) {
    TypeKeys({VK_MENU, access_key});
    const HWND chooser = AwaitTopWindow(IsColourChooser);
    if (chooser == nullptr) {
        return false;
    }
    Settle();
    const std::pair<int, unsigned> fields[] = {{COLOR_RED, (colour >> 16) & 0xFFu},
                                               {COLOR_GREEN, (colour >> 8) & 0xFFu},
                                               {COLOR_BLUE, colour & 0xFFu}};
    for (const auto& [field, value] : fields) {
        ClickMiddleOf(GetDlgItem(chooser, field));
        Settle();
        TypeKeys({VK_END});
        TypeKeys({VK_SHIFT, VK_HOME});
        TypeText(std::to_wstring(value));
        Settle();
    }
    Settle();
    TypeKeys({VK_RETURN});
    for (int i = 0; i < 250 && IsWindow(chooser); ++i) {
        Sleep(20);
    }
    Settle();
    return IsWindow(chooser) == FALSE;
}

}  // namespace win32_test
