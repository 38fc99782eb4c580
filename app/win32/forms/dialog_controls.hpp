#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "forms/controls.hpp"

// The controls a dialog form needs beside buttons: labels, a number field with its
// arrows, drop-down lists and a progress bar, each a child window of the system's class.
namespace forms {

// A caption; an "&" in it gives the next control in the tab order an access key.
class TLabel final : public TWinControl {
  public:
    TLabel(TForm& parent, int left, int top, int width, int height, std::wstring caption);

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    std::wstring caption_;
};

// A one-line text field.
class TEdit final : public TWinControl {
  public:
    TEdit(TForm& parent, int left, int top, int width, int height);

    std::wstring Text() const;
    void SetText(const std::wstring& text);
    // Selects the whole text, as the keyboard's Tab does.
    void SelectAll();
    // Digits alone may be typed; the system refuses the rest.
    bool NumbersOnly = false;

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    void KeepState() override { text_ = Text(); }
    std::wstring text_;
};

// Up and down arrows for the number in an edit, inside its right edge; the Up and Down
// keys in the edit step it too.
class TUpDown final : public TWinControl {
  public:
    explicit TUpDown(TForm& parent) : TWinControl(parent, 0, 0, 0, 0) {}

    TEdit* Associate = nullptr;
    int Min = 0;
    int Max = 100;
    // Where it starts; where the arrows left it once the window has gone.
    int Position = 0;

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    void KeepState() override;
};

// A list that drops down from a field, with one item chosen.
class TComboBox final : public TWinControl {
  public:
    // height is the field's and its open list's together.
    TComboBox(TForm& parent, int left, int top, int width, int height);

    std::vector<std::wstring> Items;
    // The chosen item; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    void KeepState() override { item_index_ = ItemIndex(); }
    int item_index_ = -1;
};

// How far a long task has come, from 0 to Max.
class TProgressBar final : public TWinControl {
  public:
    TProgressBar(TForm& parent, int left, int top, int width, int height);

    int Max = 1000;
    void SetPosition(int position);

  private:
    bool CreateHandle(HWND parent, int id, HFONT font, std::string* err) override;
    int position_ = 0;
};

}  // namespace forms
