#pragma once

#include "carpet/carpet.hpp"
#include "forms/controls.hpp"
#include "forms/form.hpp"

// The program's one window: the drawing area and the button that draws a new carpet.
class TForm1 : public forms::TForm {
  public:
    TForm1();

    forms::TButton Button1;
    forms::TPaintBox PaintBox1;

    // One press: a fresh pattern from the tick count, drawn at once.
    void Button1Click(forms::TObject* Sender);

  private:
    // Paints the last carpet again whenever the window is repainted, so the picture is
    // not lost; before the first press there is none.
    void PaintBox1Paint(forms::TObject* Sender, forms::TCanvas& Canvas);

    bool carpet_drawn_ = false;
};

// The pattern of the last press; all off before the first.
extern carpet::Pattern Pattern;
extern TForm1* Form1;
