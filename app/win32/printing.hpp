#pragma once

#include <windows.h>

#include <string>

#include "carpet/colours.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"

// The carpet on paper: the system's print dialog, then one page with the carpet centred
// on the printable area, as large as fits, square, at the printer's own resolution and
// depth auto for that size.

// The square the carpet takes on a printable area of width x height device pixels.
RECT PrintedSquare(int width, int height);

// Draws the page on dc, whose origin is the printable area's corner, through GDI's
// Rectangle as the window draws, with a one-pixel pen of the outline's colour and a brush
// of the fill's (the stock black pen and white brush for black on white).
void DrawPrintedPage(HDC dc, int width, int height, const carpet::Pattern& pattern,
                     const carpet::Colours& colours = {});

// Asks where to print and prints; a cancelled dialog is no failure. False, with the
// reason, when the dialog cannot open or the printer refuses the page.
bool PrintCarpet(HWND owner, const carpet::NamedCarpet& carpet, std::string* err);
