/*
 * Fills in the common dialogs' structure, runs it and turns the answer into a path, and for saving
 * a picture type. AskSave and AskOpenPath both take their start folder from DialogStartFolder,
 * build the structure with DialogOf and hand it to RunDialog, which on a chosen file has Remember
 * update last_folder and the stored setting for the next dialog. A cancelled dialog is a success
 * with an empty result; false is kept for a real failure. last_folder is shared without a lock, so
 * the dialogs belong on one thread.
 */
#include "file_dialogs.hpp"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <span>
#include <string>

#include "carpet/file_type.hpp"
#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "settings.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// The folder of the last file chosen in either dialog, in this run; settings.hpp keeps it
// for the next.
std::wstring last_folder;

bool IsFolder(const std::wstring& path) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it is ruled out before
    // the bit is tested.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Each offered type's filter ("PNG picture (*.png)") and its pattern, each ending in a NUL,
// then one more; for opening, first the pictures' patterns as one.
std::wstring Filter(std::span<const carpet::FileType> offered, bool one_for_all) {
    std::wstring filter;
    const auto add = [&filter](const std::wstring& caption, const std::wstring& pattern) {
        filter += caption;
        filter += L'\0';
        filter += pattern;
        // Embedded NULs are part of the string's length, so the text is to be passed by its buffer
        // and never cut at the first NUL.
        filter += L'\0';
    };
    const auto pattern_of = [](carpet::FileType type) {
        return L"*." + forms::Widen(std::string(carpet::SuffixOf(type)));
    };
    if (one_for_all) {
        std::wstring patterns;
        for (const carpet::FileType type : offered) {
            // For kSavedTypes this gives "*.png;*.svg": the semicolon goes before each pattern but
            // the first.
            patterns += (patterns.empty() ? L"" : L";") + pattern_of(type);
        }
        add(Tr(Text::kPictureFilter), patterns);
    }
    for (const carpet::FileType type : offered) {
        add(Tr(FilterText(type)), pattern_of(type));
    }
    // The extra NUL that ends the whole list is the one c_str() supplies after the last pair.
    return filter;
}

void Remember(const OPENFILENAMEW& dialog) {
    const std::wstring path = dialog.lpstrFile;
    if (dialog.nFileOffset > 0 && dialog.nFileOffset <= path.size()) {
        last_folder = path.substr(0, dialog.nFileOffset);
        // Stops at three characters so that a drive's root stays C:\, since a bare C: means the
        // current folder on that drive.
        while (last_folder.size() > 3 &&
               (last_folder.back() == L'\\' || last_folder.back() == L'/')) {
            last_folder.pop_back();
        }
        // Kept for this run whether or not the key takes it.
        std::string unkept;
        settings::Write(carpet::StoredFolderOf(forms::Narrow(last_folder)), &unkept);
    }
}

// GetSaveFileNameW and GetOpenFileNameW have the one type.
using FileDialog = decltype(::GetSaveFileNameW);

// Runs a dialog; false, with the reason, only when it fails to open.
bool RunDialog(forms::SystemFunction<FileDialog>& show, OPENFILENAMEW* dialog, bool* chosen,
               std::string* err) {
    using ExtendedError = decltype(::CommDlgExtendedError);
    static forms::SystemFunction<ExtendedError> extended_error{L"comdlg32.dll",
                                                               "CommDlgExtendedError"};
    FileDialog* run = nullptr;
    ExtendedError* error_of = nullptr;
    // Both functions are loaded before the dialog opens: without the second, a FALSE from the
    // dialog could not be told apart as cancel or failure.
    if (!show.Load(&run, err) || !extended_error.Load(&error_of, err)) {
        return false;
    }
    *chosen = run(dialog) != FALSE;
    // The dialog returns FALSE for a cancel as well as for an error; an extended error of 0 means
    // the user cancelled, which is reported as true with nothing chosen.
    if (!*chosen) {
        if (const DWORD error = error_of(); error != 0) {
            *err =
                carpet::texts::Format(Text::kFileDialogFailed, {{"code", std::to_string(error)}});
            return false;
        }
        return true;
    }
    Remember(*dialog);
    return true;
}

// OFN_NOCHANGEDIR asks the dialog to put the working folder back if browsing changed it.
constexpr DWORD kDialogFlags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

// What both dialogs share: owner, filter (the first type chosen), the name box, the start
// folder and the title. The strings must outlive the dialog.
OPENFILENAMEW DialogOf(HWND owner, const std::wstring& filter, std::wstring& name,
                       const std::wstring& folder, const std::wstring& title, DWORD flags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    // The dialog writes its answer into this same buffer, so name must already have its full size
    // here and must not be resized until the answer is read.
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = kDialogFlags | OFN_PATHMUSTEXIST | flags;
    return dialog;
}

}  // namespace

carpet::texts::Text FilterText(carpet::picture::FileType type) {
    switch (type) {
        case carpet::FileType::kSvg:
            return Text::kSvgFilter;
        case carpet::FileType::kPdf:
            return Text::kPdfFilter;
        case carpet::FileType::kPng:
            break;
    }
    // PNG is also the answer for a value outside the enumeration. With no default label, a
    // compiler can warn when a new type lacks a case.
    return Text::kPngFilter;
}

bool KnownFolder(REFKNOWNFOLDERID id, std::wstring* folder, std::string* err) {
    using GetKnownFolder = decltype(::SHGetKnownFolderPath);
    using FreeTaskMemory = decltype(::CoTaskMemFree);
    static forms::SystemFunction<GetKnownFolder> get_known_folder{L"shell32.dll",
                                                                  "SHGetKnownFolderPath"};
    static forms::SystemFunction<FreeTaskMemory> free_task_memory{L"ole32.dll", "CoTaskMemFree"};
    GetKnownFolder* get = nullptr;
    FreeTaskMemory* free = nullptr;
    // The freeing function is loaded before the folder is asked for, so that a string the shell
    // hands back can always be released.
    if (!get_known_folder.Load(&get, err) || !free_task_memory.Load(&free, err)) {
        return false;
    }
    wchar_t* found = nullptr;
    const HRESULT result = get(id, KF_FLAG_DEFAULT, nullptr, &found);
    const bool known = SUCCEEDED(result) && found != nullptr;
    if (known) {
        *folder = found;
    } else {
        *err =
            carpet::texts::Format(Text::kShellNoSuchFolder,
                                  {{"reason", forms::SystemErrorText(static_cast<DWORD>(result))}});
    }
    // Released after a failure too, which is harmless as CoTaskMemFree accepts null. The text was
    // copied to folder before this.
    free(found);
    return known;
}

std::wstring DialogStartFolder() {
    // The stored folder is read only until a file has been chosen in this run; after that
    // last_folder takes its place.
    const std::wstring used =
        last_folder.empty() ? forms::Widen(settings::Read({}).folder) : last_folder;
    // A remembered folder may since have been deleted, or its drive removed.
    if (!used.empty() && IsFolder(used)) {
        return used;
    }
    // Each folder the shell cannot name is passed over for the next; with none, the
    // dialog picks its own, which is no reason to refuse it.
    std::string err;
    if (std::wstring pictures;
        KnownFolder(FOLDERID_Pictures, &pictures, &err) && IsFolder(pictures)) {
        return pictures;
    }
    if (std::wstring profile; KnownFolder(FOLDERID_Profile, &profile, &err)) {
        return profile;
    }
    return {};
}

namespace {

// The save dialog offering these types, type's filter chosen first.
bool AskSave(HWND owner, Text title_text, const std::wstring& proposed, carpet::FileType type,
             std::span<const carpet::FileType> offered, std::optional<SaveChoice>* choice,
             std::string* err) {
    // Emptied first, so a cancel or a failure never leaves an earlier choice behind.
    choice->reset();
    const std::wstring title = Tr(title_text);
    const std::wstring filter = Filter(offered, false);
    const std::wstring folder = DialogStartFolder();
    // A path in the name box is where the dialog starts, whatever it remembers.
    std::wstring name = proposed;
    if (!folder.empty()) {
        name = folder + L"\\" + name;
    }
    // Pads the proposal with NULs to 1040 characters to make room for the answer. This has to come
    // before DialogOf, which takes the buffer's address and size.
    name.resize(MAX_PATH * 4, L'\0');

    OPENFILENAMEW dialog = DialogOf(owner, filter, name, folder, title, OFN_OVERWRITEPROMPT);
    const auto first = std::find(offered.begin(), offered.end(), type);
    // Filters count from 1: in kExportedTypes PDF is at index 2, so it gets 3. A type that is not
    // offered selects the first filter.
    dialog.nFilterIndex =
        first == offered.end() ? 1 : static_cast<DWORD>(first - offered.begin()) + 1;
    const std::wstring suffix = forms::Widen(std::string(carpet::SuffixOf(type)));
    // With a default extension set, the dialog completes a name typed without one. suffix has to
    // live until the dialog returns.
    dialog.lpstrDefExt = suffix.c_str();
    bool chosen = false;
    static forms::SystemFunction<FileDialog> save_dialog{L"comdlg32.dll", "GetSaveFileNameW"};
    if (!RunDialog(save_dialog, &dialog, &chosen, err)) {
        return false;
    }
    if (chosen) {
        // Reading up to the first NUL drops the padding.
        const std::wstring path = name.c_str();
        // Back to counting from 0. An index of 0 wraps round to a huge number, fails the bounds
        // test and falls back to type.
        const std::size_t index = dialog.nFilterIndex - 1;
        const carpet::FileType filtered = index < offered.size() ? offered[index] : type;
        // Only the name is looked at, so a dot in a folder's name cannot pass for a suffix.
        const std::wstring file_name =
            dialog.nFileOffset < path.size() ? path.substr(dialog.nFileOffset) : path;
        *choice =
            SaveChoice{path, carpet::TypeForName(forms::Narrow(file_name), filtered, offered)};
    }
    return true;
}

}  // namespace

bool AskSavePath(HWND owner, const carpet::Pattern& pattern, std::optional<SaveChoice>* choice,
                 std::string* err) {
    return AskSave(
        owner, Text::kSaveDialogTitle,
        forms::Widen(carpet::picture::ProposedFileName(pattern, carpet::picture::FileType::kPng)),
        carpet::picture::FileType::kPng, kSavedTypes, choice, err);
}

bool AskSaveAs(HWND owner, Text title_text, const std::wstring& proposed,
               carpet::picture::FileType type, std::optional<SaveChoice>* choice,
               std::string* err) {
    return AskSave(owner, title_text, proposed, type, kExportedTypes, choice, err);
}

bool AskOpenPath(HWND owner, std::optional<std::wstring>* path, std::string* err) {
    path->reset();
    const std::wstring title = Tr(Text::kOpenDialogTitle);
    // The combined filter comes first, so DialogOf's index of 1 shows PNG and SVG files together.
    const std::wstring filter = Filter(kSavedTypes, true);
    const std::wstring folder = DialogStartFolder();
    // All NULs: the name box starts empty, and the whole buffer is there for the answer.
    std::wstring name(MAX_PATH * 4, L'\0');

    OPENFILENAMEW dialog = DialogOf(owner, filter, name, folder, title, OFN_FILEMUSTEXIST);
    bool chosen = false;
    static forms::SystemFunction<FileDialog> open_dialog{L"comdlg32.dll", "GetOpenFileNameW"};
    if (!RunDialog(open_dialog, &dialog, &chosen, err)) {
        return false;
    }
    if (chosen) {
        *path = std::wstring(name.c_str());
    }
    return true;
}
