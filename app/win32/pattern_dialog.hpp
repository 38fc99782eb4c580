#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/pattern_editor.hpp"
#include "carpet/raster_canvas.hpp"
#include "forms/controls.hpp"
#include "forms/dialog_controls.hpp"
#include "forms/form.hpp"

// A button of the system's class that shows a picture where a caption would be: its
// window text is not drawn but is what a screen reader says. As a toggle it stays pushed
// in while down. The arrow keys, Home and End are the program's (OnMove), not the
// dialog's; Enter is left to the dialog, so that it presses the default button.
class TPictureButton final : public forms::TWinControl {
  public:
    enum class TKind { bkPush, bkToggle };
    TPictureButton(forms::TForm& parent, int left, int top, int width, int height, TKind kind);
    ~TPictureButton() override;
    TPictureButton(const TPictureButton&) = delete;
    TPictureButton& operator=(const TPictureButton&) = delete;

    // The picture for a square of this many pixels on screen; made again whenever the
    // button's size changes (another DPI) and at Redraw.
    std::function<carpet::RasterCanvas(int side)> Picture;
    void Redraw();
    void SetName(const std::wstring& name);
    const std::wstring& Name() const { return name_; }
    void SetDown(bool down);
    bool Down() const { return down_; }
    // Whether Tab stops here: one button of a grid at a time, the one last focused.
    void SetTabStop(bool tab_stop);

    forms::TNotifyEvent OnClick;
    // An arrow key, Home or End pressed while the button has the focus.
    std::function<void(carpet::PatternEditor::Move)> OnMove;
    // The button took the focus: by Tab, a click or a move.
    forms::TNotifyEvent OnEnter;

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // The system's procedure back on the window, and the picture gone.
    void Restore(HWND window);

    TKind kind_;
    std::wstring name_;
    bool down_ = false;
    bool tab_stop_ = true;
    WNDPROC system_proc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

// Where the dialog's columns go, wide enough for the labels of the language shown.
struct PatternLayout;

// The "Edit pattern" dialog: the 3 x 3 grid of toggles, the carpet's preview, the nine
// neighbours one cell away, OK and Cancel. What it does is the core's editor; this draws
// it and routes the keys and clicks to it.
class TPatternForm final : public forms::TForm {
  public:
    static constexpr int kCells = carpet::Pattern::kCells;
    // Sizes at 96 DPI.
    static constexpr int kPreviewSide = 160;
    static constexpr int kCellSide = 48;
    static constexpr int kCellGap = 8;

    explicit TPatternForm(const carpet::Pattern& start);

    forms::TLabel CellsLabel;
    std::array<TPictureButton, kCells> Cells;
    forms::TLabel PreviewLabel;
    forms::TPaintBox PreviewBox;
    forms::TLabel NeighboursLabel;
    std::array<TPictureButton, kCells> NeighbourButtons;
    forms::TButton OkButton;
    forms::TButton CancelButton1;

    const carpet::PatternEditor& Editor() const { return editor_; }

  private:
    TPatternForm(const carpet::Pattern& start, const PatternLayout& layout);
    template <std::size_t... Index>
    static std::array<TPictureButton, kCells> MakeGrid(forms::TForm& form, int left, int top,
                                                       TPictureButton::TKind kind,
                                                       std::index_sequence<Index...>);

    void CellClick(int index);
    void CellMove(carpet::PatternEditor::Move move);
    void NeighbourClick(int index);
    void NeighbourMove(carpet::PatternEditor::Move move);
    void PreviewBoxPaint(forms::TObject* Sender, forms::TCanvas& Canvas);
    // Every control shows the pattern being edited again: the cells' states and names,
    // the neighbours' pictures and names, the preview.
    void ShowPattern();
    // Tab stops at the one button of each grid that has the focus last.
    void SetGridTabStops(std::array<TPictureButton, kCells>& grid, int index);

    carpet::PatternEditor editor_;
    // Which neighbour the keyboard is on, moved as the cells' focus is.
    carpet::PatternEditor::Cell neighbour_focus_;
};

inline constexpr const wchar_t* kPatternFormClassName = L"TPatternForm";

// Asks over owner for a pattern, starting from start; chosen holds what OK shows (the
// pattern and no tick count), nothing when cancelled. False, with the reason, when the
// dialog cannot open.
bool AskPattern(HWND owner, const carpet::Pattern& start,
                std::optional<carpet::NamedCarpet>* chosen, std::string* err);
