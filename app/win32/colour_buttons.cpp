/*
 * Converts between the picture's colours and GDI's, runs the system's colour chooser, paints
 * swatches and words the buttons' names. The chooser is looked up at run time, and a colour passes
 * through both conversions on its way in and out of it.
 */
#include "colour_buttons.hpp"

// After windows.h, which it needs.
#include <commdlg.h>

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "shown_text.hpp"

using carpet::texts::Text;

// A COLORREF keeps red in its lowest byte and a Pixel keeps it in bits 16 to 23, so 0x112233
// becomes 0x332211.
COLORREF ColourRef(carpet::Pixel colour) {
    return RGB((colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu);
}

carpet::Pixel PixelOf(COLORREF colour) {
    return carpet::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool ChooseColour(HWND owner, carpet::Pixel* colour, std::string* err) {
    using ColourDialog = decltype(::ChooseColorW);
    using ExtendedError = decltype(::CommDlgExtendedError);
    static forms::SystemFunction<ColourDialog> colour_dialog{L"comdlg32.dll", "ChooseColorW"};
    static forms::SystemFunction<ExtendedError> extended_error{L"comdlg32.dll",
                                                               "CommDlgExtendedError"};
    // The chooser's own row of colours the user keeps, for the rest of the run.
    static COLORREF custom[16] = {};
    ColourDialog* run = nullptr;
    ExtendedError* error_of = nullptr;
    // Both functions are found before the chooser opens, so that a failure can still be told from
    // a cancel afterwards.
    if (!colour_dialog.Load(&run, err) || !extended_error.Load(&error_of, err)) {
        return false;
    }
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.rgbResult = ColourRef(*colour);
    dialog.lpCustColors = custom;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    // FALSE means cancelled as well as failed; only an extended error other than 0 marks a
    // failure.
    if (run(&dialog) != FALSE) {
        *colour = PixelOf(dialog.rgbResult);
    } else if (const DWORD error = error_of(); error != 0) {
        *err = carpet::texts::Format(Text::kFileDialogFailed, {{"code", std::to_string(error)}});
        return false;
    }
    return true;
}

void PaintSwatch(HDC dc, const RECT& whole, carpet::Pixel colour) {
    RECT inside = whole;
    FrameRect(dc, &inside, GetSysColorBrush(COLOR_WINDOWTEXT));
    InflateRect(&inside, -1, -1);
    // This brush is ours to delete, unlike the system's brush that draws the frame.
    const HBRUSH brush = CreateSolidBrush(ColourRef(colour));
    FillRect(dc, &inside, brush);
    DeleteObject(brush);
}

std::wstring OutlineButtonName(carpet::Pixel colour) {
    return Tr(Text::kOutlineColourNamed, {{"colour", carpet::FormatColour(colour)}});
}

std::wstring FillButtonName(carpet::Pixel colour) {
    return Tr(Text::kFillColourNamed, {{"colour", carpet::FormatColour(colour)}});
}
