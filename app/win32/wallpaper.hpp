#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "carpet/named_carpet.hpp"
#include "carpet/raster_canvas.hpp"

// The carpet on screen as the desktop background: drawn at the pixels of the monitor the
// window is on, written whole into %LOCALAPPDATA%\Carpet, and handed to the system, which
// keeps it in HKCU\Control Panel\Desktop\Wallpaper.
namespace wallpaper {

// %LOCALAPPDATA%\Carpet, made where it is missing.
bool PictureFolder(std::wstring* folder, std::string* err);

// The pixels of the monitor that holds most of the window.
bool ScreenSize(HWND window, std::int32_t* width, std::int32_t* height, std::string* err);

// The picture for the window's monitor in the carpet's colours, saved, then set as the
// background; path is where it was saved, once it was. False, with the reason, in a text
// for a box of its own.
bool SetDesktopBackground(HWND window, const carpet::NamedCarpet& shown, std::wstring* path,
                          std::string* err);

}  // namespace wallpaper
