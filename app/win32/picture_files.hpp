#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "carpet/named_carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "forms/handles.hpp"

// The drawing area as the Windows program hands it on and takes it back: PNG through
// the system's codecs (WIC), with the recipe's text chunks added by the core's chunk
// writer (WIC cannot be relied on to write them: Wine's answers E_NOTIMPL), a
// device-independent bitmap for the clipboard, and files written whole or not at all.
// Each step returns false with the reason, one line in words, for a message box.

// A 2-bit palette PNG with the recipe. COM must be started on this thread.
bool EncodePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& recipe,
               std::string* png, std::string* err);

// A CF_DIB clipboard block: a BITMAPINFOHEADER and bottom-up 32-bit rows.
bool MakeDib(const carpet::RasterCanvas& area, forms::UniqueGlobal* dib, std::string* err);

// The file a path names, with every symbolic link on the way resolved, so that a save
// replaces the target and keeps the link. A path that names nothing yet is its own.
bool ResolveLinks(const std::wstring& path, std::wstring* resolved, std::string* err);

// What writes the bytes to the open temporary file: WriteFile, or in a test one that
// writes less.
using WriteStep = BOOL (*)(HANDLE file, const void* bytes, DWORD size, DWORD* written);

// Writes bytes to path whole or not at all, through a StagedFile beside the link's
// target. A write that stops short is a failure of its own.
bool WriteFileWhole(const std::wstring& path, std::string_view bytes, std::string* err,
                    WriteStep write = nullptr);

// The carpet that a picture file's recipe names, read front to back without loading the
// whole file; false with the reason (the reader's, or why the file cannot be read).
bool ReadCarpetFile(const std::wstring& path, carpet::NamedCarpet* carpet, std::string* err);
