/*
 * Turns key presses into shortcut values and shortcut values into menu text, and shows a popup
 * menu built anew from its item list on each call. Popup lets OnUpdate refresh the items first,
 * then hands back the chosen command's id without running it; Click is what runs an item's
 * handler. The modifiers' names are one shared set, read each time a shortcut's text is made.
 */
#include "forms/menus.hpp"

#include <utility>

#include "carpet/texts.hpp"
#include "forms/handles.hpp"
#include "forms/system_library.hpp"

namespace forms {

TShortCut ShortCutOf(WPARAM virtual_key) {
    TShortCut shortcut = static_cast<TShortCut>(virtual_key & 0xFFFF);
    // GetKeyState is negative while the key is down. With Ctrl and Shift held, C (0x43) gives
    // 0x30043.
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

namespace {

struct ModifierNames {
    std::wstring ctrl = L"Ctrl";
    std::wstring shift = L"Shift";
    std::wstring alt = L"Alt";
};

ModifierNames& Modifiers() {
    static ModifierNames names;
    return names;
}

}  // namespace

void SetModifierNames(std::wstring ctrl, std::wstring shift, std::wstring alt) {
    Modifiers() = {std::move(ctrl), std::move(shift), std::move(alt)};
}

std::wstring ShortCutText(TShortCut shortcut) {
    std::wstring text;
    if ((shortcut & scCtrl) != 0) {
        text += Modifiers().ctrl + L"+";
    }
    if ((shortcut & scShift) != 0) {
        text += Modifiers().shift + L"+";
    }
    if ((shortcut & scAlt) != 0) {
        text += Modifiers().alt + L"+";
    }
    // Letters and digits have virtual keys equal to their character codes, so they are cast as
    // they are. Function keys count from VK_F1: VK_F5 gives 4 + 1, "F5".
    const UINT key = shortcut & 0xFFFF;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        text += static_cast<wchar_t>(key);
    } else if (key >= VK_F1 && key <= VK_F24) {
        text += L"F" + std::to_wstring(key - VK_F1 + 1);
    }
    return text;
}

// Does nothing for a disabled item or one without a handler.
void TMenuItem::Click() {
    if (Enabled && OnClick) {
        OnClick(this);
    }
}

bool TMenuItem::HasShortCut(TShortCut shortcut) const {
    // 0 means no shortcut; without this check it would match items that have none, dividing lines
    // among them.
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

bool TPopupMenu::Popup(HWND owner, POINT screen, int* chosen, std::string* err) {
    *chosen = 0;
    Update();
    const UniqueMenu menu(CreatePopupMenu());
    if (!menu) {
        *err = carpet::texts::Format(carpet::texts::Text::kMenuNotMade,
                                     {{"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    for (const TMenuItem* item : items_) {
        BOOL added = FALSE;
        if (item->IsLine()) {
            added = AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
        } else {
            std::wstring text = item->Caption;
            if (item->ShortCut != 0) {
                // The menu sets what follows the tab in a column of its own. Secondary shortcuts
                // are left out.
                text += L"\t" + ShortCutText(item->ShortCut);
            }
            added = AppendMenuW(menu.Get(), MF_STRING | (item->Enabled ? MF_ENABLED : MF_GRAYED),
                                static_cast<UINT_PTR>(item->Command), text.c_str());
        }
        // One failed item gives up the whole menu, which UniqueMenu destroys on return.
        if (!added) {
            *err = carpet::texts::Format(carpet::texts::Text::kMenuItemsNotAdded,
                                         {{"reason", SystemErrorText(GetLastError())}});
            return false;
        }
    }
    // The menu's owner must be the foreground window, or the menu does not go away when
    // the user clicks elsewhere; where the system refuses, the menu shows all the same.
    SetForegroundWindow(owner);
    // 0 is both a menu closed without a choice and one that could not be shown.
    SetLastError(ERROR_SUCCESS);
    *chosen = TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x,
                             screen.y, 0, owner, nullptr);
    // With no error set, 0 means the user closed the menu, which counts as success with nothing
    // chosen.
    if (*chosen == 0) {
        if (const DWORD error = GetLastError(); error != ERROR_SUCCESS) {
            *err = carpet::texts::Format(carpet::texts::Text::kMenuNotShown,
                                         {{"reason", SystemErrorText(error)}});
            return false;
        }
    }
    return true;
}

// The first match in menu order wins, disabled items included; Click is where those are held back.
TMenuItem* TPopupMenu::FindShortCut(TShortCut shortcut) const {
    for (TMenuItem* item : items_) {
        if (item->HasShortCut(shortcut)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace forms
