#include "forms/form.hpp"

#include <utility>
#include <vector>

#include "forms/application.hpp"
#include "forms/controls.hpp"

namespace forms {

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;
constexpr int kFirstControlId = 100;

HFONT CreateMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The first item that find picks from the paint boxes' menus, in their order.
template <class Find>
TMenuItem* FindMenuItem(const std::vector<TPaintBox*>& boxes, Find find) {
    for (const TPaintBox* box : boxes) {
        if (box->PopupMenu != nullptr) {
            if (TMenuItem* item = find(*box->PopupMenu)) {
                return item;
            }
        }
    }
    return nullptr;
}

}  // namespace

TForm::TForm(std::wstring class_name, std::wstring caption, int left, int top, int client_width,
             int client_height)
    : class_name_(std::move(class_name)),
      caption_(std::move(caption)),
      client_bounds_{left, top, left + client_width, top + client_height} {}

TForm::~TForm() {
    if (handle_ != nullptr) {
        // The controls are gone already: no message may reach this object any more.
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

void TForm::RegisterWindowClass() const {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, class_name_.c_str(), &existing)) {
        return;  // another form of the same kind registered it
    }
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = Application.Icon();
    window_class.hIconSm = Application.Icon();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name_.c_str();
    RegisterClassExW(&window_class);
}

void TForm::CreateHandle() {
    if (handle_ != nullptr) {
        return;
    }
    RegisterWindowClass();
    font_ = CreateMessageFont();
    // The frame around the client area that the window asks for.
    RECT frame{0, 0, client_bounds_.right - client_bounds_.left,
               client_bounds_.bottom - client_bounds_.top};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    CreateWindowExW(kFormExStyle, class_name_.c_str(), caption_.c_str(), kFormStyle,
                    client_bounds_.left, client_bounds_.top, frame.right - frame.left,
                    frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

void TForm::Show(int show_command) {
    CreateHandle();
    ShowWindow(handle_, show_command);
    UpdateWindow(handle_);
}

TForm* TForm::FromHandle(HWND window) {
    // Only a window of ours keeps a form in its user data.
    if (window == nullptr ||
        GetClassLongPtrW(window, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(WindowProc)) {
        return nullptr;
    }
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    TForm* form = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        form = static_cast<TForm*>(create->lpCreateParams);
        form->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    } else {
        form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (form == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->handle_ = nullptr;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return form->HandleMessage(message, wparam, lparam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wparam), HIWORD(wparam));
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(lparam);
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_SETFOCUS:
            OnSetFocus();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case DM_GETDEFID:
            return OnGetDefId();
        default:
            return DefWindowProcW(handle_, message, wparam, lparam);
    }
}

void TForm::OnCreate() {
    int id = kFirstControlId;
    for (TButton* button : buttons_) {
        button->CreateHandle(handle_, id++, font_);
    }
    // The application's icon on the window itself, where every process can ask for it.
    if (const HICON icon = Application.Icon(); icon != nullptr) {
        SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

void TForm::OnCommand(int id, UINT code) {
    // A menu's or an accelerator's command: its item, wherever its menu is.
    if (code == 0 || code == 1) {
        if (TMenuItem* item = FindMenuItem(
                paint_boxes_, [id](const TPopupMenu& menu) { return menu.FindCommand(id); })) {
            item->Click();
            return;
        }
    }
    if (code != BN_CLICKED) {
        return;
    }
    for (TButton* button : buttons_) {
        if (button->Id() == id) {
            button->Click();
        }
    }
}

TPaintBox* TForm::PopupOwner(POINT client, bool keyboard) const {
    for (TPaintBox* box : paint_boxes_) {
        if (box->PopupMenu != nullptr && (keyboard || PtInRect(&box->BoundsRect(), client))) {
            return box;
        }
    }
    return nullptr;
}

void TForm::OnContextMenu(LPARAM position) {
    // (-1, -1) comes from the keyboard: the menu opens at the box's corner.
    const bool keyboard = position == -1;
    POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    if (!keyboard) {
        ScreenToClient(handle_, &at);
    }
    TPaintBox* box = PopupOwner(at, keyboard);
    if (box == nullptr) {
        return;
    }
    if (keyboard) {
        at = {box->BoundsRect().left, box->BoundsRect().top};
    }
    ClientToScreen(handle_, &at);
    const HWND focus = GetFocus();
    box->PopupMenu->Popup(handle_, at);
    // The focus goes back where it was, so the keyboard works on as before.
    if (focus != nullptr && IsWindow(focus)) {
        SetFocus(focus);
    }
}

bool TForm::IsShortCut(const MSG& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!down && !up) {
        return false;
    }
    const TShortCut shortcut = ShortCutOf(message.wParam);
    // The menu key and Shift+F10, both ways, so that the system does not open it again.
    if ((shortcut & 0xFFFF) == VK_APPS || shortcut == (scShift | VK_F10)) {
        const bool has_menu = PopupOwner({}, true) != nullptr;
        if (down && has_menu) {
            OnContextMenu(-1);
        }
        return has_menu;
    }
    if (!down) {
        return false;
    }
    TMenuItem* item = FindMenuItem(
        paint_boxes_, [shortcut](const TPopupMenu& menu) { return menu.FindShortCut(shortcut); });
    if (item == nullptr) {
        return false;
    }
    item->Click();  // nothing when it is disabled
    return true;
}

void TForm::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(handle_, &paint);
    PaintContent(dc, paint.rcPaint);
    EndPaint(handle_, &paint);
}

void TForm::PaintContent(HDC dc, const RECT& dirty) {
    for (TPaintBox* box : paint_boxes_) {
        RECT overlap;
        if (IntersectRect(&overlap, &dirty, &box->BoundsRect())) {
            box->Paint(dc);
        }
    }
}

LRESULT TForm::OnGetDefId() const {
    // Enter presses the focused button, or else the first, as in a dialog.
    const HWND focus = GetFocus();
    for (const TButton* button : buttons_) {
        if (button->Handle() == focus) {
            return MAKELRESULT(button->Id(), DC_HASDEFID);
        }
    }
    return buttons_.empty() ? 0 : MAKELRESULT(buttons_.front()->Id(), DC_HASDEFID);
}

void TForm::OnSetFocus() {
    // The focus belongs to the first control that takes it, as in a dialog.
    if (!buttons_.empty()) {
        SetFocus(buttons_.front()->Handle());
    }
}

void TForm::OnDestroy() {
    if (Application.MainForm() == this) {
        PostQuitMessage(0);
    }
}

}  // namespace forms
