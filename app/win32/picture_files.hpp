#pragma once

#include <windows.h>

#include <string>

#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// The drawing area as the Windows program hands it on: PNG through the system's codecs
// (WIC), with the recipe's text chunks added by the core's chunk writer (WIC cannot be
// relied on to write them: Wine's answers E_NOTIMPL), and a device-independent bitmap
// for the clipboard.

// A 2-bit palette PNG with the recipe; empty when the system's encoder fails.
std::string EncodePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& recipe);

// A CF_DIB clipboard block: a BITMAPINFOHEADER and bottom-up 32-bit rows. The caller
// owns it, until SetClipboardData takes it.
HGLOBAL MakeDib(const carpet::RasterCanvas& area);

// Writes bytes to path whole or not at all: a temporary file beside it, flushed, then
// moved over it. Empty on success, else the system's reason.
std::wstring WriteFileWhole(const std::wstring& path, const std::string& bytes);
