#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace forms {

// What an accessibility client (a screen reader) is told about a window's client area:
// its name and a description, asked for only when a client asks; the system's own where
// the name is empty or there is no description.
struct TAccessibleText {
    std::wstring Name;
    std::function<std::wstring()> Description;
};

// The answer to WM_GETOBJECT for OBJID_CLIENT: the system's own object for the client
// area, with this name and description where they are set. False, with the reason, when
// oleacc cannot make one. oleacc and oleaut32 load at the first request.
bool AccessibleClientObject(HWND window, WPARAM wparam, const TAccessibleText& text,
                            LRESULT* object, std::string* err);

}  // namespace forms
