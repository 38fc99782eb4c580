#pragma once

#include <string>
#include <vector>

#include "carpet/menu_model.hpp"
#include "carpet/texts.hpp"

// The windows' menu as a user reads it, made from the texts' table alone, so that the Qt
// and the Windows suites hold both windows to the same list.
namespace carpet_test {

struct MenuState {
    bool carpet_shown = false;
    bool can_go_back = false;
    bool can_go_forward = false;
    bool clipboard_names_carpet = false;
};

inline bool Enabled(carpet::menu::EnabledWhen when, const MenuState& state) {
    using carpet::menu::EnabledWhen;
    switch (when) {
        case EnabledWhen::kAlways:
            return true;
        case EnabledWhen::kCarpetShown:
            return state.carpet_shown;
        case EnabledWhen::kCanGoBack:
            return state.can_go_back;
        case EnabledWhen::kCanGoForward:
            return state.can_go_forward;
        case EnabledWhen::kClipboardNamesCarpet:
            return state.clipboard_names_carpet;
    }
    return false;
}

// Each item as "&Caption\tShortcut" (UTF-8), " (disabled)" after one that cannot be
// chosen; "-" for a line.
inline std::vector<std::string> ExpectedWindowMenu(const MenuState& state) {
    std::vector<std::string> items;
    for (const carpet::menu::MenuItem& item : carpet::menu::WindowMenu()) {
        if (item.command == carpet::menu::Command::kLine) {
            items.emplace_back("-");
            continue;
        }
        std::string text(carpet::texts::Get(item.caption));
        if (!item.shortcut.empty()) {
            text += '\t';
            text += carpet::menu::ShownShortcut(item.shortcut);
        }
        if (!Enabled(item.enabled, state)) {
            text += " (disabled)";
        }
        items.push_back(text);
    }
    return items;
}

}  // namespace carpet_test
