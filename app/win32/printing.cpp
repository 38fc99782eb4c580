#include "printing.hpp"

#include <objbase.h>
// After objbase.h: PrintDlgEx takes COM types.
#include <commdlg.h>

#include <algorithm>
#include <string>

#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "forms/canvas.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "gdi_canvas.hpp"

RECT PrintedSquare(int width, int height) {
    const int size = std::max(std::min(width, height), 0);
    const int left = (width - size) / 2;
    const int top = (height - size) / 2;
    return {left, top, left + size, top + size};
}

namespace {

COLORREF ColourRef(carpet::Pixel colour) {
    return RGB((colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu);
}

}  // namespace

void DrawPrintedPage(HDC dc, int width, int height, const carpet::Pattern& pattern,
                     const carpet::Colours& colours) {
    const RECT square = PrintedSquare(width, height);
    const int size = square.right - square.left;
    if (size < carpet::kMinPictureSize) {
        return;
    }
    const bool own = !colours.IsDefault();
    const HGDIOBJ pen =
        own ? CreatePen(PS_SOLID, 0, ColourRef(colours.outline)) : GetStockObject(BLACK_PEN);
    const HGDIOBJ brush =
        own ? CreateSolidBrush(ColourRef(colours.fill)) : GetStockObject(WHITE_BRUSH);
    const int saved = SaveDC(dc);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetViewportOrgEx(dc, square.left, square.top, nullptr);
    forms::TCanvas canvas(dc);
    GdiCanvas carpet_canvas(canvas);
    carpet::DrawSizedPicture(carpet_canvas, pattern, size, carpet::AutoDepth(size));
    RestoreDC(dc, saved);
    if (own) {
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

namespace {

using PrintDialog = decltype(::PrintDlgExW);
forms::SystemFunction<PrintDialog> print_dialog{L"comdlg32.dll", "PrintDlgExW"};

bool PrintPage(HDC dc, const carpet::NamedCarpet& carpet, std::string* err) {
    const std::wstring name = forms::Widen(carpet::texts::Format(
        carpet::texts::Text::kPrintDocumentName, {{"pattern", carpet.pattern.ToBits()}}));
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    if (StartDocW(dc, &document) <= 0) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    if (StartPage(dc) <= 0) {
        *err = forms::SystemErrorText(GetLastError());
        AbortDoc(dc);
        return false;
    }
    DrawPrintedPage(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), carpet.pattern,
                    carpet.ColoursOrDefault());
    if (EndPage(dc) <= 0) {
        *err = forms::SystemErrorText(GetLastError());
        AbortDoc(dc);
        return false;
    }
    if (EndDoc(dc) <= 0) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

}  // namespace

bool PrintCarpet(HWND owner, const carpet::NamedCarpet& carpet, std::string* err) {
    PrintDialog* run = nullptr;
    if (!print_dialog.Load(&run, err)) {
        return false;
    }
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_NOCURRENTPAGE |
                   PD_USEDEVMODECOPIESANDCOLLATE;
    dialog.nCopies = 1;
    dialog.nStartPage = START_PAGE_GENERAL;
    const HRESULT result = run(&dialog);
    bool printed = true;
    if (FAILED(result)) {
        *err = forms::SystemErrorText(static_cast<DWORD>(result));
        printed = false;
    } else if (dialog.dwResultAction == PD_RESULT_PRINT) {
        if (dialog.hDC == nullptr) {
            *err = std::string(carpet::texts::Get(carpet::texts::Text::kNoPrinterDeviceContext));
            printed = false;
        } else {
            printed = PrintPage(dialog.hDC, carpet, err);
        }
    }
    if (dialog.hDC != nullptr) {
        DeleteDC(dialog.hDC);
    }
    if (dialog.hDevMode != nullptr) {
        GlobalFree(dialog.hDevMode);
    }
    if (dialog.hDevNames != nullptr) {
        GlobalFree(dialog.hDevNames);
    }
    return printed;
}
