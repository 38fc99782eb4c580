/*
 * Asks for an export's size, depth, type and colours, and shows how far the export has come.
 * AskExport runs the modal form from the caller's choice; OK reads the controls back through
 * Choice(), and only a valid result is copied to the caller and written to the settings. Both
 * windows measure their captions first and then hand the layout to a private constructor, as the
 * base class and the controls need it while they are built. The form's colours live in colours_,
 * which changes through SetColours alone, so that names and swatches keep up with it.
 */
#include "export_dialog.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "carpet/export_job.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "colour_buttons.hpp"
#include "file_dialogs.hpp"
#include "forms/text.hpp"
#include "settings.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// Where the controls sit, in pixels of the client area.
constexpr int kLabelLeft = 12;
constexpr int kLabelWidth = 104;
constexpr int kFieldLeft = 120;
constexpr int kFieldWidth = 128;
constexpr int kRowHeight = 23;
constexpr int kListHeight = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kSwatchWidth = 32;
// The last row of buttons starts at RowTop(5) + 12 = 184 and ends at 209, so another row of
// controls needs a taller client area.
constexpr int kClientHeight = 214;

// Rows are 32 pixels apart: row 3 starts at 12 + 3 * 32 = 108.
constexpr int RowTop(int row) {
    return 12 + row * 32;
}

}  // namespace

ExportChoice RememberedExportChoice() {
    const carpet::RememberedExport remembered =
        settings::Read({std::begin(kExportedTypes), std::end(kExportedTypes)}).exported;
    // Filled by position, so the order has to stay that of ExportChoice's fields.
    return {remembered.size, remembered.depth, remembered.type, remembered.colours};
}

// Reads the text in one pass, counting the digits of the current group. In "65,536" the comma
// finds a group of 2, which may come first, and the end finds a group of 3, giving 65536; "1,23"
// fails at the end with a group of 2.
std::optional<std::int32_t> ParsePictureSize(const std::wstring& text) {
    std::int64_t value = 0;
    int group = 0;  // digits since the last separator
    bool grouped = false;
    for (const wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            value = value * 10 + (c - L'0');
            ++group;
            // Tested after each digit, so that a long run of digits stops here before value can
            // overflow.
            if (value > carpet::kMaxPictureSize) {
                return std::nullopt;
            }
        } else if (c == L',' || c == L'.' || c == L' ' || c == 0xA0) {
            // A separator parts thousands: one to three digits before the first, three
            // between two.
            if (group == 0 || group > 3 || (grouped && group != 3)) {
                // A group of 0 is a separator at the start or straight after another.
                return std::nullopt;
            }
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no separator after it to check it, so it is checked here; empty text and
    // a trailing separator both leave group at 0.
    if (group == 0 || (grouped && group != 3) || value < carpet::kMinPictureSize) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

namespace {

// OK's and Cancel's width, the same for both, wide enough for either caption.
int ButtonWidth() {
    int width = kButtonWidth;
    for (const Text caption : {Text::kOkButton, Text::kCancelButton}) {
        width = std::max(width, forms::CaptionWidth(Tr(caption)) + 16);
    }
    return width;
}

}  // namespace

// Each width is the larger of a fixed minimum and what the captions need plus some room, so a
// longer translation widens the dialog instead of being cut off.
ExportLayout MeasureExportLayout() {
    // Today's sizes at least, wider where a language's texts need it.
    int label_width = kLabelWidth;
    for (const Text label :
         {Text::kExportSizeLabel, Text::kExportDepthLabel, Text::kExportTypeLabel}) {
        label_width = std::max(label_width, forms::CaptionWidth(Tr(label)) + 4);
    }
    const int field_left = kLabelLeft + label_width + 4;
    // A drop-down list shows its item beside its arrow.
    int field_width = std::max(kFieldWidth, forms::CaptionWidth(Tr(Text::kAutoDepth)) + 32);
    // The size, depth and type fields share one width, so the longest type name counts for all
    // three.
    for (const carpet::FileType type : kExportedTypes) {
        field_width = std::max(field_width, forms::CaptionWidth(Tr(FilterText(type))) + 32);
    }
    const int button_width = ButtonWidth();
    int colour_button_width = kButtonWidth;
    // Both colour buttons get the same width, which keeps their swatches in one column.
    for (const Text caption : {Text::kOutlineColourButton, Text::kFillColourButton}) {
        colour_button_width = std::max(colour_button_width, forms::CaptionWidth(Tr(caption)) + 16);
    }
    // Follows the swatches' place in the constructor: the button, a gap of 8, the swatch, then 12
    // more. A change to one needs the other.
    const int swap_left = kLabelLeft + colour_button_width + 8 + kSwatchWidth + 12;
    const int swap_width =
        std::max(kButtonWidth, forms::CaptionWidth(Tr(Text::kSwapColoursButton)) + 16);
    // The widest of three rows decides. With every width at its minimum they need 260 for the
    // fields, 182 for OK and Cancel and 226 for the swap button, so the client area is 260 wide.
    const int client_width =
        std::max({field_left + field_width + 12, kLabelLeft + 2 * button_width + 8 + 12,
                  swap_left + swap_width + 12});
    // All eight are ints filled by position, so a wrong order would still compile.
    return {label_width,         field_left, field_width, button_width,
            colour_button_width, swap_left,  swap_width,  client_width};
}

TExportForm::TExportForm(const ExportChoice& start) : TExportForm(start, MeasureExportLayout()) {}

// OK and Cancel are placed from the right edge: in a client area 260 wide with buttons of 75, OK
// starts at 90 and Cancel at 173, with 8 between them and 12 after.
TExportForm::TExportForm(const ExportChoice& start, const ExportLayout& layout)
    : TForm(kExportFormClassName, Tr(Text::kExportDialogTitle), CW_USEDEFAULT, CW_USEDEFAULT,
            layout.client_width, kClientHeight),
      SizeLabel(*this, kLabelLeft, RowTop(0) + 3, layout.label_width, kRowHeight,
                Tr(Text::kExportSizeLabel)),
      SizeEdit(*this, layout.field_left, RowTop(0), layout.field_width, kRowHeight),
      SizeUpDown(*this),
      DepthLabel(*this, kLabelLeft, RowTop(1) + 3, layout.label_width, kRowHeight,
                 Tr(Text::kExportDepthLabel)),
      DepthBox(*this, layout.field_left, RowTop(1), layout.field_width, kListHeight),
      TypeLabel(*this, kLabelLeft, RowTop(2) + 3, layout.label_width, kRowHeight,
                Tr(Text::kExportTypeLabel)),
      TypeBox(*this, layout.field_left, RowTop(2), layout.field_width, kListHeight),
      OutlineButton(*this, kLabelLeft, RowTop(3), layout.colour_button_width, kButtonHeight,
                    Tr(Text::kOutlineColourButton)),
      OutlineSwatch(*this, kLabelLeft + layout.colour_button_width + 8, RowTop(3), kSwatchWidth,
                    kButtonHeight),
      FillButton(*this, kLabelLeft, RowTop(4), layout.colour_button_width, kButtonHeight,
                 Tr(Text::kFillColourButton)),
      FillSwatch(*this, kLabelLeft + layout.colour_button_width + 8, RowTop(4), kSwatchWidth,
                 kButtonHeight),
      // Between the two rows, as it acts on both.
      SwapButton(*this, layout.swap_left, RowTop(3) + 16, layout.swap_width, kButtonHeight,
                 Tr(Text::kSwapColoursButton)),
      OkButton(*this, layout.client_width - 2 * layout.button_width - 8 - 12, RowTop(5) + 12,
               layout.button_width, kButtonHeight, Tr(Text::kOkButton)),
      CancelButton1(*this, layout.client_width - layout.button_width - 12, RowTop(5) + 12,
                    layout.button_width, kButtonHeight, Tr(Text::kCancelButton)) {
    BorderStyle = forms::TBorderStyle::bsDialog;
    SizeEdit.NumbersOnly = true;
    SizeEdit.SetText(std::to_wstring(start.size));
    SizeUpDown.Associate = &SizeEdit;
    SizeUpDown.Min = carpet::kMinPictureSize;
    SizeUpDown.Max = carpet::kMaxPictureSize;
    SizeUpDown.Position = start.size;
    DepthBox.Items.push_back(Tr(Text::kAutoDepth));
    for (std::int32_t depth = carpet::kMinDepth; depth <= carpet::kMaxDepth; ++depth) {
        DepthBox.Items.push_back(std::to_wstring(depth));
    }
    // Entry 0 is auto, so kMinDepth is entry 1; Choice() undoes the same shift.
    DepthBox.SetItemIndex(start.depth ? *start.depth - carpet::kMinDepth + 1 : 0);
    for (const carpet::FileType type : kExportedTypes) {
        TypeBox.Items.push_back(Tr(FilterText(type)));
    }
    const auto* const shown_type =
        std::find(std::begin(kExportedTypes), std::end(kExportedTypes), start.type);
    // A type that the list does not offer shows as the first entry.
    TypeBox.SetItemIndex(shown_type == std::end(kExportedTypes)
                             ? 0
                             : static_cast<int>(shown_type - std::begin(kExportedTypes)));
    SetColours(start.colours);
    OutlineButton.OnClick = [this](forms::TObject*) {
        ColourButtonClick(&carpet::Colours::outline);
    };
    FillButton.OnClick = [this](forms::TObject*) { ColourButtonClick(&carpet::Colours::fill); };
    SwapButton.OnClick = [this](forms::TObject*) {
        // The new pair is built from the old colours before SetColours stores it, so no temporary
        // is needed.
        SetColours({.outline = colours_.fill, .fill = colours_.outline});
    };
    OutlineSwatch.OnPaint = [this](forms::TObject*, forms::TCanvas& Canvas) {
        PaintSwatch(Canvas, OutlineSwatch, colours_.outline);
    };
    FillSwatch.OnPaint = [this](forms::TObject*, forms::TCanvas& Canvas) {
        PaintSwatch(Canvas, FillSwatch, colours_.fill);
    };
    // OK gets no ModalResult of its own, unlike Cancel: OkButtonClick sets it once the choice has
    // passed.
    OkButton.OnClick = [this](forms::TObject* Sender) { OkButtonClick(Sender); };
    OkButton.Default = true;
    CancelButton1.ModalResult = forms::mrCancel;
    CancelButton = &CancelButton1;
}

std::optional<ExportChoice> TExportForm::Choice() const {
    const std::optional<std::int32_t> size = ParsePictureSize(SizeEdit.Text());
    if (!size) {
        return std::nullopt;
    }
    ExportChoice choice;
    choice.size = *size;
    // Entry 0, or no selection, leaves the depth at nullopt, which is auto.
    if (const int depth = DepthBox.ItemIndex(); depth > 0) {
        choice.depth = carpet::kMinDepth + depth - 1;
    }
    // Entry 0 keeps ExportChoice's default type, so kExportedTypes has to begin with that one.
    if (const int type = TypeBox.ItemIndex();
        type > 0 && type < static_cast<int>(std::size(kExportedTypes))) {
        choice.type = kExportedTypes[type];
    }
    choice.colours = colours_;
    return choice;
}

void TExportForm::SetColours(const carpet::Colours& colours) {
    colours_ = colours;
    // The caption says what the button does; its name says which colour it holds.
    const std::pair<forms::TButton*, std::wstring> named[] = {
        {&OutlineButton, OutlineButtonName(colours.outline)},
        {&FillButton, FillButtonName(colours.fill)},
    };
    for (const auto& [button, name] : named) {
        // An unchanged name is skipped, so that a screen reader is not told of a change that did
        // not happen.
        if (button->Accessible.Name == name) {
            continue;
        }
        // Set before the event goes out, because a listener may ask for the name as soon as it
        // hears of it.
        button->Accessible.Name = name;
        if (button->Handle() != nullptr) {
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, button->Handle(), OBJID_CLIENT, CHILDID_SELF);
        }
    }
    // Without a window there is nothing to repaint, so the colours can be set before it exists.
    if (Handle() != nullptr) {
        for (const forms::TPaintBox* swatch : {&OutlineSwatch, &FillSwatch}) {
            const RECT bounds = swatch->ScaledBounds();
            // The background need not be erased, as the frame and the fill cover the whole swatch.
            InvalidateRect(Handle(), &bounds, FALSE);
        }
    }
}

void TExportForm::PaintSwatch(forms::TCanvas& canvas, const forms::TPaintBox& swatch,
                              carpet::Pixel colour) {
    // Only the size is taken from the bounds, as the drawing starts at the canvas's own 0, 0.
    const RECT bounds = swatch.ScaledBounds();
    ::PaintSwatch(canvas.Handle(), {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top},
                  colour);
}

// The chooser works on a copy, so a failure leaves colours_ as it was. A cancel passes the same
// colours on to SetColours, which then only repaints.
void TExportForm::ColourButtonClick(carpet::Pixel carpet::Colours::*which) {
    carpet::Colours colours = colours_;
    std::string err;
    if (!ChooseColour(Handle(), &(colours.*which), &err)) {
        MessageBoxW(Handle(), forms::Widen(err).c_str(), Tr(Text::kExportDialogTitle).c_str(),
                    MB_OK | MB_ICONWARNING);
        return;
    }
    SetColours(colours);
}

void TExportForm::OkButtonClick(forms::TObject*) {
    Chosen = Choice();
    // Equal colours can be picked on the way, for one button is set at a time; they are refused
    // only here.
    if (Chosen && Chosen->colours.outline != Chosen->colours.fill) {
        ModalResult = forms::mrOk;
        return;
    }
    const std::string text = Chosen ? carpet::SameColoursRefusal(Chosen->colours.outline)
                                    : carpet::exporting::SizeRefusal();
    MessageBoxW(Handle(), forms::Widen(text).c_str(), Tr(Text::kExportDialogTitle).c_str(),
                MB_OK | MB_ICONWARNING);
    // The size was good, so the colours were at fault. The refused choice is dropped, so that
    // Chosen holds only what OK accepted.
    if (Chosen) {
        Chosen.reset();
        OutlineButton.SetFocus();
        return;
    }
    SizeEdit.SetFocus();
    // With the whole text selected, typing replaces the refused size.
    SizeEdit.SelectAll();
}

// A cancel also returns true, with *chosen false and *choice untouched; when the dialog cannot
// open, *chosen is not set at all.
bool AskExport(HWND owner, ExportChoice* choice, bool* chosen, std::string* err) {
    TExportForm form(*choice);
    int result = forms::mrCancel;
    if (!form.ShowModal(owner, &result, err)) {
        return false;
    }
    *chosen = false;
    if (result == forms::mrOk && form.Chosen) {
        *choice = *form.Chosen;
        *chosen = true;
        // Kept for this run whether or not the key takes it.
        std::string unkept;
        // A failed write goes to unkept and not to err, so the export still goes ahead.
        settings::Write(
            carpet::StoredValuesOf({choice->size, choice->depth, choice->type, choice->colours}),
            &unkept);
    }
    return true;
}

namespace {

// The progress window's line, as wide as its text needs (296 pixels at least), and its
// button.
TProgressForm::Layout ProgressLayoutFor(const std::wstring& file_name) {
    std::wstring line = Tr(Text::kExportProgressText, {{"file", forms::Narrow(file_name)}});
    const int line_width = std::max(296, forms::CaptionWidth(line) + 4);
    return {std::move(line), line_width, ButtonWidth()};
}

}  // namespace

TProgressForm::TProgressForm(const std::wstring& file_name)
    : TProgressForm(ProgressLayoutFor(file_name)) {}

// The line has a margin of 12 on either side, and Cancel ends where the line does: at 296 wide, a
// button of 75 runs from 233 to 308. Moving the text out of layout leaves its widths usable for
// the controls after it.
TProgressForm::TProgressForm(Layout layout)
    : TForm(kProgressFormClassName, Tr(Text::kExportProgressTitle), CW_USEDEFAULT, CW_USEDEFAULT,
            layout.line_width + 24, 110),
      FileLabel(*this, 12, 12, layout.line_width, 20, std::move(layout.line)),
      ProgressBar1(*this, 12, 38, layout.line_width, 20),
      CancelButton1(*this, layout.line_width + 12 - layout.button_width, 72, layout.button_width,
                    kButtonHeight, Tr(Text::kCancelButton)) {
    BorderStyle = forms::TBorderStyle::bsDialog;
    CancelButton = &CancelButton1;
    // The button only asks and closes nothing; each press calls OnCancel again, so its handler has
    // to bear repeats.
    CancelButton1.OnClick = [this](forms::TObject*) {
        if (OnCancel) {
            OnCancel(this);
        }
    };
    OnCloseQuery = [this](forms::TObject*, bool& CanClose) {
        CanClose = false;  // it goes when the export has stopped
        if (OnCancel) {
            OnCancel(this);
        }
    };
}

// A total of 0 counts as 1, which avoids a division by zero, and done is held to the total. The
// product comes before the division, as done / whole alone would be 0 until the end: 50 of 200
// with a Max of 100 gives 25.
void TProgressForm::SetProgress(std::uint64_t done, std::uint64_t total) {
    const std::uint64_t whole = total == 0 ? 1 : total;
    ProgressBar1.SetPosition(
        static_cast<int>(std::min<std::uint64_t>(done, whole) * ProgressBar1.Max / whole));
}
