#pragma once

#include <windows.h>

#include <string>

#include "carpet/colours.hpp"

// What the export dialog and the print dialog's colours page share about their two colour
// buttons: the system's colour chooser, the swatch beside each button, and the names a
// screen reader hears for them.

COLORREF ColourRef(carpet::Pixel colour);
carpet::Pixel PixelOf(COLORREF colour);

// The system's colour chooser over owner, fully open, starting from *colour, which takes
// what was chosen; a cancelled chooser leaves it. False, with the reason, when it cannot
// open.
bool ChooseColour(HWND owner, carpet::Pixel* colour, std::string* err);

// A swatch filling whole with colour, framed in the text's colour so that a swatch of the
// dialog's own colour shows.
void PaintSwatch(HDC dc, const RECT& whole, carpet::Pixel colour);

// The names of the outline's and the fill's button, which say the colour each holds, in
// the language shown.
std::wstring OutlineButtonName(carpet::Pixel colour);
std::wstring FillButtonName(carpet::Pixel colour);
