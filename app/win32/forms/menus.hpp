#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/object.hpp"

namespace forms {

// A key with its modifiers, as a menu item's shortcut: the virtual key in the low word.
using TShortCut = unsigned;
inline constexpr TShortCut scShift = 0x10000;
inline constexpr TShortCut scCtrl = 0x20000;
inline constexpr TShortCut scAlt = 0x40000;

// The shortcut of a key message, with the modifiers held now.
TShortCut ShortCutOf(WPARAM virtual_key);
// "Ctrl+C", as a menu shows it.
std::wstring ShortCutText(TShortCut shortcut);
// The modifiers' names in ShortCutText, in the program's language; English until set.
void SetModifierNames(std::wstring ctrl, std::wstring shift, std::wstring alt);

// The caption of a menu item that is a dividing line, not a command.
inline constexpr const wchar_t* cLineCaption = L"-";

// One command of a menu; Command is its WM_COMMAND id, unique among its form's menus.
class TMenuItem final : public TObject {
  public:
    TMenuItem(int command, std::wstring caption, TShortCut shortcut)
        : Command(command), Caption(std::move(caption)), ShortCut(shortcut) {}
    // A dividing line.
    TMenuItem() : TMenuItem(0, cLineCaption, 0) {}

    bool IsLine() const { return Caption == cLineCaption; }

    void Click();

    const int Command;
    const std::wstring Caption;
    const TShortCut ShortCut;
    // More keys for the same command, not shown in the menu.
    std::vector<TShortCut> SecondaryShortCuts;
    bool Enabled = true;
    TNotifyEvent OnClick;

    bool HasShortCut(TShortCut shortcut) const;
};

// A context menu: its items in order, shown where asked and gone when one is chosen.
class TPopupMenu final : public TObject {
  public:
    void Add(TMenuItem& item) { items_.push_back(&item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }

    // Shows the menu at a point of the screen, owned by window, and says which item's
    // command was chosen: 0 for none. False, with the reason, when it cannot be shown.
    bool Popup(HWND owner, POINT screen, int* chosen, std::string* err);
    // The item with this shortcut, if any.
    TMenuItem* FindShortCut(TShortCut shortcut) const;

    // Called before the menu opens and before one of its shortcuts runs, to bring its
    // items' state up to date.
    TNotifyEvent OnUpdate;
    void Update();

  private:
    std::vector<TMenuItem*> items_;
};

}  // namespace forms
