#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "forms/accessible.hpp"
#include "forms/canvas.hpp"
#include "forms/menus.hpp"
#include "forms/object.hpp"

namespace forms {

class TForm;

// A control's place on its form's client area. Each joins its form's one list of controls
// when it is constructed, after those constructed before it: that order is the tab order.
class TControl : public TObject {
  public:
    // Where the control was placed, in pixels at 96 DPI.
    const RECT& BoundsRect() const { return bounds_; }
    // The same on the screen: scaled to the form's DPI.
    RECT ScaledBounds() const;
    TForm& Parent() const { return parent_; }

  protected:
    TControl(TForm& parent, int left, int top, int width, int height);

  private:
    TForm& parent_;
    RECT bounds_;
};

// A control with a child window of its own, of one of the system's classes, made when its
// form's window is and gone with it; the state it showed is kept for after.
class TWinControl : public TControl {
  public:
    HWND Handle() const { return handle_; }
    // The window's id, which its notifications carry; 0 before it is made.
    int Id() const { return id_; }
    void SetFocus() const;

  protected:
    TWinControl(TForm& parent, int left, int top, int width, int height)
        : TControl(parent, left, top, width, height) {}
    // A child window of this class, style and text at the control's bounds.
    bool CreateChild(HWND parent, int id, HFONT font, const wchar_t* window_class, DWORD style,
                     DWORD ex_style, const std::wstring& text, std::string* err);
    // The window's messages through procedure first, which finds this control in the
    // window's user data and hands on to *system what it does not take itself.
    bool TakeMessages(WNDPROC procedure, WNDPROC* system, std::string* err);

    // Keeps what the window shows, for when it has gone.
    virtual void KeepState() {}

  private:
    friend class TForm;
    virtual bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) = 0;
    void DestroyHandle();
    // Moves the window to the form's DPI, in the font made for it.
    void Rescale(HFONT font) const;
    HWND handle_ = nullptr;
    int id_ = 0;
};

// A push button, which tells its form when it is clicked.
class TButton final : public TWinControl {
  public:
    TButton(TForm& parent, int left, int top, int width, int height, std::wstring caption);
    ~TButton() override;

    void Click();
    // Where set, a click closes a modal form with this result, after OnClick.
    int ModalResult = 0;
    // The one Enter presses wherever the focus is but on another button; drawn so.
    bool Default = false;

    TNotifyEvent OnClick;
    // What screen readers are told about the button: its caption is its name unless a
    // name is set (one that says what the button holds); the system's description while
    // none is set.
    TAccessibleText Accessible;
    // Tells accessibility clients that the description changed; one that reads the
    // focused button speaks it.
    void AccessibleDescriptionChanged() const;

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    // The system's button procedure, but for WM_GETOBJECT while Accessible is set.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::wstring caption_;
    WNDPROC system_proc_ = nullptr;
};

using TPaintEvent = std::function<void(TObject* Sender, TCanvas& Canvas)>;

// A drawing area without a window of its own: it draws on its form's client area,
// through a canvas whose origin is its corner and whose output it clips to itself.
class TPaintBox final : public TControl {
  public:
    TPaintBox(TForm& parent, int left, int top, int width, int height)
        : TControl(parent, left, top, width, height) {}

    // A canvas for drawing straight to the screen, outside of painting. It holds a DC of
    // the form until it goes.
    TControlCanvas Canvas() const;

    // Called whenever the form paints a part of the box; nothing is painted without it.
    TPaintEvent OnPaint;
    // Shown at a right click in the box, and from the keyboard (the menu key, Shift+F10);
    // its items' shortcuts work anywhere in the form.
    TPopupMenu* PopupMenu = nullptr;

  private:
    friend class TForm;
    void Paint(HDC dc);
};

}  // namespace forms
