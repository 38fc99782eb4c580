#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "forms/object.hpp"

namespace forms {

class TButton;
class TPaintBox;

inline constexpr const wchar_t* kFormClassName = L"TCarpetForm";

// A top-level window whose window procedure forwards to the object kept in the
// window's user data, and which creates, lays out and paints its controls.
class TForm : public TObject {
  public:
    // left and top place the window on the screen; the size is the client area's.
    TForm(std::wstring caption, int left, int top, int client_width, int client_height);
    ~TForm() override;

    HWND Handle() const { return handle_; }
    void CreateHandle();
    void Show(int show_command = SW_SHOWNORMAL);

    // Controls register themselves here when they are constructed.
    void InsertControl(TButton& button) { buttons_.push_back(&button); }
    void InsertControl(TPaintBox& paint_box) { paint_boxes_.push_back(&paint_box); }

    // The font of the controls: the system's message font.
    HFONT Font() const { return font_; }

  protected:
    virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static void RegisterWindowClass();

    void OnCreate();
    void OnCommand(int id, UINT code);
    void OnPaint();
    void PaintContent(HDC dc, const RECT& dirty);
    LRESULT OnGetDefId() const;
    void OnSetFocus();
    void OnDestroy();

    std::wstring caption_;
    RECT client_bounds_;
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<TButton*> buttons_;
    std::vector<TPaintBox*> paint_boxes_;
};

}  // namespace forms
