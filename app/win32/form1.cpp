#include "form1.hpp"

#include <windows.h>

#include <cstring>
#include <string>

#include "form1_layout.hpp"
#include "gdi_canvas.hpp"

TForm1* Form1 = nullptr;

namespace {

std::wstring Widen(const char* ascii) {
    return std::wstring(ascii, ascii + std::strlen(ascii));
}

}  // namespace

TForm1::TForm1()
    : TForm(kForm1ClassName, Widen(form1::kFormCaption), form1::kForm.left, form1::kForm.top,
            form1::kForm.width, form1::kForm.height),
      Button1(*this, form1::kButton.left, form1::kButton.top, form1::kButton.width,
              form1::kButton.height, Widen(form1::kButtonCaption)),
      PaintBox1(*this, form1::kPaintBox.left, form1::kPaintBox.top, form1::kPaintBox.width,
                form1::kPaintBox.height) {
    Button1.OnClick = [this](forms::TObject* Sender) { Button1Click(Sender); };
    PaintBox1.OnPaint = [this](forms::TObject* Sender, forms::TCanvas& Canvas) {
        PaintBox1Paint(Sender, Canvas);
    };
}

void TForm1::Button1Click(forms::TObject*) {
    auto canvas = PaintBox1.Canvas();
    GdiCanvas carpet_canvas(canvas);
    presses_.Press(GetTickCount(), carpet_canvas);
}

void TForm1::PaintBox1Paint(forms::TObject*, forms::TCanvas& Canvas) {
    GdiCanvas carpet_canvas(Canvas);
    presses_.Paint(carpet_canvas);
}
