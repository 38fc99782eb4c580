#include "pattern_dialog.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "shown_text.hpp"

namespace {

using carpet::PatternEditor;
using carpet::texts::Text;

// Where the controls sit, in pixels of the client area at 96 DPI.
constexpr int kMargin = 12;
constexpr int kLabelHeight = 16;
constexpr int kContentTop = kMargin + kLabelHeight + 4;
constexpr int kColumnGap = 16;
constexpr int kGridSide = 3 * TPatternForm::kCellSide + 2 * TPatternForm::kCellGap;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonsTop = kContentTop + std::max(kGridSide, TPatternForm::kPreviewSide) + 16;
constexpr int kClientHeight = kButtonsTop + kButtonHeight + kMargin;
// The room between a picture button's edge and its picture, for the frame and the focus.
constexpr int kPictureInset = 6;

int IndexOf(PatternEditor::Cell cell) {
    return (cell.row - 1) * carpet::Pattern::kSide + (cell.column - 1);
}

PatternEditor::Cell CellOf(int index) {
    return PatternEditor::NeighbourCell(index);
}

std::optional<PatternEditor::Move> MoveOfKey(WPARAM key) {
    switch (key) {
        case VK_UP:
            return PatternEditor::Move::kUp;
        case VK_DOWN:
            return PatternEditor::Move::kDown;
        case VK_LEFT:
            return PatternEditor::Move::kLeft;
        case VK_RIGHT:
            return PatternEditor::Move::kRight;
        case VK_HOME:
            return PatternEditor::Move::kRowStart;
        case VK_END:
            return PatternEditor::Move::kRowEnd;
        default:
            return std::nullopt;
    }
}

BITMAPINFO TopDownInfo(const carpet::RasterCanvas& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width();
    info.bmiHeader.biHeight = -picture.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A picture as a bitmap the system's buttons draw; nullptr where none can be made.
HBITMAP MakeBitmap(const carpet::RasterCanvas& picture) {
    const BITMAPINFO info = TopDownInfo(picture);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        return nullptr;
    }
    // 0x00RRGGBB in memory is the DIB's blue, green, red, unused.
    const std::vector<carpet::Pixel> pixels = picture.Pixels();
    std::copy(pixels.begin(), pixels.end(), static_cast<carpet::Pixel*>(bits));
    GdiFlush();
    return bitmap;
}

// A cell's face: a black square while on, the button's face while off.
carpet::RasterCanvas CellPicture(bool on, int side) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    carpet::RasterCanvas picture(carpet::Rgb(GetRValue(face), GetGValue(face), GetBValue(face)),
                                 side, side);
    for (int ring = 0; on && 2 * ring < side; ++ring) {
        picture.Rectangle(ring, ring, side - ring, side - ring);
    }
    return picture;
}

int DialogButtonWidth() {
    int width = kButtonWidth;
    for (const Text caption : {Text::kOkButton, Text::kCancelButton}) {
        width = std::max(width, forms::CaptionWidth(Tr(caption)) + 16);
    }
    return width;
}

}  // namespace

TPictureButton::TPictureButton(forms::TForm& parent, int left, int top, int width, int height,
                               TKind kind)
    : TWinControl(parent, left, top, width, height), kind_(kind) {}

TPictureButton::~TPictureButton() {
    Restore(Handle());
}

void TPictureButton::Restore(HWND window) {
    // The window may outlive this object by a moment, as its form goes: it gets the
    // system's procedure back, and no message reaches this object any more.
    if (window != nullptr && system_proc_ != nullptr) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_proc_));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        SendMessageW(window, BM_SETIMAGE, IMAGE_BITMAP, 0);
    }
    system_proc_ = nullptr;
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
        bitmap_ = nullptr;
    }
}

bool TPictureButton::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    system_proc_ = nullptr;
    // The toggle's check is the program's to set: BS_CHECKBOX, not BS_AUTOCHECKBOX.
    const DWORD type = kind_ == TKind::bkToggle ? BS_CHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON;
    if (!CreateChild(parent, id, font, L"BUTTON", type | BS_BITMAP | (tab_stop_ ? WS_TABSTOP : 0),
                     0, name_, err)) {
        return false;
    }
    if (!TakeMessages(WindowProc, &system_proc_, err)) {
        return false;
    }
    SendMessageW(Handle(), BM_SETCHECK, down_ ? BST_CHECKED : BST_UNCHECKED, 0);
    Redraw();
    return true;
}

void TPictureButton::Redraw() {
    if (Handle() == nullptr || !Picture) {
        return;
    }
    RECT client{};
    GetClientRect(Handle(), &client);
    const int side = std::min(client.right, client.bottom) - 2 * Parent().Scale(kPictureInset);
    if (side <= 0) {
        return;
    }
    const HBITMAP made = MakeBitmap(Picture(side));
    if (made == nullptr) {
        return;  // the old picture stays
    }
    SendMessageW(Handle(), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(made));
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
    bitmap_ = made;
}

void TPictureButton::SetName(const std::wstring& name) {
    if (name == name_) {
        return;
    }
    name_ = name;
    if (Handle() != nullptr) {
        SetWindowTextW(Handle(), name_.c_str());
        // The system tells of the window's new text; a reader asks the client object.
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
    }
}

void TPictureButton::SetDown(bool down) {
    down_ = down;
    if (Handle() != nullptr) {
        SendMessageW(Handle(), BM_SETCHECK, down ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void TPictureButton::SetTabStop(bool tab_stop) {
    tab_stop_ = tab_stop;
    if (Handle() != nullptr) {
        const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
        SetWindowLongW(Handle(), GWL_STYLE, tab_stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

LRESULT CALLBACK TPictureButton::WindowProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
    auto* button = reinterpret_cast<TPictureButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return button->HandleMessage(window, message, wparam, lparam);
}

LRESULT TPictureButton::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The window, not Handle(): the control lets go of its handle when the form's window
    // goes, before its own does.
    const WNDPROC system_proc = system_proc_;
    switch (message) {
        case WM_GETDLGCODE:
            // The arrows are the grid's, not the dialog's; and none of a push button's
            // codes, so that Enter presses the default button wherever the focus is in
            // the grid, and an access key only moves the focus here, clicking nothing.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (const std::optional<PatternEditor::Move> move = MoveOfKey(wparam); move) {
                if (OnMove) {
                    OnMove(*move);
                }
                return 0;
            }
            break;
        case WM_SETFOCUS:
            if (OnEnter) {
                OnEnter(this);
            }
            break;
        case WM_SIZE:
            Redraw();
            break;
        case WM_KEYUP:
        case WM_LBUTTONUP: {
            // The system clicks the button when it was pushed and is let go of inside
            // (or by Space); its notice goes to the form, which has no handler for it.
            const bool was_pushed =
                (CallWindowProcW(system_proc, window, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
            POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            RECT client{};
            GetClientRect(window, &client);
            const bool clicked = was_pushed && (message == WM_KEYUP ? wparam == VK_SPACE
                                                                    : PtInRect(&client, at) != 0);
            const LRESULT result = CallWindowProcW(system_proc, window, message, wparam, lparam);
            if (clicked && OnClick) {
                OnClick(this);
            }
            return result;
        }
        case WM_NCDESTROY: {
            const LRESULT result = CallWindowProcW(system_proc, window, message, wparam, lparam);
            Restore(window);
            return result;
        }
        default:
            break;
    }
    return CallWindowProcW(system_proc, window, message, wparam, lparam);
}

// How wide the three columns are, each wide enough for its label in the language shown.
struct PatternLayout {
    int cells_left;
    int preview_left;
    int neighbours_left;
    std::array<int, 3> label_widths;
    int button_width;
    int client_width;
};

namespace {

PatternLayout MeasurePatternLayout() {
    PatternLayout layout{};
    int left = kMargin;
    int* const lefts[] = {&layout.cells_left, &layout.preview_left, &layout.neighbours_left};
    const Text labels[] = {Text::kEditorCellsLabel, Text::kEditorPreviewLabel,
                           Text::kEditorNeighboursLabel};
    const int contents[] = {kGridSide, TPatternForm::kPreviewSide, kGridSide};
    for (std::size_t column = 0; column < 3; ++column) {
        // The label as wide as its column, which widens where the label needs more.
        const int width = std::max(contents[column], forms::CaptionWidth(Tr(labels[column])) + 16);
        *lefts[column] = left;
        layout.label_widths[column] = width;
        left += width + kColumnGap;
    }
    layout.button_width = DialogButtonWidth();
    const int content_right = left - kColumnGap + kMargin;
    layout.client_width = std::max(content_right, kMargin + 2 * layout.button_width + 8 + kMargin);
    return layout;
}

}  // namespace

template <std::size_t... Index>
std::array<TPictureButton, TPatternForm::kCells> TPatternForm::MakeGrid(
    forms::TForm& form, int left, int top, TPictureButton::TKind kind,
    std::index_sequence<Index...>) {
    constexpr int kStep = kCellSide + kCellGap;
    return {TPictureButton(form, left + static_cast<int>(Index % 3) * kStep,
                           top + static_cast<int>(Index / 3) * kStep, kCellSide, kCellSide,
                           kind)...};
}

TPatternForm::TPatternForm(const carpet::Pattern& start)
    : TPatternForm(start, MeasurePatternLayout()) {}

TPatternForm::TPatternForm(const carpet::Pattern& start, const PatternLayout& layout)
    : TForm(kPatternFormClassName, Tr(Text::kEditorTitle), CW_USEDEFAULT, CW_USEDEFAULT,
            layout.client_width, kClientHeight),
      CellsLabel(*this, layout.cells_left, kMargin, layout.label_widths[0], kLabelHeight,
                 Tr(Text::kEditorCellsLabel)),
      Cells(MakeGrid(*this, layout.cells_left, kContentTop, TPictureButton::TKind::bkToggle,
                     std::make_index_sequence<kCells>())),
      PreviewLabel(*this, layout.preview_left, kMargin, layout.label_widths[1], kLabelHeight,
                   Tr(Text::kEditorPreviewLabel)),
      PreviewBox(*this, layout.preview_left, kContentTop, kPreviewSide, kPreviewSide),
      NeighboursLabel(*this, layout.neighbours_left, kMargin, layout.label_widths[2], kLabelHeight,
                      Tr(Text::kEditorNeighboursLabel)),
      NeighbourButtons(MakeGrid(*this, layout.neighbours_left, kContentTop,
                                TPictureButton::TKind::bkPush, std::make_index_sequence<kCells>())),
      OkButton(*this, layout.client_width - 2 * layout.button_width - 8 - kMargin, kButtonsTop,
               layout.button_width, kButtonHeight, Tr(Text::kOkButton)),
      CancelButton1(*this, layout.client_width - layout.button_width - kMargin, kButtonsTop,
                    layout.button_width, kButtonHeight, Tr(Text::kCancelButton)),
      editor_(start),
      neighbour_focus_(editor_.Focus()) {
    BorderStyle = forms::TBorderStyle::bsDialog;
    for (int index = 0; index < kCells; ++index) {
        TPictureButton& cell = Cells[static_cast<std::size_t>(index)];
        cell.Picture = [this, index](int side) {
            const PatternEditor::Cell at = CellOf(index);
            return CellPicture(editor_.Pattern()(at.row, at.column), side);
        };
        cell.OnClick = [this, index](forms::TObject*) { CellClick(index); };
        cell.OnMove = [this](PatternEditor::Move move) { CellMove(move); };
        cell.OnEnter = [this, index](forms::TObject*) {
            editor_.SetFocus(CellOf(index));
            SetGridTabStops(Cells, index);
        };
        TPictureButton& neighbour = NeighbourButtons[static_cast<std::size_t>(index)];
        neighbour.Picture = [this, index](int side) {
            return PatternEditor::Preview(editor_.Neighbour(index), side);
        };
        neighbour.OnClick = [this, index](forms::TObject*) { NeighbourClick(index); };
        neighbour.OnMove = [this](PatternEditor::Move move) { NeighbourMove(move); };
        neighbour.OnEnter = [this, index](forms::TObject*) {
            neighbour_focus_ = CellOf(index);
            SetGridTabStops(NeighbourButtons, index);
        };
    }
    SetGridTabStops(Cells, IndexOf(editor_.Focus()));
    SetGridTabStops(NeighbourButtons, IndexOf(neighbour_focus_));
    PreviewBox.OnPaint = [this](forms::TObject* Sender, forms::TCanvas& Canvas) {
        PreviewBoxPaint(Sender, Canvas);
    };
    // The preview has no window of its own: the client area speaks for it.
    Accessible.Name = Tr(Text::kEditorPreviewLabel);
    Accessible.Description = [this] { return forms::Widen(editor_.Description()); };
    OkButton.Default = true;
    OkButton.ModalResult = forms::mrOk;
    CancelButton1.ModalResult = forms::mrCancel;
    CancelButton = &CancelButton1;
    ShowPattern();
}

void TPatternForm::SetGridTabStops(std::array<TPictureButton, kCells>& grid, int index) {
    for (int other = 0; other < kCells; ++other) {
        grid[static_cast<std::size_t>(other)].SetTabStop(other == index);
    }
}

void TPatternForm::ShowPattern() {
    for (int index = 0; index < kCells; ++index) {
        const PatternEditor::Cell at = CellOf(index);
        TPictureButton& cell = Cells[static_cast<std::size_t>(index)];
        cell.SetDown(editor_.Pattern()(at.row, at.column));
        cell.SetName(forms::Widen(editor_.CellName(at)));
        cell.Redraw();
        TPictureButton& neighbour = NeighbourButtons[static_cast<std::size_t>(index)];
        neighbour.SetName(forms::Widen(editor_.NeighbourName(index)));
        neighbour.Redraw();
    }
    if (Handle() != nullptr) {
        const RECT preview = PreviewBox.ScaledBounds();
        InvalidateRect(Handle(), &preview, FALSE);
    }
    AccessibleDescriptionChanged();
}

void TPatternForm::CellClick(int index) {
    // The cell clicked, which a screen reader's default action clicks without the focus.
    editor_.Toggle(CellOf(index));
    ShowPattern();
}

void TPatternForm::CellMove(PatternEditor::Move move) {
    if (editor_.MoveFocus(move)) {
        Cells[static_cast<std::size_t>(IndexOf(editor_.Focus()))].SetFocus();
    }
}

void TPatternForm::NeighbourClick(int index) {
    editor_.SetPattern(editor_.Neighbour(index));
    ShowPattern();
}

void TPatternForm::NeighbourMove(PatternEditor::Move move) {
    // The neighbours lie as the cells they switch: the same moves, on a focus of their own.
    PatternEditor walk;
    walk.SetFocus(neighbour_focus_);
    if (walk.MoveFocus(move)) {
        NeighbourButtons[static_cast<std::size_t>(IndexOf(walk.Focus()))].SetFocus();
    }
}

void TPatternForm::PreviewBoxPaint(forms::TObject*, forms::TCanvas& Canvas) {
    // Drawn at the DPI's size rather than stretched: carpet-render's picture at that size.
    const carpet::RasterCanvas picture = editor_.Preview(Scale(kPreviewSide));
    const std::vector<carpet::Pixel> pixels = picture.Pixels();
    const BITMAPINFO info = TopDownInfo(picture);
    SetDIBitsToDevice(Canvas.Handle(), 0, 0, static_cast<DWORD>(picture.Width()),
                      static_cast<DWORD>(picture.Height()), 0, 0, 0,
                      static_cast<UINT>(picture.Height()), pixels.data(), &info, DIB_RGB_COLORS);
}

bool AskPattern(HWND owner, const carpet::Pattern& start,
                std::optional<carpet::NamedCarpet>* chosen, std::string* err) {
    TPatternForm form(start);
    int result = forms::mrCancel;
    if (!form.ShowModal(owner, &result, err)) {
        return false;
    }
    *chosen = std::nullopt;
    if (result == forms::mrOk) {
        *chosen = form.Editor().Chosen();
    }
    return true;
}
