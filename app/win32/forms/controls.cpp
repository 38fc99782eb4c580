/*
 * Places controls on a form and connects those that have a system window to their C++ objects. A
 * control joins its form's list on construction; its window is made later, at bounds scaled to the
 * form's DPI. A button then puts its own procedure before the system's, finding its object through
 * the window's user data, and undoes this when either the window or the object goes. A paint box
 * has no window and draws through the form's device context, moved and clipped to its place.
 */
#include "forms/controls.hpp"

#include <utility>

#include "carpet/texts.hpp"
#include "forms/application.hpp"
#include "forms/form.hpp"
#include "forms/system_library.hpp"

namespace forms {

TControl::TControl(TForm& parent, int left, int top, int width, int height)
    : parent_(parent), bounds_{left, top, left + width, top + height} {
    // Only the base part exists at this point, so a virtual call on the control from here would
    // not reach the derived class.
    parent.InsertControl(*this);
}

RECT TControl::ScaledBounds() const {
    // Edges are scaled, not widths: a control that ends at 85 and a neighbour that starts at 85
    // still meet after rounding, as both use Scale(85).
    return {parent_.Scale(bounds_.left), parent_.Scale(bounds_.top), parent_.Scale(bounds_.right),
            parent_.Scale(bounds_.bottom)};
}

bool TWinControl::CreateChild(HWND parent, int id, HFONT font, const wchar_t* window_class,
                              DWORD style, DWORD ex_style, const std::wstring& text,
                              std::string* err) {
    const RECT r = ScaledBounds();
    id_ = id;
    handle_ = CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                              r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        *err = carpet::texts::Format(carpet::texts::Text::kControlNotCreated,
                                     {{"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    // A new system control does not use the form's font until told to. It does not take ownership,
    // so the font has to outlive its use by the window.
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
}

bool TWinControl::TakeMessages(WNDPROC procedure, WNDPROC* system, std::string* err) {
    // Has to come before the procedure is replaced: TButton::WindowProc uses this pointer without
    // a check from its first message on.
    SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Cleared so that an error read below comes from this call and not from an earlier one.
    SetLastError(ERROR_SUCCESS);
    *system = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    if (*system == nullptr) {
        *err = carpet::texts::Format(carpet::texts::Text::kButtonNotDescribed,
                                     {{"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    return true;
}

void TWinControl::DestroyHandle() {
    if (handle_ != nullptr) {
        // While handle_ is still set, so that an override can read the window. The window itself
        // is not destroyed here; a child window goes with its parent.
        KeepState();
        handle_ = nullptr;
    }
}

void TWinControl::Rescale(HFONT font) const {
    if (handle_ == nullptr) {
        return;
    }
    const RECT r = ScaledBounds();
    // The z-order is left alone because dialog keys follow it: changing it would change the tab
    // order.
    SetWindowPos(handle_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TWinControl::SetFocus() const {
    if (handle_ != nullptr) {
        ::SetFocus(handle_);
    }
}

TButton::TButton(TForm& parent, int left, int top, int width, int height, std::wstring caption)
    : TWinControl(parent, left, top, width, height), caption_(std::move(caption)) {}

TButton::~TButton() {
    // The window may outlive this object by a moment, as its form goes: it gets the
    // system's procedure back, and no message reaches this object any more.
    if (Handle() != nullptr && system_proc_ != nullptr) {
        SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_proc_));
        SetWindowLongPtrW(Handle(), GWLP_USERDATA, 0);
    }
}

bool TButton::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    // A failed creation must leave this null, since the destructor takes a set value as the sign
    // that there is a procedure to put back.
    system_proc_ = nullptr;
    if (!CreateChild(parent, id, font, L"BUTTON",
                     WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, caption_, err)) {
        return false;
    }
    return TakeMessages(WindowProc, &system_proc_, err);
}

LRESULT CALLBACK TButton::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* button = reinterpret_cast<TButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Copied first because the WM_NCDESTROY branch clears the member, and the call at the end
    // still needs the procedure.
    const WNDPROC system_proc = button->system_proc_;
    // OBJID_CLIENT is a negative number, so in 64 bits lparam may arrive as 0xFFFFFFFC or
    // sign-extended to 0xFFFFFFFFFFFFFFFC. Comparing the low 32 bits accepts both.
    if (message == WM_GETOBJECT && static_cast<DWORD>(lparam) == static_cast<DWORD>(OBJID_CLIENT) &&
        (button->Accessible.Description || !button->Accessible.Name.empty())) {
        // Without our object the system's answers, as the form's does.
        LRESULT object = 0;
        if (std::string err;
            Application.UseCom(&err) &&
            AccessibleClientObject(window, wparam, button->Accessible, &object, &err)) {
            return object;
        }
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_proc));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The window is about to vanish, and the null keeps the destructor from touching its old
        // handle.
        button->system_proc_ = nullptr;
    }
    return CallWindowProcW(system_proc, window, message, wparam, lparam);
}

void TButton::AccessibleDescriptionChanged() const {
    if (Handle() != nullptr) {
        // The event carries no text; a client that then requests the object gets one made with the
        // current description.
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
    }
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
    // Read after OnClick, so a handler can still change it, and must not destroy the button. A
    // nonzero value replaces whatever result the handler gave the form.
    if (ModalResult != 0) {
        Parent().ModalResult = ModalResult;
    }
}

TControlCanvas TPaintBox::Canvas() const {
    // The canvas cannot be copied; it is built directly in the caller's variable, and the DC is
    // released when that goes.
    return TControlCanvas(Parent().Handle(), ScaledBounds());
}

void TPaintBox::Paint(HDC dc) {
    if (!OnPaint) {
        return;
    }
    // Undone when this method returns, so the DC is back at its earlier origin and clipping for
    // whatever is painted next.
    const ScopedControlOrigin origin(dc, ScaledBounds());
    TCanvas canvas(dc);
    OnPaint(this, canvas);
}

}  // namespace forms
