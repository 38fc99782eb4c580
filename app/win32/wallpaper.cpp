/*
 * Turns a carpet into the desktop background in one chain: measure the window's monitor, render a
 * picture of that size, find or make the folder, write the file, then hand its path to the system.
 * Each step runs only if the one before it succeeded, and the first failure's reason is wrapped
 * into the message the caller gets.
 */
#include "wallpaper.hpp"

#include <shlobj.h>

#include "carpet/screen_picture.hpp"
#include "carpet/texts.hpp"
#include "export/screen_picture_job.hpp"
#include "file_dialogs.hpp"
#include "form1_layout.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "staged_file.hpp"

namespace wallpaper {

namespace {

using carpet::texts::Text;

bool WritePicture(const std::wstring& path, const carpet::ScreenPicture& picture,
                  std::string* err) {
    StagedFile file;
    if (!file.Open(path, err)) {
        return false;
    }
    const carpet::ByteSink sink = [&file](std::string_view bytes, std::string* reason) {
        return file.Write(bytes, reason);
    };
    // Commit runs only after the whole picture has been written, so a failed write is never
    // committed.
    return carpet::exporting::WriteScreenPicture(picture, form1::kProgramName, {}, sink, err) &&
           file.Commit(err);
}

}  // namespace

bool PictureFolder(std::wstring* folder, std::string* err) {
    std::wstring local;
    if (!KnownFolder(FOLDERID_LocalAppData, &local, err)) {
        return false;
    }
    const std::wstring made = local + L"\\Carpet";
    // An existing folder counts as success, so the second and later runs pass here too.
    if (!CreateDirectoryW(made.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    *folder = made;
    return true;
}

bool ScreenSize(HWND window, std::int32_t* width, std::int32_t* height, std::string* err) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // cbSize must be filled in before this call, or it fails. A window lying off every monitor
    // still gets the nearest one. The rectangle is in virtual-screen coordinates, so the size is a
    // difference: edges at 1920 and 4480 give a width of 2560.
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    *width = info.rcMonitor.right - info.rcMonitor.left;
    *height = info.rcMonitor.bottom - info.rcMonitor.top;
    return true;
}

bool SetDesktopBackground(HWND window, const carpet::NamedCarpet& shown, std::wstring* path,
                          std::string* err) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    carpet::ScreenPicture picture;
    std::wstring folder;
    std::string reason;
    if (!ScreenSize(window, &width, &height, &reason) ||
        !carpet::MakeScreenPicture(shown, width, height, &picture, &reason) ||
        !PictureFolder(&folder, &reason)) {
        *err = carpet::texts::Format(Text::kWallpaperFailedText, {{"reason", reason}});
        return false;
    }
    const std::wstring file = folder + L"\\" + forms::Widen(carpet::ScreenPictureFileName(picture));
    if (!WritePicture(file, picture, &reason)) {
        *err = carpet::texts::Format(Text::kSaveFailedText,
                                     {{"file", forms::Narrow(file)}, {"reason", reason}});
        return false;
    }
    *path = file;
    // The system keeps the path, not the picture: the file stays where it is.
    std::wstring given = file;
    // The parameter is a non-const pointer, hence the writable copy. By now path is already set,
    // so the caller knows the saved file even if the system refuses it.
    if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, given.data(),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
        // Read at once, because later calls may overwrite the thread's last error. Where it is
        // zero, the general refusal text stands alone.
        const DWORD error = GetLastError();
        reason = carpet::texts::Get(Text::kWallpaperRefused);
        if (error != ERROR_SUCCESS) {
            reason += ": " + forms::SystemErrorText(error);
        }
        *err = carpet::texts::Format(Text::kWallpaperFailedText, {{"reason", reason}});
        return false;
    }
    return true;
}

}  // namespace wallpaper
