#pragma once

#include <windows.h>

#include <string>

#include "carpet/colours.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "print_colours_page.hpp"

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

// One print of a carpet: the print dialog's colours page, which starts from the colours
// the carpet names where it names any, else from the last chosen ones, and the page
// printed in the colours it shows.
class PrintJob {
  public:
    PrintJob(const carpet::NamedCarpet& carpet, const carpet::Colours& last_chosen);

    PrintColoursPage& ColoursPage() { return page_; }
    // What the page is printed in: the colours page's.
    const carpet::Colours& Colours() const { return page_.Colours(); }
    // Draws the page in them, as DrawPrintedPage does.
    void DrawPage(HDC dc, int width, int height) const;
    // Prints one document of that page on a printer's dc; false, with the reason, when
    // the printer refuses it.
    bool Print(HDC dc, std::string* err) const;
    // What the print dialog's answer does (PD_RESULT_*): Print prints on dc, and Print or
    // Apply make the page's colours the last chosen, for this run and the next (the
    // export's too); Cancel keeps nothing. False, with the reason, when a print fails.
    bool Finish(DWORD action, HDC dc, carpet::Colours* last_chosen, std::string* err) const;

  private:
    carpet::NamedCarpet carpet_;
    PrintColoursPage page_;
};

// Asks where to print, and in which colours, starting from *last_chosen, and prints; the
// colours of a print (or of Apply) become *last_chosen, and a cancelled dialog keeps
// nothing and is no failure. False, with the reason, when the dialog cannot open or the
// printer refuses the page.
bool PrintCarpet(HWND owner, const carpet::NamedCarpet& carpet, carpet::Colours* last_chosen,
                 std::string* err);
