#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "forms/accessible.hpp"
#include "forms/handles.hpp"
#include "forms/object.hpp"

namespace forms {

class TButton;
class TControl;
class TPaintBox;

// How a form's frame looks: a main window's, or a dialog's that keeps its size.
enum class TBorderStyle { bsSizeable, bsDialog };
// What a modal form ends with.
inline constexpr int mrOk = IDOK;
inline constexpr int mrCancel = IDCANCEL;

// Where a WM_COMMAND comes from: a control's notification, or a menu's command.
enum class CommandSource { kControl, kMenu };

// The notification codes a form acts on: a menu's command carries 0, a push button's
// click BN_CLICKED, which is 0 as well; the lParam (the control's window) tells them
// apart. Accelerator tables (code 1) are not used: shortcuts go through IsShortCut.
inline constexpr UINT kMenuNotification = 0;
inline constexpr UINT kClickNotification = BN_CLICKED;

using TDropFilesEvent =
    std::function<void(TObject* Sender, const std::vector<std::wstring>& Files)>;
using TErrorEvent = std::function<void(TObject* Sender, const std::string& Reason)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The DPI at which a form's placements are its pixels; at any other, they are scaled.
inline constexpr int kDefaultDpi = 96;
// The DPI of the system, which a window has until its monitor says otherwise.
int SystemDpi();

// How wide a caption is on a form's labels and buttons, in pixels at 96 DPI (rounded up):
// in the font they are drawn with, an access key's "&" taking no room. Dialogs size their
// controls by it, so that every language's texts fit.
int CaptionWidth(const std::wstring& caption);

// A top-level window whose window procedure forwards to the object kept in the
// window's user data, and which creates, lays out and paints its controls.
class TForm : public TObject {
  public:
    // class_name names the window class, one for each kind of form; left and top place
    // the window on the screen, and the size is the client area's.
    TForm(std::wstring class_name, std::wstring caption, int left, int top, int client_width,
          int client_height);
    ~TForm() override;

    HWND Handle() const { return handle_; }
    // The DPI the window is shown at: the system's until it is made, then its monitor's.
    int Dpi() const { return dpi_; }
    // A length placed at 96 DPI, in pixels at the window's DPI.
    int Scale(int value) const { return MulDiv(value, dpi_, kDefaultDpi); }
    // The form whose window this is; nullptr for any other window.
    static TForm* FromHandle(HWND window);
    // Creates the window and its controls; false, with the reason, when the system
    // refuses.
    bool CreateHandle(std::string* err);
    // Creates the window if need be, shows and paints it; false, with the reason, when
    // it cannot be created or painted.
    bool Show(std::string* err, int show_command = SW_SHOWNORMAL);
    // Shows the form over owner, which takes no input meanwhile, and handles events until
    // ModalResult is set (a button's, Escape's, the frame's close box: mrCancel); the
    // window goes then. False, with the reason, when it cannot be shown.
    bool ShowModal(HWND owner, int* result, std::string* err);
    int ModalResult = 0;
    // Moves the window to the middle of its owner's.
    void CentreOnOwner() const;
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    // The window this one stays above; none for a main window.
    HWND Owner = nullptr;
    // The button that Escape clicks.
    TButton* CancelButton = nullptr;
    // Asked before the window closes, from its close box or the system; CanClose false
    // keeps it open.
    TCloseQueryEvent OnCloseQuery;

    // A key message for this form: runs the menu item whose shortcut it is, or opens
    // the context menu for the menu key and Shift+F10. True when it was used up.
    bool IsShortCut(const MSG& message);

    // Runs what the command table holds for a command from this source; false when it
    // holds nothing.
    bool RunCommand(CommandSource source, int id);

    // Files dropped onto the form from Explorer; with it set, the form accepts drops.
    TDropFilesEvent OnDropFiles;
    // What the form failed to do for the user where no caller waits to be told (files
    // dropped on it, its context menu), with the reason; to be shown to the user.
    TErrorEvent OnError;
    // The client area's name and description for screen readers; the system's own
    // while the name is empty.
    TAccessibleText Accessible;
    // Tells accessibility clients that the description changed.
    void AccessibleDescriptionChanged() const;

    // Controls join the form here when they are constructed, each after the last.
    void InsertControl(TControl& control) { controls_.push_back(&control); }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool RegisterWindowClass(std::string* err) const;
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

    // Every command's handler, keyed by where it comes from and its id: the one table
    // that WM_COMMAND, the context menu and the tests go through.
    void RegisterCommand(CommandSource source, int id, std::function<void()> run);

    bool OnCreate();
    // The controls' font made for the window's DPI, and the controls moved to it.
    void UpdateFont();
    // The window's outer size for its client area at its DPI; false when not measured.
    bool FrameSize(DWORD style, DWORD ex_style, SIZE* size) const;
    // The window moved to another DPI, into the rectangle the system suggests.
    void OnDpiChanged(int dpi, const RECT& suggested);
    void OnCommand(int id, HWND control, UINT code);
    void OnContextMenu(LPARAM position);
    // The menu key and Shift+F10: true when the key message is theirs and used up.
    bool IsContextMenuKey(const MSG& message, bool down);
    void OnDropFilesMessage(HDROP drop);
    LRESULT OnGetObject(WPARAM wparam, LPARAM lparam);
    void ReportError(const std::string& reason);
    // The controls of one kind, in their order.
    template <class Kind>
    std::vector<Kind*> ControlsOf() const;
    // The paint box with a menu under a point of the client area; with keyboard set, the
    // first with a menu.
    TPaintBox* PopupOwner(POINT client, bool keyboard) const;
    void OnPaint();
    // Paints the client area into the DC of one that asks the window to print itself.
    void OnPrintClient(HDC dc);
    void PaintContent(HDC dc, const RECT& dirty);
    LRESULT OnGetDefId() const;
    void OnNextDlgCtl(WPARAM which, bool handle);
    void OnSetFocus();
    void OnDestroy();
    void OnClose();

    std::wstring class_name_;
    std::wstring caption_;
    RECT client_bounds_;
    HWND handle_ = nullptr;
    // The controls' font: the system's message font, or the stock GUI font (not owned)
    // where it cannot be had.
    UniqueFont message_font_;
    HFONT font_ = nullptr;
    int font_dpi_ = 0;
    int dpi_ = kDefaultDpi;
    // The key (VK_APPS or VK_F10) whose release opens the context menu; 0 for none.
    UINT context_menu_key_ = 0;
    // Why a control could not be created while the window was, for CreateHandle to say.
    std::string create_error_;
    // In the order they were constructed, which is the order their windows are made in,
    // the tab order.
    std::vector<TControl*> controls_;
    bool modal_ = false;
    std::map<std::pair<CommandSource, int>, std::function<void()>> commands_;
};

}  // namespace forms
