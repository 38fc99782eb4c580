#include <windows.h>

#include <string>

#include "form1.hpp"
#include "form1_layout.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"

namespace {

int Fail(const wchar_t* title, const std::string& err) {
    MessageBoxW(nullptr, forms::Widen(err).c_str(), title, MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::string err;
    if (!forms::Application.Initialize(&err) || !forms::Application.CreateForm(Form1, &err)) {
        return Fail(L"Carpet cannot start", err);
    }
    if (!forms::Application.Run(&err)) {
        return Fail(forms::Widen(form1::kProgramTitle).c_str(), err);
    }
    return 0;
}
