#include "forms/form.hpp"

#include <shellapi.h>
#include <windowsx.h>

#include <utility>
#include <vector>

#include "carpet/texts.hpp"
#include "forms/application.hpp"
#include "forms/controls.hpp"
#include "forms/system_library.hpp"

namespace forms {

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;
// Clear of IDOK and IDCANCEL, which dialog keys send.
constexpr int kFirstControlId = 100;

// Sent when a window moves to a monitor of another DPI (Windows 8.1 and later).
constexpr UINT kDpiChangedMessage = 0x02E0;

// Functions of Windows 10 (1607) that older systems lack: looked up, never imported.
using GetDpiForWindowFunction = UINT WINAPI(HWND);
using AdjustWindowRectExForDpiFunction = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL WINAPI(UINT, UINT, void*, UINT, UINT);
SystemFunction<GetDpiForWindowFunction> get_dpi_for_window{L"user32.dll", "GetDpiForWindow"};
SystemFunction<AdjustWindowRectExForDpiFunction> adjust_for_dpi{L"user32.dll",
                                                                "AdjustWindowRectExForDpi"};
SystemFunction<SystemParametersInfoForDpiFunction> parameters_for_dpi{L"user32.dll",
                                                                      "SystemParametersInfoForDpi"};

int WindowDpi(HWND window) {
    GetDpiForWindowFunction* get = nullptr;
    std::string unused;
    const UINT dpi = get_dpi_for_window.Load(&get, &unused) ? get(window) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : SystemDpi();
}

// The font the system's own dialogs and message boxes use, at a DPI; none where it cannot
// be made.
UniqueFont MessageFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const int system_dpi = SystemDpi();
    SystemParametersInfoForDpiFunction* for_dpi = nullptr;
    std::string unused;
    if (dpi != system_dpi && parameters_for_dpi.Load(&for_dpi, &unused)) {
        if (!for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                     static_cast<UINT>(dpi))) {
            return UniqueFont();
        }
    } else {
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            return UniqueFont();
        }
        // The system's metrics are at its own DPI.
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, system_dpi);
    }
    return UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
}

}  // namespace

int SystemDpi() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return kDefaultDpi;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDefaultDpi;
}

int CaptionWidth(const std::wstring& caption) {
    const int dpi = SystemDpi();
    const UniqueFont own = MessageFont(dpi);
    const HFONT font = own ? own.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ before = SelectObject(screen, font);
    // As a label or button draws it: "&" marks the next letter and takes no room.
    RECT bounds{0, 0, 0, 0};
    DrawTextW(screen, caption.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(screen, before);
    ReleaseDC(nullptr, screen);
    // Back at 96 DPI, rounded up, so that the room scaled again holds the text.
    return ((bounds.right - bounds.left) * kDefaultDpi + dpi - 1) / dpi;
}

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
}

bool TForm::RegisterWindowClass(std::string* err) const {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, class_name_.c_str(), &existing)) {
        return true;  // another form of the same kind registered it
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
    SetLastError(ERROR_SUCCESS);
    if (RegisterClassExW(&window_class) == 0) {
        const DWORD error = GetLastError();
        *err = carpet::texts::Format(
            carpet::texts::Text::kWindowClassNotRegistered,
            {{"reason", error != ERROR_SUCCESS ? SystemErrorText(error)
                                               : std::string(carpet::texts::Get(
                                                     carpet::texts::Text::kSystemRefused))}});
        return false;
    }
    return true;
}

bool TForm::CreateHandle(std::string* err) {
    if (handle_ != nullptr) {
        return true;
    }
    if (!RegisterWindowClass(err)) {
        return false;
    }
    // The window's own DPI is known once it is made (WM_CREATE): until then the system's.
    const int expected_dpi = SystemDpi();
    dpi_ = expected_dpi;
    UpdateFont();
    // Dropped files arrive as WM_DROPFILES once the window says it takes them, which
    // is all that DragAcceptFiles does; shell32 loads at the first drop.
    const bool dialog = BorderStyle == TBorderStyle::bsDialog;
    const DWORD style = dialog ? kDialogStyle : kFormStyle;
    const DWORD ex_style =
        (dialog ? kDialogExStyle : kFormExStyle) | (OnDropFiles ? WS_EX_ACCEPTFILES : 0);
    SIZE frame{};
    if (!FrameSize(style, ex_style, &frame)) {
        *err = carpet::texts::Format(carpet::texts::Text::kFrameNotMeasured,
                                     {{"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    const int left =
        client_bounds_.left == CW_USEDEFAULT ? CW_USEDEFAULT : Scale(client_bounds_.left);
    const int top = client_bounds_.top == CW_USEDEFAULT ? CW_USEDEFAULT : Scale(client_bounds_.top);
    create_error_.clear();
    SetLastError(ERROR_SUCCESS);
    const HWND created =
        CreateWindowExW(ex_style, class_name_.c_str(), caption_.c_str(), style, left, top, frame.cx,
                        frame.cy, Owner, nullptr, GetModuleHandleW(nullptr), this);
    if (created == nullptr) {
        const DWORD error = GetLastError();
        *err = carpet::texts::Format(
            carpet::texts::Text::kWindowNotCreated,
            {{"reason", !create_error_.empty()   ? create_error_
                        : error != ERROR_SUCCESS ? SystemErrorText(error)
                                                 : std::string(carpet::texts::Get(
                                                       carpet::texts::Text::kSystemRefused))}});
        return false;
    }
    // Made on a monitor of another DPI than the system's: sized again for it.
    if (dpi_ != expected_dpi && FrameSize(style, ex_style, &frame)) {
        SetWindowPos(created, nullptr, 0, 0, frame.cx, frame.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

bool TForm::FrameSize(DWORD style, DWORD ex_style, SIZE* size) const {
    RECT frame{0, 0, Scale(client_bounds_.right - client_bounds_.left),
               Scale(client_bounds_.bottom - client_bounds_.top)};
    AdjustWindowRectExForDpiFunction* adjust = nullptr;
    std::string unused;
    // At the system's DPI as before; at another, with that DPI's frame where it can be had.
    const bool measured = dpi_ != SystemDpi() && adjust_for_dpi.Load(&adjust, &unused)
                              ? adjust(&frame, style, FALSE, ex_style, static_cast<UINT>(dpi_))
                              : AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    if (!measured) {
        return false;
    }
    *size = {frame.right - frame.left, frame.bottom - frame.top};
    return true;
}

void TForm::UpdateFont() {
    if (font_ != nullptr && font_dpi_ == dpi_) {
        return;
    }
    UniqueFont made = MessageFont(dpi_);
    const HFONT font = made ? made.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The controls take the new font before the old one goes.
    for (const TWinControl* control : ControlsOf<TWinControl>()) {
        control->Rescale(font);
    }
    message_font_ = std::move(made);
    font_ = font;
    font_dpi_ = dpi_;
}

void TForm::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    font_dpi_ = 0;  // made again even where the DPI comes back to the font's
    UpdateFont();
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(handle_, nullptr, TRUE);
}

bool TForm::Show(std::string* err, int show_command) {
    if (!CreateHandle(err)) {
        return false;
    }
    ShowWindow(handle_, show_command);  // says whether it was visible before, nothing more
    if (!UpdateWindow(handle_)) {
        *err = carpet::texts::Format(carpet::texts::Text::kWindowNotPainted,
                                     {{"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    return true;
}

bool TForm::ShowModal(HWND owner, int* result, std::string* err) {
    Owner = owner;
    ModalResult = 0;
    if (!CreateHandle(err)) {
        return false;
    }
    CentreOnOwner();
    modal_ = true;
    if (owner != nullptr) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(handle_, SW_SHOWNORMAL);
    bool quit = false;
    while (ModalResult == 0 && handle_ != nullptr && !quit) {
        quit = !Application.HandleMessage();
    }
    modal_ = false;
    // The owner takes input again before this one goes, so that it gets the activation.
    if (owner != nullptr) {
        EnableWindow(owner, TRUE);
    }
    if (handle_ != nullptr) {
        DestroyWindow(handle_);  // the controls keep what they showed
    }
    *result = ModalResult != 0 ? ModalResult : mrCancel;
    return true;
}

void TForm::CentreOnOwner() const {
    if (RECT over, own; Owner != nullptr && handle_ != nullptr && GetWindowRect(Owner, &over) &&
                        GetWindowRect(handle_, &own)) {
        const int width = own.right - own.left;
        const int height = own.bottom - own.top;
        SetWindowPos(handle_, nullptr, (over.left + over.right - width) / 2,
                     (over.top + over.bottom - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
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
            return OnCreate() ? 0 : -1;
        case kDpiChangedMessage:
            OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wparam), reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_GETOBJECT:
            if (const LRESULT object = OnGetObject(wparam, lparam); object != 0) {
                return object;
            }
            return DefWindowProcW(handle_, message, wparam, lparam);
        case WM_DROPFILES:
            OnDropFilesMessage(reinterpret_cast<HDROP>(wparam));
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(lparam);
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT:
            OnPrintClient(reinterpret_cast<HDC>(wparam));
            return 0;
        case WM_SETFOCUS:
            OnSetFocus();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case DM_GETDEFID:
            return OnGetDefId();
        case WM_NEXTDLGCTL:
            OnNextDlgCtl(wparam, lparam != 0);
            return 0;
        default:
            return DefWindowProcW(handle_, message, wparam, lparam);
    }
}

template <class Kind>
std::vector<Kind*> TForm::ControlsOf() const {
    std::vector<Kind*> found;
    for (TControl* control : controls_) {
        if (auto* kind = dynamic_cast<Kind*>(control); kind != nullptr) {
            found.push_back(kind);
        }
    }
    return found;
}

bool TForm::OnCreate() {
    dpi_ = WindowDpi(handle_);
    UpdateFont();
    commands_.clear();
    int id = kFirstControlId;
    for (TWinControl* control : ControlsOf<TWinControl>()) {
        if (!control->CreateHandle(handle_, id++, font_, &create_error_)) {
            return false;
        }
    }
    for (TButton* button : ControlsOf<TButton>()) {
        RegisterCommand(CommandSource::kControl, button->Id(), [button] { button->Click(); });
    }
    for (const TPaintBox* box : ControlsOf<TPaintBox>()) {
        if (box->PopupMenu == nullptr) {
            continue;
        }
        for (TMenuItem* item : box->PopupMenu->Items()) {
            if (!item->IsLine()) {
                RegisterCommand(CommandSource::kMenu, item->Command, [item] { item->Click(); });
            }
        }
    }
    // The application's icon on the window itself, where every process can ask for it.
    if (const HICON icon = Application.Icon(); icon != nullptr) {
        SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    return true;
}

void TForm::RegisterCommand(CommandSource source, int id, std::function<void()> run) {
    commands_[{source, id}] = std::move(run);
}

bool TForm::RunCommand(CommandSource source, int id) {
    const auto found = commands_.find({source, id});
    if (found == commands_.end()) {
        return false;
    }
    found->second();
    return true;
}

void TForm::OnCommand(int id, HWND control, UINT code) {
    if (control != nullptr) {
        if (code == kClickNotification) {
            RunCommand(CommandSource::kControl, id);
        }
    } else if (id == IDCANCEL && CancelButton != nullptr) {
        CancelButton->Click();  // Escape, as a dialog sends it
    } else if (code == kMenuNotification) {
        RunCommand(CommandSource::kMenu, id);
    }
}

LRESULT TForm::OnGetObject(WPARAM wparam, LPARAM lparam) {
    if (static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT) || Accessible.Name.empty()) {
        return 0;
    }
    // Without our object the system's own answers (0): a screen reader still finds the
    // area, unnamed, and a box about it would interrupt what it is reading.
    LRESULT object = 0;
    std::string err;
    if (!Application.UseCom(&err) ||
        !AccessibleClientObject(handle_, wparam, Accessible, &object, &err)) {
        return 0;
    }
    return object;
}

void TForm::ReportError(const std::string& reason) {
    if (OnError) {
        OnError(this, reason);
    }
}

void TForm::AccessibleDescriptionChanged() const {
    if (handle_ != nullptr) {
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, handle_, OBJID_CLIENT, CHILDID_SELF);
    }
}

void TForm::OnDropFilesMessage(HDROP drop) {
    using QueryFile = decltype(::DragQueryFileW);
    using Finish = decltype(::DragFinish);
    static SystemFunction<QueryFile> query_file{L"shell32.dll", "DragQueryFileW"};
    static SystemFunction<Finish> finish{L"shell32.dll", "DragFinish"};
    QueryFile* query = nullptr;
    Finish* done = nullptr;
    std::string err;
    if (!query_file.Load(&query, &err) || !finish.Load(&done, &err)) {
        GlobalFree(drop);  // all that DragFinish would do
        ReportError(carpet::texts::Format(carpet::texts::Text::kDropUnread, {{"reason", err}}));
        return;
    }
    std::vector<std::wstring> files;
    const UINT count = query(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(query(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(query(drop, i, name.data(), static_cast<UINT>(name.size())));
        if (name.empty()) {
            done(drop);
            ReportError(std::string(carpet::texts::Get(carpet::texts::Text::kDropNameUnread)));
            return;
        }
        files.push_back(std::move(name));
    }
    done(drop);
    if (OnDropFiles && !files.empty()) {
        OnDropFiles(this, files);
    }
}

TPaintBox* TForm::PopupOwner(POINT client, bool keyboard) const {
    for (TPaintBox* box : ControlsOf<TPaintBox>()) {
        const RECT bounds = box->ScaledBounds();
        if (box->PopupMenu != nullptr && (keyboard || PtInRect(&bounds, client))) {
            return box;
        }
    }
    return nullptr;
}

void TForm::OnContextMenu(LPARAM position) {
    // (-1, -1) comes from the keyboard: the menu opens at the box's corner. Read as two
    // signed words, as a 64-bit LPARAM holds them too.
    POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    const bool keyboard = at.x == -1 && at.y == -1;
    if (!keyboard) {
        ScreenToClient(handle_, &at);
    }
    TPaintBox* box = PopupOwner(at, keyboard);
    if (box == nullptr) {
        return;
    }
    if (keyboard) {
        at = {box->ScaledBounds().left, box->ScaledBounds().top};
    }
    ClientToScreen(handle_, &at);
    const HWND focus = GetFocus();
    int chosen = 0;
    std::string err;
    const bool shown = box->PopupMenu->Popup(handle_, at, &chosen, &err);
    // The focus goes back where it was, so the keyboard works on as before.
    if (focus != nullptr && IsWindow(focus)) {
        SetFocus(focus);
    }
    if (!shown) {
        ReportError(err);
    } else if (chosen != 0) {
        RunCommand(CommandSource::kMenu, chosen);
    }
}

bool TForm::IsShortCut(const MSG& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!down && !up) {
        return false;
    }
    if (IsContextMenuKey(message, down)) {
        return true;
    }
    if (!down) {
        return false;
    }
    const TShortCut shortcut = ShortCutOf(message.wParam);
    for (const TPaintBox* box : ControlsOf<TPaintBox>()) {
        if (box->PopupMenu == nullptr) {
            continue;
        }
        if (TMenuItem* item = box->PopupMenu->FindShortCut(shortcut)) {
            box->PopupMenu->Update();
            item->Click();  // nothing when it is disabled
            return true;
        }
    }
    return false;
}

bool TForm::IsContextMenuKey(const MSG& message, bool down) {
    const auto key = static_cast<UINT>(message.wParam & 0xFFFF);
    if (down) {
        const bool shift_f10 = key == VK_F10 && GetKeyState(VK_SHIFT) < 0;
        if (key != VK_APPS && !shift_f10) {
            if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
                context_menu_key_ = 0;  // another key came between: no menu at the release
            }
            return false;
        }
        if (PopupOwner({}, true) == nullptr) {
            return false;
        }
        // Opened as the key goes up, as the system opens it: opened now, the release
        // would land in the menu's own loop and close it. Repeats wait for the release.
        context_menu_key_ = key;
        return true;
    }
    if (context_menu_key_ == 0 || key != context_menu_key_) {
        // The menu key's release alone would have the system ask for the menu again.
        return key == VK_APPS && PopupOwner({}, true) != nullptr;
    }
    context_menu_key_ = 0;  // Shift may go up first: the key that went down decides
    OnContextMenu(MAKELPARAM(-1, -1));
    return true;
}

void TForm::OnPaint() {
    PAINTSTRUCT paint;
    // No DC when the system has none to give: nothing is painted this time.
    if (const HDC dc = BeginPaint(handle_, &paint); dc != nullptr) {
        PaintContent(dc, paint.rcPaint);
    }
    EndPaint(handle_, &paint);
}

void TForm::OnPrintClient(HDC dc) {
    // The background is the sender's: WM_PRINT erases it before it asks for this.
    RECT client;
    GetClientRect(handle_, &client);
    PaintContent(dc, client);
}

void TForm::PaintContent(HDC dc, const RECT& dirty) {
    for (TPaintBox* box : ControlsOf<TPaintBox>()) {
        RECT overlap;
        const RECT bounds = box->ScaledBounds();
        if (IntersectRect(&overlap, &dirty, &bounds)) {
            box->Paint(dc);
        }
    }
}

LRESULT TForm::OnGetDefId() const {
    // Enter presses the focused button, or else the default one, or the first, as in a
    // dialog.
    const std::vector<TButton*> buttons = ControlsOf<TButton>();
    const HWND focus = GetFocus();
    for (const TButton* button : buttons) {
        if (button->Handle() == focus) {
            return MAKELRESULT(button->Id(), DC_HASDEFID);
        }
    }
    for (const TButton* button : buttons) {
        if (button->Default) {
            return MAKELRESULT(button->Id(), DC_HASDEFID);
        }
    }
    return buttons.empty() ? 0 : MAKELRESULT(buttons.front()->Id(), DC_HASDEFID);
}

void TForm::OnNextDlgCtl(WPARAM which, bool handle) {
    // What the system's dialog keys ask for, Tab and the access keys: the next or previous
    // control in the tab order, or this one; an edit's text is then selected whole.
    const HWND next = handle ? reinterpret_cast<HWND>(which)
                             : GetNextDlgTabItem(handle_, GetFocus(), which != 0 ? TRUE : FALSE);
    if (next == nullptr) {
        return;
    }
    SetFocus(next);
    if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
        SendMessageW(next, EM_SETSEL, 0, -1);
    }
}

void TForm::OnSetFocus() {
    // The focus belongs to the first control that takes it, as in a dialog; an edit's text
    // is selected then.
    for (const TWinControl* control : ControlsOf<TWinControl>()) {
        const HWND window = control->Handle();
        const LONG style = window != nullptr ? GetWindowLongW(window, GWL_STYLE) : 0;
        if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) {
            OnNextDlgCtl(reinterpret_cast<WPARAM>(window), true);
            return;
        }
    }
}

void TForm::OnClose() {
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    bool can_close = true;
    if (OnCloseQuery) {
        OnCloseQuery(this, can_close);
    }
    if (can_close) {
        DestroyWindow(handle_);
    }
}

void TForm::OnDestroy() {
    // The controls' windows go after this one's: what they show is kept for after.
    for (TWinControl* control : ControlsOf<TWinControl>()) {
        control->DestroyHandle();
    }
    if (Application.MainForm() == this) {
        PostQuitMessage(0);
    }
}

}  // namespace forms
