#include "file_dialogs.hpp"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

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
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "PNG picture (*.png)", its pattern, "SVG picture (*.svg)", its pattern, each ending
// in a NUL, then one more; or the two patterns as one, for opening.
std::wstring Filter(bool one_for_both) {
    std::wstring filter;
    const auto add = [&filter](const std::wstring& caption, const wchar_t* pattern) {
        filter += caption;
        filter += L'\0';
        filter += pattern;
        filter += L'\0';
    };
    if (one_for_both) {
        add(Tr(Text::kPictureFilter), L"*.png;*.svg");
    }
    add(Tr(Text::kPngFilter), L"*.png");
    add(Tr(Text::kSvgFilter), L"*.svg");
    return filter;
}

bool EndsWith(const std::wstring& path, const wchar_t* extension) {
    const std::wstring ending(extension);
    return path.size() >= ending.size() &&
           CompareStringOrdinal(path.c_str() + path.size() - ending.size(),
                                static_cast<int>(ending.size()), ending.c_str(),
                                static_cast<int>(ending.size()), TRUE) == CSTR_EQUAL;
}

void Remember(const OPENFILENAMEW& dialog) {
    const std::wstring path = dialog.lpstrFile;
    if (dialog.nFileOffset > 0 && dialog.nFileOffset <= path.size()) {
        last_folder = path.substr(0, dialog.nFileOffset);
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
    if (!show.Load(&run, err) || !extended_error.Load(&error_of, err)) {
        return false;
    }
    *chosen = run(dialog) != FALSE;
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
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = kDialogFlags | OFN_PATHMUSTEXIST | flags;
    return dialog;
}

}  // namespace

bool KnownFolder(REFKNOWNFOLDERID id, std::wstring* folder, std::string* err) {
    using GetKnownFolder = decltype(::SHGetKnownFolderPath);
    using FreeTaskMemory = decltype(::CoTaskMemFree);
    static forms::SystemFunction<GetKnownFolder> get_known_folder{L"shell32.dll",
                                                                  "SHGetKnownFolderPath"};
    static forms::SystemFunction<FreeTaskMemory> free_task_memory{L"ole32.dll", "CoTaskMemFree"};
    GetKnownFolder* get = nullptr;
    FreeTaskMemory* free = nullptr;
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
    free(found);
    return known;
}

std::wstring DialogStartFolder() {
    const std::wstring used =
        last_folder.empty() ? forms::Widen(settings::Read({}).folder) : last_folder;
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

bool AskSavePath(HWND owner, const carpet::Pattern& pattern, std::optional<SaveChoice>* choice,
                 std::string* err) {
    return AskSaveAs(
        owner, Text::kSaveDialogTitle,
        forms::Widen(carpet::picture::ProposedFileName(pattern, carpet::picture::FileType::kPng)),
        carpet::picture::FileType::kPng, choice, err);
}

bool AskSaveAs(HWND owner, Text title_text, const std::wstring& proposed,
               carpet::picture::FileType type, std::optional<SaveChoice>* choice,
               std::string* err) {
    choice->reset();
    const std::wstring title = Tr(title_text);
    const std::wstring filter = Filter(false);
    const std::wstring folder = DialogStartFolder();
    // A path in the name box is where the dialog starts, whatever it remembers.
    std::wstring name = proposed;
    if (!folder.empty()) {
        name = folder + L"\\" + name;
    }
    name.resize(MAX_PATH * 4, L'\0');

    OPENFILENAMEW dialog = DialogOf(owner, filter, name, folder, title, OFN_OVERWRITEPROMPT);
    const bool svg = type == carpet::picture::FileType::kSvg;
    dialog.nFilterIndex = svg ? 2 : 1;
    dialog.lpstrDefExt = svg ? L"svg" : L"png";
    bool chosen = false;
    static forms::SystemFunction<FileDialog> save_dialog{L"comdlg32.dll", "GetSaveFileNameW"};
    if (!RunDialog(save_dialog, &dialog, &chosen, err)) {
        return false;
    }
    if (chosen) {
        SaveChoice made{name.c_str(), carpet::picture::FileType::kPng};
        if (EndsWith(made.path, L".svg") ||
            (!EndsWith(made.path, L".png") && dialog.nFilterIndex == 2)) {
            made.type = carpet::picture::FileType::kSvg;
        }
        *choice = std::move(made);
    }
    return true;
}

bool AskOpenPath(HWND owner, std::optional<std::wstring>* path, std::string* err) {
    path->reset();
    const std::wstring title = Tr(Text::kOpenDialogTitle);
    const std::wstring filter = Filter(true);
    const std::wstring folder = DialogStartFolder();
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
