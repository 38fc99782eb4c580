/*
 * Wraps system child windows behind objects that also hold their values while no window exists.
 * Values set early wait in members; CreateHandle, which the form calls as its own window is made,
 * creates the child and sends them to it. While the window lives, edits and lists are read from
 * it, since the user may have changed them, and KeepState copies the result back into the members.
 */
#include "forms/dialog_controls.hpp"

#include <commctrl.h>

#include <utility>

#include "forms/form.hpp"

namespace forms {

TLabel::TLabel(TForm& parent, int left, int top, int width, int height, std::wstring caption)
    : TWinControl(parent, left, top, width, height), caption_(std::move(caption)) {}

bool TLabel::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    return CreateChild(parent, id, font, L"STATIC", SS_LEFT, 0, caption_, err);
}

TEdit::TEdit(TForm& parent, int left, int top, int width, int height)
    : TWinControl(parent, left, top, width, height) {}

bool TEdit::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    // NumbersOnly is read only here, so setting it once the window exists changes nothing.
    const DWORD style = WS_TABSTOP | ES_AUTOHSCROLL | (NumbersOnly ? ES_NUMBER : 0);
    return CreateChild(parent, id, font, L"EDIT", style, WS_EX_CLIENTEDGE, text_, err);
}

std::wstring TEdit::Text() const {
    if (Handle() == nullptr) {
        return text_;
    }
    // The extra place is for the terminating null: "42" gives a buffer of 3, GetWindowTextW
    // returns 2, and the resize drops the null.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TEdit::SetText(const std::wstring& text) {
    text_ = text;
    if (Handle() != nullptr) {
        SetWindowTextW(Handle(), text.c_str());
    }
}

void TEdit::SelectAll() {
    if (Handle() != nullptr) {
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
    }
}

bool TUpDown::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    // No thousands separators: the edit takes digits alone.
    const DWORD style = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    if (!CreateChild(parent, id, font, UPDOWN_CLASSW, style, 0, L"", err)) {
        return false;
    }
    // The edit must have its window by now, or the arrows stay without a partner. Joining it also
    // places them, as their own bounds are all zero.
    if (Associate != nullptr && Associate->Handle() != nullptr) {
        SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Associate->Handle()), 0);
    }
    // Range before position: the control clamps a position to its current range. With
    // UDS_SETBUDDYINT the position is also written into the edit, replacing its text.
    SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(Min), static_cast<LPARAM>(Max));
    SendMessageW(Handle(), UDM_SETPOS32, 0, static_cast<LPARAM>(Position));
    return true;
}

void TUpDown::KeepState() {
    BOOL failed = FALSE;
    const auto position = static_cast<int>(
        SendMessageW(Handle(), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    // The read fails when the edit holds no valid number in range; Position then keeps its earlier
    // value.
    if (!failed) {
        Position = position;
    }
}

TComboBox::TComboBox(TForm& parent, int left, int top, int width, int height)
    : TWinControl(parent, left, top, width, height) {}

bool TComboBox::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    if (!CreateChild(parent, id, font, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                     L"", err)) {
        return false;
    }
    for (const std::wstring& item : Items) {
        SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    // Only after the strings are in can an index select one; -1 leaves the field blank.
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(item_index_), 0);
    return true;
}

int TComboBox::ItemIndex() const {
    if (Handle() == nullptr) {
        return item_index_;
    }
    // With nothing chosen the system returns CB_ERR, which is -1, the same value item_index_ uses
    // for none.
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    item_index_ = index;
    if (Handle() != nullptr) {
        SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

TProgressBar::TProgressBar(TForm& parent, int left, int top, int width, int height)
    : TWinControl(parent, left, top, width, height) {}

bool TProgressBar::CreateHandle(HWND parent, int id, HFONT font, std::string* err) {
    if (!CreateChild(parent, id, font, PROGRESS_CLASSW, 0, 0, L"", err)) {
        return false;
    }
    // A new bar's range ends at 100, so a position of 500 sent before this would be cut to 100.
    SendMessageW(Handle(), PBM_SETRANGE32, 0, static_cast<LPARAM>(Max));
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    return true;
}

void TProgressBar::SetPosition(int position) {
    // Kept even while the window lives, since only this method moves the bar and nothing needs
    // reading back.
    position_ = position;
    if (Handle() != nullptr) {
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }
}

}  // namespace forms
