#include "form1.hpp"

#include <commdlg.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "carpet/picture.hpp"
#include "form1_layout.hpp"
#include "gdi_canvas.hpp"
#include "picture_files.hpp"

TForm1* Form1 = nullptr;

namespace {

std::wstring Widen(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    return wide;
}

carpet::Pixel ButtonFace() {
    const COLORREF colour = GetSysColor(COLOR_BTNFACE);
    return carpet::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

TForm1::TForm1()
    : TForm(kForm1ClassName, Widen(form1::kFormCaption), form1::kForm.left, form1::kForm.top,
            form1::kForm.width, form1::kForm.height),
      Button1(*this, form1::kButton.left, form1::kButton.top, form1::kButton.width,
              form1::kButton.height, Widen(form1::kButtonCaption)),
      PaintBox1(*this, form1::kPaintBox.left, form1::kPaintBox.top, form1::kPaintBox.width,
                form1::kPaintBox.height),
      CopyItem(kCopyPictureCommand, Widen(form1::kCopyCaption), forms::scCtrl | 'C'),
      SaveItem(kSavePictureCommand, Widen(form1::kSaveCaption), forms::scCtrl | 'S') {
    Button1.OnClick = [this](forms::TObject* Sender) { Button1Click(Sender); };
    PaintBox1.OnPaint = [this](forms::TObject* Sender, forms::TCanvas& Canvas) {
        PaintBox1Paint(Sender, Canvas);
    };
    // Nothing to copy or save before the first press.
    CopyItem.Enabled = false;
    SaveItem.Enabled = false;
    CopyItem.OnClick = [this](forms::TObject* Sender) { CopyItemClick(Sender); };
    SaveItem.OnClick = [this](forms::TObject* Sender) { SaveItemClick(Sender); };
    PopupMenu1.Add(CopyItem);
    PopupMenu1.Add(SaveItem);
    PaintBox1.PopupMenu = &PopupMenu1;
}

void TForm1::Button1Click(forms::TObject*) {
    auto canvas = PaintBox1.Canvas();
    GdiCanvas carpet_canvas(canvas);
    presses_.Press(GetTickCount(), carpet_canvas);
    CopyItem.Enabled = true;
    SaveItem.Enabled = true;
}

void TForm1::PaintBox1Paint(forms::TObject*, forms::TCanvas& Canvas) {
    GdiCanvas carpet_canvas(Canvas);
    presses_.Paint(carpet_canvas);
}

void TForm1::CopyItemClick(forms::TObject*) {
    const carpet::RasterCanvas area = presses_.Picture(ButtonFace());
    const std::string png = EncodePng(area, presses_.Recipe(form1::kProgramName));
    if (!OpenClipboard(Handle())) {
        return;
    }
    EmptyClipboard();
    if (const HGLOBAL dib = MakeDib(area); dib != nullptr && !SetClipboardData(CF_DIB, dib)) {
        GlobalFree(dib);
    }
    if (!png.empty()) {
        if (const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size()); block != nullptr) {
            std::memcpy(GlobalLock(block), png.data(), png.size());
            GlobalUnlock(block);
            if (!SetClipboardData(RegisterClipboardFormatW(kPngClipboardFormat), block)) {
                GlobalFree(block);
            }
        }
    }
    CloseClipboard();
}

void TForm1::SaveItemClick(forms::TObject*) {
    const std::wstring title = Widen(form1::kSaveDialogTitle);
    std::wstring name = L"carpet-" + Widen(Pattern().ToBits().c_str()) + L".png";
    name.resize(MAX_PATH * 4, L'\0');
    // "PNG picture (*.png)", then its pattern, each ending in a NUL, then one more.
    std::wstring filter = Widen(form1::kPngFilter);
    filter += L'\0';
    filter += L"*.png";
    filter += L'\0';

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Handle();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"png";
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetSaveFileNameW(&dialog)) {
        const std::wstring path = name.c_str();
        const std::string png =
            EncodePng(presses_.Picture(ButtonFace()), presses_.Recipe(form1::kProgramName));
        const std::wstring error =
            png.empty() ? L"The system's PNG encoder failed." : WriteFileWhole(path, png);
        if (!error.empty()) {
            const std::wstring text = L"The picture could not be saved to " + path + L":\n" + error;
            MessageBoxW(Handle(), text.c_str(),
                        Widen(std::string(carpet::picture::kSaveFailedTitle).c_str()).c_str(),
                        MB_OK | MB_ICONERROR);
        }
    }
    SetFocus(Button1.Handle());  // Space and Enter still press the button
}
