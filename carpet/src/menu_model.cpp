/*
 * Holds the menus of the window and of the page as constant tables, and turns shortcut texts into
 * key chords and into the words shown to the user. A table row ties a command to its text, its
 * shortcuts and the condition that enables it. The shortcuts are plain strings in the spelling
 * ParseShortcut reads; ShownShortcut parses such a string and rebuilds it with translated key
 * names.
 */
#include "carpet/menu_model.hpp"

namespace carpet::menu {

namespace {

using enum texts::Text;

// The text is a filler, as a row has to carry one, so code that walks a menu must test for kLine
// before it shows a text.
constexpr MenuItem Line() {
    return {Command::kLine, kCopyPictureItem, {}, {}, EnabledWhen::kAlways};
}

// The first row is also what WindowItem falls back to, so putting another one in front changes
// that answer.
constexpr MenuItem kWindowMenu[] = {
    {Command::kCopyPicture, kCopyPictureItem, "Ctrl+C", {}, EnabledWhen::kCarpetShown},
    {Command::kSavePicture, kSavePictureItem, "Ctrl+S", {}, EnabledWhen::kCarpetShown},
    {Command::kExportPicture, kExportPictureItem, "Ctrl+E", {}, EnabledWhen::kCarpetShown},
    {Command::kPrint, kPrintItem, "Ctrl+P", {}, EnabledWhen::kCarpetShown},
    {Command::kSetWallpaper, kSetWallpaperItem, {}, {}, EnabledWhen::kCarpetShown},
    Line(),
    {Command::kOpenPicture, kOpenPictureItem, "Ctrl+O", {}, EnabledWhen::kAlways},
    {Command::kPasteCarpet, kPasteCarpetItem, "Ctrl+V", {}, EnabledWhen::kClipboardNamesCarpet},
    // Always: before the first press it starts from a pattern all off.
    {Command::kEditPattern, kEditPatternItem, "Ctrl+M", {}, EnabledWhen::kAlways},
    Line(),
    {Command::kPreviousCarpet, kPreviousCarpetItem, "Ctrl+Z", {}, EnabledWhen::kCanGoBack},
    {Command::kNextCarpet, kNextCarpetItem, "Ctrl+Y", "Ctrl+Shift+Z", EnabledWhen::kCanGoForward},
    Line(),
    {Command::kAbout, kAboutItem, "F1", {}, EnabledWhen::kAlways},
};

// The page cannot read the clipboard unasked, so it pastes nothing; it saves SVG, copies
// its own address and shares the picture instead.
constexpr MenuItem kPageMenu[] = {
    {Command::kCopyPicture, kCopyPictureItem, "Ctrl+C", {}, EnabledWhen::kCarpetShown},
    {Command::kSavePicture, kSavePictureItem, "Ctrl+S", {}, EnabledWhen::kCarpetShown},
    {Command::kSaveSvg, kSaveSvgItem, {}, {}, EnabledWhen::kCarpetShown},
    {Command::kExportPicture, kExportPictureItem, "Ctrl+E", {}, EnabledWhen::kCarpetShown},
    {Command::kPrint, kPrintItem, "Ctrl+P", {}, EnabledWhen::kCarpetShown},
    {Command::kDownloadForScreen, kDownloadForScreenItem, {}, {}, EnabledWhen::kCarpetShown},
    {Command::kOpenPicture, kOpenPictureItem, "Ctrl+O", {}, EnabledWhen::kAlways},
    {Command::kEditPattern, kEditPatternItem, "Ctrl+M", {}, EnabledWhen::kAlways},
    Line(),
    {Command::kPreviousCarpet, kPreviousCarpetItem, "Ctrl+Z", {}, EnabledWhen::kCanGoBack},
    {Command::kNextCarpet, kNextCarpetItem, "Ctrl+Y", "Ctrl+Shift+Z", EnabledWhen::kCanGoForward},
    {Command::kCopyLink, kCopyLinkItem, {}, {}, EnabledWhen::kCarpetShown},
    {Command::kShare, kShareItem, {}, {}, EnabledWhen::kCarpetShown},
    Line(),
    {Command::kAbout, kAboutItem, "F1", {}, EnabledWhen::kAlways},
};

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const MenuItem> WindowMenu() {
    return kWindowMenu;
}

std::span<const MenuItem> PageMenu() {
    return kPageMenu;
}

// A command that is not in this menu, such as kSaveSvg, gets the first row, so the result's
// command has to be compared where that matters. For kLine the first separator is returned.
const MenuItem& WindowItem(Command command) {
    for (const MenuItem& item : kWindowMenu) {
        if (item.command == command) {
            return item;
        }
    }
    return kWindowMenu[0];
}

// Takes modifiers off the front up to each '+', then reads what is left as the key. "Ctrl+Shift+Z"
// sets ctrl, then shift, and leaves "Z". The chord is written on success alone, and err on failure
// alone.
bool ParseShortcut(std::string_view shortcut, Chord* chord, std::string* err) {
    Chord parsed;
    std::string_view rest = shortcut;
    // A '+' at the very front ends the loop, so "Ctrl++" leaves "+" as the key, which is refused
    // below.
    for (std::size_t plus = rest.find('+'); plus != std::string_view::npos && plus > 0;
         plus = rest.find('+')) {
        const std::string_view modifier = rest.substr(0, plus);
        bool* flag = modifier == "Ctrl"    ? &parsed.ctrl
                     : modifier == "Shift" ? &parsed.shift
                     : modifier == "Alt"   ? &parsed.alt
                                           : nullptr;
        // Refuses an unknown modifier and a repeated one alike: "ctrl+C" fails for its lower case,
        // "Ctrl+Ctrl+C" for the second Ctrl.
        if (flag == nullptr || *flag) {
            *err = Quoted(shortcut);
            *err += ": ";
            *err += Quoted(modifier);
            *err += " is not a modifier once";
            return false;
        }
        *flag = true;
        rest.remove_prefix(plus + 1);
    }
    // One character is a letter or digit key, so "F" alone is the letter and "F1" a function key.
    // Lower-case letters are refused.
    if (rest.size() == 1 &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        parsed.key = rest[0];
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' && rest[1] >= '1' &&
               rest[1] <= '9' && (rest.size() == 2 || (rest[2] >= '0' && rest[2] <= '9'))) {
        // At most two digits get here, the first not zero, so stoi can't throw; values run from 1
        // to 99 and the check below refuses those above 24.
        parsed.function_key = std::stoi(std::string(rest.substr(1)));
    }
    if (parsed.key == 0 && (parsed.function_key < 1 || parsed.function_key > 24)) {
        *err = Quoted(shortcut);
        *err += " names no key";
        return false;
    }
    *chord = parsed;
    return true;
}

// A text that doesn't parse, the empty one included, is returned unchanged. Modifiers come out as
// Ctrl, Shift, Alt whatever their order in the text, so "Shift+Ctrl+Z" is shown with Ctrl first.
std::string ShownShortcut(std::string_view shortcut) {
    Chord chord;
    std::string unused;
    if (!ParseShortcut(shortcut, &chord, &unused)) {
        return std::string(shortcut);
    }
    std::string shown;
    for (const auto& [held, name] :
         {std::pair{chord.ctrl, kKeyCtrl}, std::pair{chord.shift, kKeyShift},
          std::pair{chord.alt, kKeyAlt}}) {
        if (held) {
            shown += texts::Get(name);
            shown += '+';
        }
    }
    return chord.key != 0 ? shown + chord.key : shown + "F" + std::to_string(chord.function_key);
}

}  // namespace carpet::menu
