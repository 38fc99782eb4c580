#include <windows.h>

#include "form1.hpp"
#include "forms/application.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    forms::Application.Initialize();
    forms::Application.CreateForm(Form1);
    forms::Application.Run();
    return 0;
}
