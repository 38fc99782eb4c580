#pragma once

#include <windows.h>

#include <string>

namespace forms {

// The system's text for an error code (GetLastError's or an HRESULT), on one line, in
// UTF-8 as every reason is.
std::string SystemErrorText(DWORD error);

// A function of a system DLL, found in System32 alone, the DLL loaded on the first
// request: what the first frame does not need stays out of the program's imports.
bool FindSystemFunction(const wchar_t* dll, const char* name, FARPROC* function, std::string* err);

// One such function with its type, as decltype(::Name) gives it; found once.
template <class Function>
class SystemFunction {
  public:
    SystemFunction(const wchar_t* dll, const char* name) : dll_(dll), name_(name) {}

    bool Load(Function** function, std::string* err) {
        if (function_ == nullptr) {
            FARPROC found = nullptr;
            if (!FindSystemFunction(dll_, name_, &found, err)) {
                return false;
            }
            // Through void (*)(), which every function pointer may be cast from and to.
            function_ = reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(found));
        }
        *function = function_;
        return true;
    }

  private:
    const wchar_t* dll_;
    const char* name_;
    Function* function_ = nullptr;
};

}  // namespace forms
