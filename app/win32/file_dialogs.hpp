#pragma once

#include <shtypes.h>
#include <windows.h>

#include <optional>
#include <span>
#include <string>

#include "carpet/pattern.hpp"
#include "carpet/picture.hpp"
#include "carpet/texts.hpp"

// The system's save and open dialogs for pictures. Both start in the folder used last, in
// this run or an earlier one, else the user's Pictures folder where it exists, else the profile
// folder: never the program's working folder. comdlg32 loads at the first dialog.

struct SaveChoice {
    std::wstring path;
    carpet::picture::FileType type;
};

// The types the window's picture is saved as, and those an export writes, in the order
// their dialogs list them.
inline constexpr carpet::picture::FileType kSavedTypes[] = {carpet::picture::FileType::kPng,
                                                            carpet::picture::FileType::kSvg};
inline constexpr carpet::picture::FileType kExportedTypes[] = {carpet::picture::FileType::kPng,
                                                               carpet::picture::FileType::kSvg,
                                                               carpet::picture::FileType::kPdf};

// A type's filter, "PNG picture (*.png)", which the export dialog's type list shows too,
// as the Linux window's does.
carpet::texts::Text FilterText(carpet::picture::FileType type);

// Asks where to save the carpet of pattern, proposing its file name; one of kSavedTypes by
// the name's suffix, else by the type chosen in the dialog (carpet::TypeForName). Empty
// when cancelled; false, with the reason, when the dialog cannot open.
bool AskSavePath(HWND owner, const carpet::Pattern& pattern, std::optional<SaveChoice>* choice,
                 std::string* err);

// Where to write an export: the same under this title, with this name proposed, offering
// kExportedTypes with this type's filter chosen first.
bool AskSaveAs(HWND owner, carpet::texts::Text title, const std::wstring& proposed,
               carpet::picture::FileType type, std::optional<SaveChoice>* choice, std::string* err);

// Asks for a PNG or SVG picture to open. Empty when cancelled.
bool AskOpenPath(HWND owner, std::optional<std::wstring>* path, std::string* err);

// A folder the shell knows by its id; false, with the reason, where it has none.
bool KnownFolder(REFKNOWNFOLDERID id, std::wstring* folder, std::string* err);

// The folder the next dialog starts in.
std::wstring DialogStartFolder();
