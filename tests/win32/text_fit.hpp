#pragma once

// Whether a window's texts are shown whole: each control's text inside the control, in
// the control's own font, and each control inside its form.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "carpet/texts.hpp"
#include "export_dialog.hpp"
#include "forms/text.hpp"

namespace win32_test {

// Notes a static control whose text, wrapped as it is drawn, needs more room than it has.
inline BOOL CALLBACK HeldWhole(HWND control, LPARAM clipped) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    wchar_t text[2048] = {};
    GetWindowTextW(control, text, 2048);
    if (std::wstring(name) != L"Static" || text[0] == L'\0') {
        return TRUE;
    }
    RECT room{};
    GetClientRect(control, &room);
    const HDC dc = GetDC(control);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT needs{0, 0, room.right, 0};
    DrawTextW(dc, text, -1, &needs, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (needs.right > room.right || needs.bottom > room.bottom) {
        reinterpret_cast<std::vector<std::string>*>(clipped)->push_back(forms::Narrow(text));
    }
    return TRUE;
}

// How wide a window's text is drawn in the window's own font, "&" marks taking no room.
inline int DrawnTextWidth(HWND window, const std::wstring& text) {
    const HDC dc = GetDC(window);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const HGDIOBJ before = SelectObject(dc, font);
    RECT bounds{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, before);
    ReleaseDC(window, dc);
    return bounds.right - bounds.left;
}

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Each control's text fits inside it, and each control inside its form.
inline void ExpectTextsFit(HWND form, const std::vector<HWND>& controls, const std::string& where) {
    RECT client{};
    GetClientRect(form, &client);
    for (const HWND control : controls) {
        RECT inside{};
        GetClientRect(control, &inside);
        const std::wstring text = WindowText(control);
        EXPECT_LE(DrawnTextWidth(control, text), inside.right)
            << where << ": \"" << forms::Narrow(text) << "\" is cut";
        RECT on_form{};
        GetWindowRect(control, &on_form);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&on_form), 2);
        EXPECT_LE(on_form.right, client.right) << where << ": \"" << forms::Narrow(text) << "\"";
        EXPECT_GE(on_form.left, 0) << where << ": \"" << forms::Narrow(text) << "\"";
    }
}

// Every language's labels, list items and buttons are shown whole in the export dialog
// and the progress window, at the DPI the forms are made at.
inline void ExpectDialogTextsWholeInEveryLanguage() {
    std::vector<std::string_view> languages{"en"};
    for (const std::string_view language : carpet::texts::Languages()) {
        languages.push_back(language);
    }
    for (const std::string_view language : languages) {
        ASSERT_TRUE(carpet::texts::SetLanguage(language)) << language;
        const std::string where(language);
        std::string err;
        TExportForm dialog(ExportChoice{});
        ASSERT_TRUE(dialog.CreateHandle(&err)) << where << ": " << err;
        ExpectTextsFit(
            dialog.Handle(),
            {dialog.SizeLabel.Handle(), dialog.DepthLabel.Handle(), dialog.TypeLabel.Handle(),
             dialog.OkButton.Handle(), dialog.CancelButton1.Handle(), dialog.DepthBox.Handle(),
             dialog.TypeBox.Handle(), dialog.OutlineButton.Handle(), dialog.FillButton.Handle(),
             dialog.SwapButton.Handle()},
            where);
        // A drop-down list shows its item beside its arrow.
        for (const HWND list : {dialog.DepthBox.Handle(), dialog.TypeBox.Handle()}) {
            COMBOBOXINFO parts{};
            parts.cbSize = sizeof parts;
            ASSERT_TRUE(GetComboBoxInfo(list, &parts));
            const int shown = parts.rcItem.right - parts.rcItem.left;
            const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
            for (int item = 0; item < count; ++item) {
                std::wstring text(
                    static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, item, 0)) + 1,
                    L'\0');
                text.resize(static_cast<std::size_t>(
                    SendMessageW(list, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()))));
                EXPECT_LE(DrawnTextWidth(list, text), shown)
                    << where << ": item \"" << forms::Narrow(text) << "\" is cut";
            }
        }
        TProgressForm progress(L"carpet-111111111-65536.png");
        ASSERT_TRUE(progress.CreateHandle(&err)) << where << ": " << err;
        ExpectTextsFit(progress.Handle(),
                       {progress.FileLabel.Handle(), progress.CancelButton1.Handle()}, where);
    }
    carpet::texts::SetLanguage("en");
}

}  // namespace win32_test
