#include "forms/menus.hpp"

namespace forms {

TShortCut ShortCutOf(WPARAM virtual_key) {
    TShortCut shortcut = static_cast<TShortCut>(virtual_key & 0xFFFF);
    if (GetKeyState(VK_SHIFT) < 0) {
        shortcut |= scShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        shortcut |= scCtrl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        shortcut |= scAlt;
    }
    return shortcut;
}

std::wstring ShortCutText(TShortCut shortcut) {
    std::wstring text;
    if ((shortcut & scCtrl) != 0) {
        text += L"Ctrl+";
    }
    if ((shortcut & scShift) != 0) {
        text += L"Shift+";
    }
    if ((shortcut & scAlt) != 0) {
        text += L"Alt+";
    }
    const UINT key = shortcut & 0xFFFF;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        text += static_cast<wchar_t>(key);
    } else if (key >= VK_F1 && key <= VK_F24) {
        text += L"F" + std::to_wstring(key - VK_F1 + 1);
    }
    return text;
}

void TMenuItem::Click() {
    if (Enabled && OnClick) {
        OnClick(this);
    }
}

bool TMenuItem::HasShortCut(TShortCut shortcut) const {
    if (shortcut == 0) {
        return false;
    }
    for (const TShortCut secondary : SecondaryShortCuts) {
        if (secondary == shortcut) {
            return true;
        }
    }
    return ShortCut == shortcut;
}

void TPopupMenu::Update() {
    if (OnUpdate) {
        OnUpdate(this);
    }
}

int TPopupMenu::Popup(HWND owner, POINT screen) {
    Update();
    const HMENU menu = CreatePopupMenu();
    for (const TMenuItem* item : items_) {
        if (item->IsLine()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = item->Caption;
        if (item->ShortCut != 0) {
            text += L"\t" + ShortCutText(item->ShortCut);
        }
        AppendMenuW(menu, MF_STRING | (item->Enabled ? MF_ENABLED : MF_GRAYED),
                    static_cast<UINT_PTR>(item->Command), text.c_str());
    }
    // The menu's owner must be the foreground window, or the menu does not go away
    // when the user clicks elsewhere.
    SetForegroundWindow(owner);
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                      screen.x, screen.y, 0, owner, nullptr);
    DestroyMenu(menu);
    return chosen;
}

TMenuItem* TPopupMenu::FindShortCut(TShortCut shortcut) const {
    for (TMenuItem* item : items_) {
        if (item->HasShortCut(shortcut)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace forms
