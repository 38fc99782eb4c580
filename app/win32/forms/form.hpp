#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "forms/object.hpp"

namespace forms {

class TButton;
class TPaintBox;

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
    // The form whose window this is; nullptr for any other window.
    static TForm* FromHandle(HWND window);
    void CreateHandle();
    void Show(int show_command = SW_SHOWNORMAL);

    // A key message for this form: runs the menu item whose shortcut it is, or opens
    // the context menu for the menu key and Shift+F10. True when it was used up.
    bool IsShortCut(const MSG& message);

    // Controls register themselves here when they are constructed.
    void InsertControl(TButton& button) { buttons_.push_back(&button); }
    void InsertControl(TPaintBox& paint_box) { paint_boxes_.push_back(&paint_box); }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void RegisterWindowClass() const;
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

    void OnCreate();
    void OnCommand(int id, UINT code);
    void OnContextMenu(LPARAM position);
    // The paint box with a menu under a point of the client area; with keyboard set, the
    // first with a menu.
    TPaintBox* PopupOwner(POINT client, bool keyboard) const;
    void OnPaint();
    void PaintContent(HDC dc, const RECT& dirty);
    LRESULT OnGetDefId() const;
    void OnSetFocus();
    void OnDestroy();

    std::wstring class_name_;
    std::wstring caption_;
    RECT client_bounds_;
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<TButton*> buttons_;
    std::vector<TPaintBox*> paint_boxes_;
};

}  // namespace forms
