#pragma once

#include "carpet/area.hpp"

// The main window as every shell builds it: geometry in pixels and the window's own
// names, which are never translated (every other text: carpet/texts.hpp). Positions of
// controls are relative to the window's client area.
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

// The window programs' name in the recipe of what they save.
inline constexpr const char* kProgramName = "carpet";

}  // namespace form1
