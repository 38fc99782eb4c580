#pragma once

#include "carpet/pattern.hpp"
#include "carpet/press_state.hpp"
#include "forms/controls.hpp"
#include "forms/form.hpp"
#include "forms/menus.hpp"

// The window class of the program's main window.
inline constexpr const wchar_t* kForm1ClassName = L"TForm1";
// The commands of the drawing area's menu, as WM_COMMAND carries them.
inline constexpr int kCopyPictureCommand = 201;
inline constexpr int kSavePictureCommand = 202;
// The clipboard format that carries the picture as PNG, with its recipe.
inline constexpr const wchar_t* kPngClipboardFormat = L"PNG";

// The program's one window: the drawing area and the button that draws a new carpet.
// The drawing area's context menu, Ctrl+C and Ctrl+S copy and save the picture once
// there is one.
class TForm1 : public forms::TForm {
  public:
    TForm1();

    forms::TButton Button1;
    forms::TPaintBox PaintBox1;
    forms::TPopupMenu PopupMenu1;
    forms::TMenuItem CopyItem;
    forms::TMenuItem SaveItem;

    // One press: a fresh pattern from the tick count, drawn at once.
    void Button1Click(forms::TObject* Sender);

    // The pattern of the last press; all off before the first.
    const carpet::Pattern& Pattern() const { return presses_.Pattern(); }

  private:
    // Paints the last carpet again whenever the window is repainted, so the picture is
    // not lost; before the first press there is none.
    void PaintBox1Paint(forms::TObject* Sender, forms::TCanvas& Canvas);
    void CopyItemClick(forms::TObject* Sender);
    void SaveItemClick(forms::TObject* Sender);

    carpet::PressState presses_;
};

extern TForm1* Form1;
