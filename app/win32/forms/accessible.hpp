#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace forms {

// What an accessibility client (a screen reader) is told about a form's client area:
// its name and a description, asked for only when a client asks.
struct TAccessibleText {
    std::wstring Name;
    std::function<std::wstring()> Description;
};

// The answer to WM_GETOBJECT for OBJID_CLIENT: the system's own object for the client
// area with this name and description; 0 (let the system answer) when oleacc is not to
// be had. oleacc and oleaut32 load at the first request.
LRESULT AccessibleClientObject(HWND window, WPARAM wparam, const TAccessibleText& text);

}  // namespace forms
