#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "carpet/colours.hpp"
#include "carpet/picture.hpp"
#include "forms/controls.hpp"
#include "forms/dialog_controls.hpp"
#include "forms/form.hpp"

// What an export makes: the picture's size, its depth (nullopt for auto), file type and
// colours.
struct ExportChoice {
    std::int32_t size = 4096;
    std::optional<std::int32_t> depth;
    carpet::picture::FileType type = carpet::picture::FileType::kPng;
    carpet::Colours colours;
};

// What the last export chose, in this run or an earlier one (settings.hpp keeps it): the
// defaults at first.
ExportChoice RememberedExportChoice();

// The size as typed: digits, with thousands parted by a comma, space or dot ("65,536"),
// three digits after each; nullopt for anything else or a size out of range.
std::optional<std::int32_t> ParsePictureSize(const std::wstring& text);

// Where the export dialog's controls go, wide enough for the texts of the language shown.
struct ExportLayout {
    int label_width;
    int field_left;
    int field_width;
    int button_width;
    int colour_button_width;
    int swap_left;
    int swap_width;
    int client_width;
};
ExportLayout MeasureExportLayout();

// The small dialog that asks for them: a size field with arrows, the depth, the type, and
// a button for each colour, with its swatch beside it, and one that swaps them.
class TExportForm final : public forms::TForm {
  public:
    explicit TExportForm(const ExportChoice& start);

    forms::TLabel SizeLabel;
    forms::TEdit SizeEdit;
    forms::TUpDown SizeUpDown;
    forms::TLabel DepthLabel;
    forms::TComboBox DepthBox;
    forms::TLabel TypeLabel;
    forms::TComboBox TypeBox;
    forms::TButton OutlineButton;
    forms::TPaintBox OutlineSwatch;
    forms::TButton FillButton;
    forms::TPaintBox FillSwatch;
    forms::TButton SwapButton;
    forms::TButton OkButton;
    forms::TButton CancelButton1;

    // What the controls show now; nullopt while the size is not one.
    std::optional<ExportChoice> Choice() const;
    // What OK took, before the window went.
    std::optional<ExportChoice> Chosen;

    const carpet::Colours& Colours() const { return colours_; }
    // Shows these colours on the buttons, their swatches and their names.
    void SetColours(const carpet::Colours& colours);

  private:
    TExportForm(const ExportChoice& start, const ExportLayout& layout);
    void OkButtonClick(forms::TObject* Sender);
    void ColourButtonClick(carpet::Pixel carpet::Colours::*which);
    void PaintSwatch(forms::TCanvas& canvas, const forms::TPaintBox& swatch, carpet::Pixel colour);

    carpet::Colours colours_;
};

inline constexpr const wchar_t* kExportFormClassName = L"TExportForm";

// Asks over owner, starting from choice, which takes what was chosen, kept for the next
// run too; chosen false when cancelled. False, with the reason, when the dialog cannot
// open.
bool AskExport(HWND owner, ExportChoice* choice, bool* chosen, std::string* err);

// How far an export has come, with Cancel; shown beside the window, which goes on.
class TProgressForm final : public forms::TForm {
  public:
    explicit TProgressForm(const std::wstring& file_name);

    forms::TLabel FileLabel;
    forms::TProgressBar ProgressBar1;
    forms::TButton CancelButton1;

    // Cancel, Escape or the close box: the export is to stop.
    forms::TNotifyEvent OnCancel;
    void SetProgress(std::uint64_t done, std::uint64_t total);

    // Its line and how wide it and the button are, in the language shown.
    struct Layout {
        std::wstring line;
        int line_width;
        int button_width;
    };

  private:
    explicit TProgressForm(Layout layout);
};

inline constexpr const wchar_t* kProgressFormClassName = L"TProgressForm";
