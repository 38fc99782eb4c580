#pragma once

#include <windows.h>

#include <string>

#include "carpet/named_carpet.hpp"
#include "forms/handles.hpp"

// The clipboard as the program uses it: the picture goes out as a bitmap and as the
// registered "PNG" format with its recipe; a carpet comes back from such a PNG or from
// text that names one (nine flags, or a link).
namespace clipboard {

inline constexpr const wchar_t* kPngFormat = L"PNG";

// Replaces what the clipboard holds with the bitmap and the PNG; the clipboard takes
// them over. False, with the reason, when it cannot be opened or takes neither.
bool PutPicture(HWND owner, forms::UniqueGlobal dib, const std::string& png, std::string* err);

// The carpet the clipboard holds: its PNG's recipe first, else its text. False, with the
// reason, when it holds none.
bool ReadCarpet(HWND owner, carpet::NamedCarpet* carpet, std::string* err);

}  // namespace clipboard
