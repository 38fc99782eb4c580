#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>
#include <vector>

#include "carpet/colours.hpp"

// The print dialog's own page, "Colours": a button for the outline's and one for the
// fill's colour, each with its swatch beside it and named for a screen reader with the
// colour it holds, opening the system's colour chooser, and one that swaps them. Built
// from a template of dialog units, so that it scales with its dialog's DPI as the
// system's pages do.
class PrintColoursPage {
  public:
    // The dialog ids of its controls.
    enum ControlId : int {
        kOutlineButtonId = 101,
        kOutlineSwatchId,
        kFillButtonId,
        kFillSwatchId,
        kSwapButtonId,
    };

    explicit PrintColoursPage(const carpet::Colours& start);
    // Destroys the page where no property sheet took it.
    ~PrintColoursPage();
    PrintColoursPage(const PrintColoursPage&) = delete;
    PrintColoursPage& operator=(const PrintColoursPage&) = delete;

    // The page for one property sheet (the print dialog's), which destroys it with
    // itself; made at the first call. False, with the reason, when it cannot be made.
    bool Page(HPROPSHEETPAGE* page, std::string* err);

    // What it shows now; the same two colours never.
    const carpet::Colours& Colours() const { return colours_; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static UINT CALLBACK PageCallback(HWND window, UINT message, PROPSHEETPAGEW* page);
    static LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR id, DWORD_PTR data);
    void Initialize(HWND window);
    void ColourButtonClick(carpet::Pixel carpet::Colours::*which);
    void SetColours(const carpet::Colours& colours);
    std::wstring NameOf(int id) const;

    carpet::Colours colours_;
    std::vector<WORD> template_;
    std::wstring title_;
    HPROPSHEETPAGE page_ = nullptr;
    bool released_ = false;
    // Its window while its sheet shows it.
    HWND window_ = nullptr;
};
