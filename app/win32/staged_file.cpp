/*
 * Replaces a file in one step by writing a temporary sibling and renaming it over the target. The
 * calls go Open, Write as often as needed, then Commit; destroying the object without a successful
 * Commit discards the temporary file. The open handle carries the state: its deletion mark is set
 * in Open, lifted in Commit just before the rename, and set again if that fails. HexName and
 * IsStagedFileName have to agree on the name's form, since clearing left-overs relies on it.
 */
#include "staged_file.hpp"

#include <algorithm>
#include <vector>

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "picture_files.hpp"

namespace {

using carpet::texts::Text;

constexpr std::wstring_view kPrefix = L"~carpet-";
constexpr std::wstring_view kSuffix = L".tmp";
constexpr std::size_t kHexDigits = 8;

// Works only on a handle opened with DELETE access, as Open's is.
bool SetDeleteOnClose(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// The name as the system's own calls take it for a rename by handle: "\??\C:\..." or
// "\??\UNC\server\...".
std::wstring SystemPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        // The result is the length without the NUL when the path fits, otherwise the size needed
        // with it. With a buffer of 260 and a path of 299 units, the first call returns 300, the
        // buffer grows to 301, and the second returns 299.
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            full = path;
            break;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length + 1);
    }
    if (full.rfind(L"\\\\?\\", 0) == 0) {
        return L"\\??\\" + full.substr(4);
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\??\\UNC\\" + full.substr(2);
    }
    return L"\\??\\" + full;
}

// Removes the temporary files of writes that did not end, in folder (which ends in a
// separator). One that is open still (another write of this or another running copy of
// the program) cannot be removed, and stays.
void RemoveStaleFiles(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const std::wstring pattern = folder + std::wstring(kPrefix) + L"*" + std::wstring(kSuffix);
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> stale;
    do {
        // The wildcard also matches names such as "~carpet-notes.tmp", which are not ours and must
        // stay; the exact check keeps them.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            IsStagedFileName(entry.cFileName)) {
            stale.push_back(folder + entry.cFileName);
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // Deleting waits until the search is closed, so the folder does not change while it is being
    // listed. Failures are ignored.
    for (const std::wstring& path : stale) {
        DeleteFileW(path.c_str());
    }
}

std::wstring HexName(std::uint32_t number) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring name(kPrefix);
    for (std::size_t i = 0; i < kHexDigits; ++i) {
        // Highest digit first, with leading zeros: 0x1a2b gives "~carpet-00001a2b.tmp".
        name += kDigits[(number >> (4 * (kHexDigits - 1 - i))) & 0xFu];
    }
    return name + std::wstring(kSuffix);
}

}  // namespace

bool IsStagedFileName(std::wstring_view name) {
    // The length, 8 + 8 + 4 = 20, is checked first so that the substr calls stay in range.
    // Upper-case digits are refused, as HexName writes none.
    if (name.size() != kPrefix.size() + kHexDigits + kSuffix.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return false;
    }
    const std::wstring_view digits = name.substr(kPrefix.size(), kHexDigits);
    return std::all_of(digits.begin(), digits.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
    });
}

StagedFile::~StagedFile() {
    // Still marked for deletion unless Commit moved it: closing removes it.
    if (file_) {
        SetDeleteOnClose(file_.Get(), true);
    }
}

bool StagedFile::Open(const std::wstring& path, std::string* err) {
    // With links resolved, the rename replaces the file a link leads to and not the link itself.
    if (!ResolveLinks(path, &target_, err)) {
        return false;
    }
    const std::size_t slash = target_.find_last_of(L"\\/");
    // Keeps the trailing separator, because file names are appended directly; a bare name means
    // the current folder.
    const std::wstring folder = slash == std::wstring::npos ? L".\\" : target_.substr(0, slash + 1);
    RemoveStaleFiles(folder);
    // A name no other write uses: another is tried where one is taken.
    static std::uint32_t counter = 0;
    std::uint32_t seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    DWORD error = ERROR_FILE_EXISTS;
    // Only a name already taken is worth another try; other errors, such as a denied folder, end
    // the loop at once.
    for (int attempt = 0; attempt < 64 && !file_ && error == ERROR_FILE_EXISTS; ++attempt) {
        seed = seed * 1664525u + 1013904223u + ++counter;
        // CREATE_NEW refuses an existing file instead of opening it. Sharing nothing keeps other
        // writers' clean-up from deleting this file while it is open, and DELETE access is needed
        // for the mark and the rename.
        file_.Reset(CreateFileW((folder + HexName(seed)).c_str(), GENERIC_WRITE | DELETE, 0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = file_ ? ERROR_SUCCESS : GetLastError();
    }
    if (!file_) {
        *err = forms::SystemErrorText(error);
        return false;
    }
    if (!SetDeleteOnClose(file_.Get(), true)) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

bool StagedFile::Write(std::string_view bytes, std::string* err) {
    while (!bytes.empty()) {
        // Pieces of at most 16 MiB keep the size within a DWORD; 40 MiB goes out as 16, 16 and 8.
        const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
        DWORD written = 0;
        if (!WriteFile(file_.Get(), bytes.data(), size, &written, nullptr)) {
            *err = forms::SystemErrorText(GetLastError());
            return false;
        }
        // Success with no progress would otherwise repeat forever. A partial write is fine: the
        // loop carries on with the rest.
        if (written == 0) {
            *err = carpet::texts::Format(
                Text::kShortWrite, {{"written", "0"}, {"size", carpet::texts::FormatCount(size)}});
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool StagedFile::Commit(std::string* err) {
    // The contents are flushed before the rename, so that the target's name is not given to data
    // still waiting in the cache.
    if (!FlushFileBuffers(file_.Get())) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    // Renamed through its handle, so that it is never a file of its own name unmarked.
    const std::wstring name = SystemPath(target_);
    // The structure ends in a one-element name array, so the name's units are allocated behind it.
    // FileNameLength counts bytes, without a NUL.
    std::vector<std::uint8_t> block(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    // The mark has to be lifted first, or closing the handle would delete the file under its new
    // name.
    if (!SetDeleteOnClose(file_.Get(), false) ||
        !SetFileInformationByHandle(file_.Get(), FileRenameInfo, rename,
                                    static_cast<DWORD>(block.size()))) {
        *err = forms::SystemErrorText(GetLastError());
        SetDeleteOnClose(file_.Get(), true);
        return false;
    }
    // Closing here leaves the destructor no handle; with one, it would mark the finished target
    // for deletion.
    file_.Reset();
    return true;
}
