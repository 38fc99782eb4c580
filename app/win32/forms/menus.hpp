#pragma once

#include <windows.h>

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

// One command of a menu; Command is its WM_COMMAND id, unique in its form.
class TMenuItem final : public TObject {
  public:
    TMenuItem(int command, std::wstring caption, TShortCut shortcut)
        : Command(command), Caption(std::move(caption)), ShortCut(shortcut) {}

    void Click();

    const int Command;
    const std::wstring Caption;
    const TShortCut ShortCut;
    bool Enabled = true;
    TNotifyEvent OnClick;
};

// A context menu: its items in order, shown where asked and gone when one is chosen.
class TPopupMenu final : public TObject {
  public:
    void Add(TMenuItem& item) { items_.push_back(&item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }

    // Shows the menu at a point of the screen, owned by window, and runs the chosen item.
    void Popup(HWND owner, POINT screen) const;
    // The item with this shortcut, or this command, if any.
    TMenuItem* FindShortCut(TShortCut shortcut) const;
    TMenuItem* FindCommand(int command) const;

  private:
    std::vector<TMenuItem*> items_;
};

}  // namespace forms
