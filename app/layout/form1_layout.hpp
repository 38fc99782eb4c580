#pragma once

#include "carpet/area.hpp"

// The main window as every shell builds it: geometry in pixels and captions. Positions
// of controls are relative to the window's client area.
namespace form1 {

struct Bounds {
    int left;
    int top;
    int width;
    int height;

    constexpr int Right() const { return left + width; }
    constexpr int Bottom() const { return top + height; }
};

// The window's position on the screen and the size of its client area.
inline constexpr Bounds kForm{309, 186, 660, 510};
inline constexpr const char* kFormCaption = "Form1";

inline constexpr Bounds kPaintBox{8, 8, carpet::kAreaWidth, carpet::kAreaHeight};

inline constexpr Bounds kButton{576, 8, 75, 25};
inline constexpr const char* kButtonCaption = "Button1";

// The drawing area's context menu (UTF-8); each shell shows its own shortcut beside
// the caption: Ctrl+C, Ctrl+S, Ctrl+O, Ctrl+V, Ctrl+Z, Ctrl+Y, F1.
inline constexpr const char* kCopyCaption = "Copy picture";
inline constexpr const char* kSaveCaption = "Save picture as\u2026";
inline constexpr const char* kOpenCaption = "Open picture\u2026";
inline constexpr const char* kPasteCaption = "Paste carpet";
inline constexpr const char* kPreviousCaption = "Previous carpet";
inline constexpr const char* kNextCaption = "Next carpet";
inline constexpr const char* kAboutCaption = "About Carpet";

// The drawing area for assistive technology: its name, and its description while no
// carpet is shown (then the recipe's description of the carpet).
inline constexpr const char* kAreaName = "Carpet";
inline constexpr const char* kEmptyAreaDescription = "No carpet yet: press Button1 to draw one";

// The About boxes (UTF-8): the program's name as people read it, what it does, who holds
// its copyright and its licence.
inline constexpr const char* kProgramTitle = "Carpet";
inline constexpr const char* kProgramSummary = "Draws a random self-similar carpet.";
inline constexpr const char* kCopyrightLine = "Copyright (c) 2026 the Carpet authors";
inline constexpr const char* kLicenceLine = "Free software under the MIT License.";

// The file dialogs.
inline constexpr const char* kSaveDialogTitle = "Save picture as";
inline constexpr const char* kOpenDialogTitle = "Open picture";
inline constexpr const char* kPngFilter = "PNG picture (*.png)";
inline constexpr const char* kSvgFilter = "SVG picture (*.svg)";
inline constexpr const char* kPictureFilter = "PNG or SVG picture (*.png *.svg)";
// Opening a picture without a carpet's recipe: the message box's title.
inline constexpr const char* kOpenFailedTitle = "No carpet opened";
// The window programs' name in the recipe of what they save.
inline constexpr const char* kProgramName = "carpet";

}  // namespace form1
