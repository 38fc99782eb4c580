#include "forms/controls.hpp"

#include <utility>

#include "forms/form.hpp"
#include "forms/system_library.hpp"

namespace forms {

TButton::TButton(TForm& parent, int left, int top, int width, int height, std::wstring caption)
    : TControl(parent, left, top, width, height), caption_(std::move(caption)) {
    parent.InsertControl(*this);
}

bool TButton::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    id_ = id;
    const RECT& r = BoundsRect();
    handle_ = CreateWindowExW(
        0, L"BUTTON", caption_.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r.left,
        r.top, r.right - r.left, r.bottom - r.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        *err = "its button could not be created: " + SystemErrorText(GetLastError());
        return false;
    }
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

TPaintBox::TPaintBox(TForm& parent, int left, int top, int width, int height)
    : TControl(parent, left, top, width, height) {
    parent.InsertControl(*this);
}

TControlCanvas TPaintBox::Canvas() const {
    return TControlCanvas(Parent().Handle(), BoundsRect());
}

void TPaintBox::Paint(HDC dc) {
    if (!OnPaint) {
        return;
    }
    const ScopedControlOrigin origin(dc, BoundsRect());
    TCanvas canvas(dc);
    OnPaint(this, canvas);
}

}  // namespace forms
