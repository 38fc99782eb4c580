#pragma once

#include <span>
#include <string>
#include <string_view>

#include "carpet/texts.hpp"

// The menus every face shows: their items in order, each item's command, caption,
// shortcuts and when it can be chosen. Captions are texts of the table; shortcuts are
// written "Ctrl+Shift+Z" and shown in the language set.
namespace carpet::menu {

// What a menu item does: the same command in every face that offers it.
enum class Command {
    kLine,  // a dividing line
    kCopyPicture,
    kSavePicture,
    kSaveSvg,
    kOpenPicture,
    kPasteCarpet,
    // Opens the pattern editor on the pattern on screen (all off before the first carpet).
    kEditPattern,
    kPreviousCarpet,
    kNextCarpet,
    kCopyLink,
    kShare,
    kAbout,
    kExportPicture,
    kPrint,
    kSetWallpaper,       // the windows': the carpet as the desktop background
    kDownloadForScreen,  // the page's instead: the same picture, downloaded
};

// When an item can be chosen.
enum class EnabledWhen {
    kAlways,
    kCarpetShown,
    kCanGoBack,
    kCanGoForward,
    kClipboardNamesCarpet,
};

struct MenuItem {
    Command command;
    texts::Text caption;
    // As the menu shows it ("Ctrl+C", "F1"); empty for none.
    std::string_view shortcut;
    // A second key for the same command, which the menu does not show.
    std::string_view other_shortcut;
    EnabledWhen enabled;
};

// The windows' menu and the page's, in the order they show, lines included.
std::span<const MenuItem> WindowMenu();
std::span<const MenuItem> PageMenu();
// The windows' item for a command they offer.
const MenuItem& WindowItem(Command command);

// A shortcut's parts: modifiers and the key, an upper-case letter or digit, or F1 to F24.
struct Chord {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    char key = 0;
    int function_key = 0;
};
bool ParseShortcut(std::string_view shortcut, Chord* chord, std::string* err);

// A shortcut as a menu shows it, with the modifiers' names in the language set:
// "Ctrl+Shift+Z" is "Strg+Umschalt+Z" in German. One that does not parse stays as it is.
std::string ShownShortcut(std::string_view shortcut);

}  // namespace carpet::menu
