/*
 * Runs the system print dialog with the program's colours page added and sends the carpet to the
 * chosen printer as a one-page document. PrintCarpet owns a PrintJob for the length of the dialog,
 * then passes the dialog's answer to Finish, which stores the colours and, for Print, goes on
 * through Print, DrawPage and DrawPrintedPage. The colours page inside the job is the shared
 * state: the user changes it while the dialog is open, and later steps read it through Colours().
 */
#include "printing.hpp"

#include <objbase.h>
// After objbase.h: PrintDlgEx takes COM types.
#include <commdlg.h>

#include <algorithm>
#include <string>

#include "carpet/remembered.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "colour_buttons.hpp"
#include "forms/canvas.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "gdi_canvas.hpp"
#include "settings.hpp"

// Integer halves put an odd spare pixel on the right or bottom. An area of 4800 x 6800 gives size
// 4800, left 0 and top 1000, so {0, 1000, 4800, 5800}; a negative side gives an empty square.
RECT PrintedSquare(int width, int height) {
    const int size = std::max(std::min(width, height), 0);
    const int left = (width - size) / 2;
    const int top = (height - size) / 2;
    return {left, top, left + size, top + size};
}

void DrawPrintedPage(HDC dc, int width, int height, const carpet::Pattern& pattern,
                     const carpet::Colours& colours) {
    const RECT square = PrintedSquare(width, height);
    const int size = square.right - square.left;
    // An area too small for a picture leaves the page blank and is no error: Print still ends the
    // document and returns true.
    if (size < carpet::kMinPictureSize) {
        return;
    }
    // Only pens and brushes created here are deleted below; stock objects belong to the system.
    const bool own = !colours.IsDefault();
    const HGDIOBJ pen =
        own ? CreatePen(PS_SOLID, 0, ColourRef(colours.outline)) : GetStockObject(BLACK_PEN);
    const HGDIOBJ brush =
        own ? CreateSolidBrush(ColourRef(colours.fill)) : GetStockObject(WHITE_BRUSH);
    const int saved = SaveDC(dc);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    // The picture is drawn from (0, 0), so the origin moves to the square's corner.
    SetViewportOrgEx(dc, square.left, square.top, nullptr);
    forms::TCanvas canvas(dc);
    GdiCanvas carpet_canvas(canvas);
    carpet::DrawSizedPicture(carpet_canvas, pattern, size, carpet::AutoDepth(size));
    // Restoring comes before deleting, because GDI objects must not be deleted while they are
    // selected into a device context.
    RestoreDC(dc, saved);
    if (own) {
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

PrintJob::PrintJob(const carpet::NamedCarpet& carpet, const carpet::Colours& last_chosen)
    : carpet_(carpet), page_(carpet.colours.value_or(last_chosen)) {}

void PrintJob::DrawPage(HDC dc, int width, int height) const {
    DrawPrintedPage(dc, width, height, carpet_.pattern, Colours());
}

bool PrintJob::Print(HDC dc, std::string* err) const {
    const std::wstring name = forms::Widen(carpet::texts::Format(
        carpet::texts::Text::kPrintDocumentName, {{"pattern", carpet_.pattern.ToBits()}}));
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    if (StartDocW(dc, &document) <= 0) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    if (StartPage(dc) <= 0) {
        *err = forms::SystemErrorText(GetLastError());
        // The reason is fetched first, since AbortDoc may replace the thread's last error. From
        // StartDocW on, the document is open and has to be ended or aborted.
        AbortDoc(dc);
        return false;
    }
    DrawPage(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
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

bool PrintJob::Finish(DWORD action, HDC dc, carpet::Colours* last_chosen, std::string* err) const {
    if (action != PD_RESULT_PRINT && action != PD_RESULT_APPLY) {
        return true;
    }
    *last_chosen = Colours();
    // Kept for this run whether or not the key takes it.
    std::string unkept;
    // Colours are stored before anything prints, so they stay chosen even when the print then
    // fails.
    settings::Write({{std::string(carpet::kExportColoursName), carpet::FormatColours(Colours())}},
                    &unkept);
    if (action != PD_RESULT_PRINT) {
        return true;
    }
    if (dc == nullptr) {
        *err = std::string(carpet::texts::Get(carpet::texts::Text::kNoPrinterDeviceContext));
        return false;
    }
    return Print(dc, err);
}

namespace {

using PrintDialog = decltype(::PrintDlgExW);
forms::SystemFunction<PrintDialog> print_dialog{L"comdlg32.dll", "PrintDlgExW"};

}  // namespace

bool PrintCarpet(HWND owner, const carpet::NamedCarpet& carpet, carpet::Colours* last_chosen,
                 std::string* err) {
    PrintDialog* run = nullptr;
    if (!print_dialog.Load(&run, err)) {
        return false;
    }
    // The job outlives the dialog, whose page shows its colours, and Finish reads them after the
    // dialog has closed.
    PrintJob job(carpet, *last_chosen);
    HPROPSHEETPAGE page = nullptr;
    if (!job.ColoursPage().Page(&page, err)) {
        return false;
    }
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // PD_RETURNDC makes the dialog hand back the printer's device context. Copies and collation
    // are left to the driver, which is why Print sends the page once.
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_NOCURRENTPAGE |
                   PD_USEDEVMODECOPIESANDCOLLATE;
    dialog.nCopies = 1;
    dialog.nStartPage = START_PAGE_GENERAL;
    dialog.nPropertyPages = 1;
    dialog.lphPropertyPages = &page;
    const HRESULT result = run(&dialog);
    bool printed = true;
    // A cancelled dialog is a success here; Finish tells it apart by dwResultAction.
    if (FAILED(result)) {
        *err = forms::SystemErrorText(static_cast<DWORD>(result));
        printed = false;
    } else {
        printed = job.Finish(dialog.dwResultAction, dialog.hDC, last_chosen, err);
    }
    // The device context and both memory blocks are the caller's to release, whatever the outcome.
    // The structure starts zeroed, so a handle that was not filled in is null and skipped.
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
