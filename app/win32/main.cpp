#include <windows.h>

#include <string>

#include "carpet/texts.hpp"
#include "form1.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    forms::Application.Initialize();
    if (std::wstring err; !forms::Application.CreateForm(Form1, &err)) {
        const std::wstring title =
            forms::Widen(carpet::texts::Get(carpet::texts::Text::kCannotStartTitle));
        MessageBoxW(nullptr, err.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
    forms::Application.Run();
    return 0;
}
