/*
 * Words system errors for the user and looks up functions in system DLLs by name. A failed lookup
 * returns false with a reason, which for a DLL that does not load includes the system's own error
 * text.
 */
#include "forms/system_library.hpp"

#include "carpet/texts.hpp"
#include "forms/text.hpp"

namespace forms {

std::string SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason;
    // FormatMessageW allocated the buffer, so it is freed here; text stays null when the system
    // has no message for the code.
    if (text != nullptr) {
        reason = text;
        LocalFree(text);
    }
    // System messages usually end in a full stop and a line break. Both go, and one full stop is
    // put back below, so "Access is denied.\r\n" becomes "Access is denied."
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    if (reason.empty()) {
        wchar_t code[16];
        wsprintfW(code, L"0x%08lX", static_cast<unsigned long>(error));
        return carpet::texts::Format(carpet::texts::Text::kSystemErrorCode,
                                     {{"code", Narrow(code)}}) +
               ".";
    }
    return Narrow(reason) + ".";
}

bool FindSystemFunction(const wchar_t* dll, const char* name, FARPROC* function, std::string* err) {
    // A DLL already loaded is found again; a new one only in System32, never beside a
    // document the user opened.
    HMODULE module = GetModuleHandleW(dll);
    if (module == nullptr) {
        // The module is not freed here, so the function found in it stays callable after the
        // return.
        module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (module == nullptr) {
        *err = carpet::texts::Format(
            carpet::texts::Text::kLibraryNotLoaded,
            {{"library", Narrow(dll)}, {"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    *function = GetProcAddress(module, name);
    if (*function == nullptr) {
        *err = carpet::texts::Format(carpet::texts::Text::kLibraryLacks,
                                     {{"library", Narrow(dll)}, {"function", name}});
        return false;
    }
    return true;
}

}  // namespace forms
