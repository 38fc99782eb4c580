/*
 * Loads and stores the remembered settings as registry strings, converting between the program's
 * UTF-8 and the registry's UTF-16. Read and Write each fill a Registry table through LoadRegistry
 * before touching the key, and open the key for just the access they need. Read swallows failures
 * and lets carpet::RememberedFrom work with whatever values were found, while Write reports the
 * first failure.
 */
#include "settings.hpp"

#include <windows.h>

#include <optional>

#include "forms/system_library.hpp"
#include "forms/text.hpp"

namespace settings {

namespace {

using OpenKey = decltype(::RegOpenKeyExW);
using CreateKey = decltype(::RegCreateKeyExW);
using QueryValue = decltype(::RegQueryValueExW);
using SetValue = decltype(::RegSetValueExW);
using CloseKey = decltype(::RegCloseKey);

// The advapi32 functions used here, callable only after LoadRegistry has returned true.
struct Registry {
    OpenKey* open = nullptr;
    CreateKey* create = nullptr;
    QueryValue* query = nullptr;
    SetValue* set = nullptr;
    CloseKey* close = nullptr;
};

bool LoadRegistry(Registry* registry, std::string* err) {
    static forms::SystemFunction<OpenKey> open{L"advapi32.dll", "RegOpenKeyExW"};
    static forms::SystemFunction<CreateKey> create{L"advapi32.dll", "RegCreateKeyExW"};
    static forms::SystemFunction<QueryValue> query{L"advapi32.dll", "RegQueryValueExW"};
    static forms::SystemFunction<SetValue> set{L"advapi32.dll", "RegSetValueExW"};
    static forms::SystemFunction<CloseKey> close{L"advapi32.dll", "RegCloseKey"};
    // Loading stops at the first function that fails, which leaves its reason in err and the later
    // pointers null.
    return open.Load(&registry->open, err) && create.Load(&registry->create, err) &&
           query.Load(&registry->query, err) && set.Load(&registry->set, err) &&
           close.Load(&registry->close, err);
}

// The longest value read, in UTF-16 units: a folder of the most bytes the core keeps
// takes no more; anything longer is no value of ours and is not read.
constexpr DWORD kMostUnits = static_cast<DWORD>(carpet::kMostFolderBytes) + 1;

// A REG_SZ value as UTF-8; none when it is missing, of another type or too long.
std::optional<std::string> ReadText(const Registry& registry, HKEY key, const wchar_t* name) {
    std::wstring text(kMostUnits, L'\0');
    DWORD type = 0;
    // On input this is the buffer's size in bytes, on return the size of the value. A value that
    // does not fit makes the query fail, and so counts as missing.
    DWORD bytes = kMostUnits * sizeof(wchar_t);
    const LSTATUS status =
        registry.query(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
    if (status != ERROR_SUCCESS || type != REG_SZ || bytes % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    // "C:\A" stored with its NUL is 10 bytes: 5 units here, 4 once the NUL is dropped. A value of
    // 0 bytes gives an empty text, not a missing one.
    text.resize(bytes / sizeof(wchar_t));
    // Stored with its terminating NUL, or without one.
    if (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return forms::Narrow(text);
}

}  // namespace

carpet::Remembered Read(const std::vector<carpet::FileType>& offered) {
    Registry registry;
    std::string err;
    HKEY key = nullptr;
    carpet::StoredValues values;
    if (LoadRegistry(&registry, &err) &&
        registry.open(HKEY_CURRENT_USER, kKeyPath, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        for (const std::string_view name : carpet::RememberedNames()) {
            // A value that cannot be read is left out of the map, and the remaining names are
            // still tried.
            if (auto text = ReadText(registry, key, forms::Widen(name).c_str())) {
                values.emplace(name, std::move(*text));
            }
        }
        registry.close(key);
    }
    return carpet::RememberedFrom(values, offered);
}

bool Write(const carpet::StoredValues& values, std::string* err) {
    Registry registry;
    if (!LoadRegistry(&registry, err)) {
        return false;
    }
    HKEY key = nullptr;
    // Opens the key if it exists already. Registry calls return their error code directly, so
    // status is used and not GetLastError.
    LSTATUS status = registry.create(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        *err = forms::SystemErrorText(static_cast<DWORD>(status));
        return false;
    }
    for (const auto& [name, value] : values) {
        const std::wstring text = forms::Widen(value);
        // The size is in bytes and counts the terminating NUL: "ab" is stored as (2 + 1) * 2 = 6
        // bytes.
        status = registry.set(key, forms::Widen(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS) {
            *err = forms::SystemErrorText(static_cast<DWORD>(status));
            // Values written before the failing one stay written; the key is closed on this path
            // too.
            break;
        }
    }
    registry.close(key);
    return status == ERROR_SUCCESS;
}

}  // namespace settings
