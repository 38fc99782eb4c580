#include <windows.h>

#include <string>

#include "form1.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    forms::Application.Initialize();
    if (std::string err; !forms::Application.CreateForm(Form1, &err)) {
        MessageBoxW(nullptr, forms::Widen(err).c_str(), L"Carpet cannot start",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    forms::Application.Run();
    return 0;
}
