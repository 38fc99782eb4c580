#include "carpet/texts.hpp"

#include <cctype>
#include <string>

#ifndef CARPET_COPYRIGHT
#error "CARPET_COPYRIGHT is the copyright line (cmake/variables.cmake)"
#endif

namespace carpet::texts {

namespace {

using enum Text;

constexpr Entry kTable[] = {
    {kCopyPictureItem, "menu.copy-picture", "&Copy picture"},
    {kSavePictureItem, "menu.save-picture", "&Save picture as\u2026"},
    {kSaveSvgItem, "menu.save-svg", "Save as S&VG"},
    {kOpenPictureItem, "menu.open-picture", "&Open picture\u2026"},
    {kPasteCarpetItem, "menu.paste-carpet", "&Paste carpet"},
    {kPreviousCarpetItem, "menu.previous-carpet", "P&revious carpet"},
    {kNextCarpetItem, "menu.next-carpet", "&Next carpet"},
    {kCopyLinkItem, "menu.copy-link", "Copy &link"},
    {kAboutItem, "menu.about", "&About Carpet"},
    {kOkButton, "button.ok", "&OK"},
    {kAreaName, "area.name", "Carpet"},
    {kEmptyAreaDescription, "area.empty", "No carpet yet: press Button1 to draw one"},
    {kAreaLabel, "area.label", "{name}: {description}"},
    {kCarpetDescription, "carpet.description",
     "A self-similar carpet of the 3 x 3 pattern {pattern} (row by row from the top; "
     "{squares})"},
    {kSquares, "carpet.squares", "{count} square", "{count} squares"},
    {kPosterDescription, "carpet.poster-description",
     "A self-similar carpet, {depth}, {size} x {size} pixels, of the 3 x 3 pattern {pattern} "
     "(row by row from the top)"},
    {kDeepCarpetDescription, "carpet.deep-description",
     "A self-similar carpet, {depth}, of the 3 x 3 pattern {pattern} (row by row from the top)"},
    {kLevelsDeep, "carpet.levels-deep", "{count} level deep", "{count} levels deep"},
    {kAboutTitle, "about.title", "About Carpet"},
    {kProgramTitle, "about.name", "Carpet"},
    {kVersionLine, "about.version", "Version {version}"},
    {kProgramSummary, "about.summary", "Draws a random self-similar carpet."},
    {kLicenceLine, "about.licence", "Free software under the MIT License."},
    {kPageDescription, "page.description",
     "Draws a random self-similar carpet: a 3 x 3 on/off pattern repeated within its own "
     "cells, new with each press."},
    {kSaveDialogTitle, "dialog.save-title", "Save picture as"},
    {kOpenDialogTitle, "dialog.open-title", "Open picture"},
    {kPngFilter, "dialog.png-filter", "PNG picture (*.png)"},
    {kSvgFilter, "dialog.svg-filter", "SVG picture (*.svg)"},
    {kPictureFilter, "dialog.picture-filter", "PNG or SVG picture (*.png *.svg)"},
    {kReplaceQuestion, "dialog.replace", "{file} already exists.\nDo you want to replace it?"},
    {kSaveFailedTitle, "save-failed.title", "Picture not saved"},
    {kSaveFailedText, "save-failed.text", "The picture could not be saved to {file}:\n{reason}"},
    {kOpenFailedTitle, "open-failed.title", "No carpet opened"},
    {kOpenFailedText, "open-failed.text", "No carpet was opened from {file}:\n{reason}"},
    {kDropOnePicture, "open-failed.many", "Drop one picture at a time."},
    {kCopyFailedTitle, "copy-failed.title", "Picture not copied"},
    {kPasteFailedTitle, "paste-failed.title", "No carpet pasted"},
    {kLinkNotCopiedTitle, "copy-failed.link-title", "Link not copied"},
    {kClipboardBusy, "copy-failed.busy", "The clipboard is in use by another program."},
    {kClipboardRefused, "copy-failed.refused",
     "The clipboard took neither the bitmap nor the PNG."},
    {kFileDialogFailed, "dialog.failed", "The file dialog could not open (error {code})."},
    {kCannotStartTitle, "start-failed.title", "Carpet cannot start"},
    {kEncoderFailed, "png.encoder-failed", "The system's PNG encoder failed ({step}): {reason}"},
    {kEncodedNotReadBack, "png.not-read-back",
     "The encoded picture could not be read back from memory."},
    {kNoPaletteEncoder, "png.no-palette",
     "The system's PNG encoder cannot write a 2-bit palette image."},
    {kRecipeNotAdded, "png.recipe-not-added",
     "The recipe could not be added to the picture: {reason}"},
    {kNoBitmapMemory, "bitmap.no-memory", "No memory for the bitmap: {reason}"},
    {kBitmapNotLocked, "bitmap.not-locked", "The bitmap's memory could not be locked: {reason}"},
    {kShortWrite, "save-failed.short", "Only {written} of {size} bytes could be written."},
    {kWindowHelp, "help.window",
     "Usage: carpet [OPTION...]\n"
     "Opens a window that draws a random self-similar carpet at each press of\n"
     "Button1.\n"
     "\n"
     "  -h, --help          show this help and exit\n"
     "  --help-all          show this help with the Qt toolkit's options and exit\n"
     "  -v, --version       show the version and exit\n"
     "\n"
     "The Qt toolkit's own options, such as -platform and -display, are taken as\n"
     "well; any other option is refused with exit status 1.\n"},
    {kQtOptionsHeading, "help.qt-options", "The Qt toolkit's options (one dash or two):"},
    {kHelpLinks, "help.links", "Home page: <{home}>\nReport bugs to: <{bugs}>\n"},
    {kExportPictureItem, "menu.export", "&Export picture\u2026"},
    {kPrintItem, "menu.print", "Pr&int\u2026"},
    {kExportDialogTitle, "export.title", "Export picture"},
    {kExportSizeLabel, "export.size", "&Size in pixels:"},
    {kExportDepthLabel, "export.depth", "&Depth:"},
    {kExportAutoDepth, "export.depth-auto", "Auto"},
    {kExportTypeLabel, "export.type", "File &type:"},
    {kPdfFilter, "dialog.pdf-filter", "PDF document (*.pdf)"},
    {kExportProgress, "export.progress", "Exporting {file}\u2026"},
    {kExportTooManySquares, "export.too-many-squares",
     "The picture would hold more than {most} squares, the most that the window writes as "
     "{type}. Export a PNG, or choose a smaller depth."},
    {kPrintFailedTitle, "print.failed-title", "Print"},
    {kPrintFailedText, "print.failed-text", "The carpet could not be printed."},
};

// Get indexes the table by Text: it must hold every one, in order, up to the last.
constexpr Text kLastText = kPrintFailedText;

constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        if (static_cast<std::size_t>(kTable[i].text) != i) {
            return false;
        }
    }
    return static_cast<std::size_t>(kLastText) + 1 == std::size(kTable);
}
static_assert(InOrder());

constexpr MenuItem Line() {
    return {Command::kLine, kCopyPictureItem, {}, {}, EnabledWhen::kAlways};
}

constexpr MenuItem kWindowMenu[] = {
    {Command::kCopyPicture, kCopyPictureItem, "Ctrl+C", {}, EnabledWhen::kCarpetShown},
    {Command::kSavePicture, kSavePictureItem, "Ctrl+S", {}, EnabledWhen::kCarpetShown},
    {Command::kExportPicture, kExportPictureItem, "Ctrl+E", {}, EnabledWhen::kCarpetShown},
    {Command::kPrint, kPrintItem, "Ctrl+P", {}, EnabledWhen::kCarpetShown},
    Line(),
    {Command::kOpenPicture, kOpenPictureItem, "Ctrl+O", {}, EnabledWhen::kAlways},
    {Command::kPasteCarpet, kPasteCarpetItem, "Ctrl+V", {}, EnabledWhen::kClipboardNamesCarpet},
    Line(),
    {Command::kPreviousCarpet, kPreviousCarpetItem, "Ctrl+Z", {}, EnabledWhen::kCanGoBack},
    {Command::kNextCarpet, kNextCarpetItem, "Ctrl+Y", "Ctrl+Shift+Z", EnabledWhen::kCanGoForward},
    Line(),
    {Command::kAbout, kAboutItem, "F1", {}, EnabledWhen::kAlways},
};

// The page cannot read the clipboard unasked, so it pastes nothing; it saves SVG and
// copies its own address instead.
constexpr MenuItem kPageMenu[] = {
    {Command::kCopyPicture, kCopyPictureItem, "Ctrl+C", {}, EnabledWhen::kCarpetShown},
    {Command::kSavePicture, kSavePictureItem, "Ctrl+S", {}, EnabledWhen::kCarpetShown},
    {Command::kSaveSvg, kSaveSvgItem, {}, {}, EnabledWhen::kCarpetShown},
    {Command::kOpenPicture, kOpenPictureItem, "Ctrl+O", {}, EnabledWhen::kAlways},
    Line(),
    {Command::kPreviousCarpet, kPreviousCarpetItem, "Ctrl+Z", {}, EnabledWhen::kCanGoBack},
    {Command::kNextCarpet, kNextCarpetItem, "Ctrl+Y", "Ctrl+Shift+Z", EnabledWhen::kCanGoForward},
    {Command::kCopyLink, kCopyLinkItem, {}, {}, EnabledWhen::kCarpetShown},
    Line(),
    {Command::kAbout, kAboutItem, "F1", {}, EnabledWhen::kAlways},
};

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || c == '-' || c == '_';
}

}  // namespace

std::span<const Entry> Table() {
    return kTable;
}

std::string_view Get(Text text) {
    return kTable[static_cast<std::size_t>(text)].english;
}

std::string_view Get(Text text, long count) {
    const Entry& entry = kTable[static_cast<std::size_t>(text)];
    return count == 1 || entry.english_plural.empty() ? entry.english : entry.english_plural;
}

std::string Fill(std::string_view text, Values values) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        out.append(text.substr(at, open - at));
        bool filled = false;
        for (const auto& [key, value] : values) {
            if (key == name) {
                out.append(value);
                filled = true;
                break;
            }
        }
        if (!filled) {
            out.append(text.substr(open, close - open + 1));
        }
        at = close + 1;
    }
    if (at < text.size()) {
        out.append(text.substr(at));
    }
    return out;
}

std::string Format(Text text, Values values) {
    return Fill(Get(text), values);
}

std::vector<std::string_view> Placeholders(std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && IsNameCharacter(text[end])) {
            ++end;
        }
        if (end < text.size() && text[end] == '}' && end > open + 1) {
            names.push_back(text.substr(open + 1, end - open - 1));
        }
    }
    return names;
}

std::string WithoutAccessKey(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

char AccessKey(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (caption[i + 1] != '&') {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
            }
            ++i;
        }
    }
    return 0;
}

std::span<const MenuItem> WindowMenu() {
    return kWindowMenu;
}

std::span<const MenuItem> PageMenu() {
    return kPageMenu;
}

const MenuItem& WindowItem(Command command) {
    for (const MenuItem& item : kWindowMenu) {
        if (item.command == command) {
            return item;
        }
    }
    return kWindowMenu[0];
}

bool ParseShortcut(std::string_view shortcut, Chord* chord, std::string* err) {
    Chord parsed;
    std::string_view rest = shortcut;
    for (std::size_t plus = rest.find('+'); plus != std::string_view::npos && plus > 0;
         plus = rest.find('+')) {
        const std::string_view modifier = rest.substr(0, plus);
        bool* flag = modifier == "Ctrl"    ? &parsed.ctrl
                     : modifier == "Shift" ? &parsed.shift
                     : modifier == "Alt"   ? &parsed.alt
                                           : nullptr;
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
    if (rest.size() == 1 &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        parsed.key = rest[0];
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' && rest[1] >= '1' &&
               rest[1] <= '9' && (rest.size() == 2 || (rest[2] >= '0' && rest[2] <= '9'))) {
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

std::string_view CopyrightLine() {
    return CARPET_COPYRIGHT;
}

}  // namespace carpet::texts
