/*
 * Starts the program: the language, the application, its form, then Run. The language is set first
 * so that a message about a failed start is already in it. A failure at any later step shows its
 * reason and makes the exit code 1.
 */
#include <windows.h>

#include <string>

#include "carpet/texts.hpp"
#include "form1.hpp"
#include "form1_layout.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"
#include "language.hpp"

namespace {

int Fail(std::string_view title, const std::string& err) {
    MessageBoxW(nullptr, forms::Widen(err).c_str(), forms::Widen(title).c_str(),
                MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    UseUserLanguage();
    std::string err;
    if (!forms::Application.Initialize(&err) || !forms::Application.CreateForm(Form1, &err)) {
        return Fail(carpet::texts::Get(carpet::texts::Text::kCannotStartTitle), err);
    }
    if (!forms::Application.Run(&err)) {
        return Fail(carpet::texts::Get(carpet::texts::Text::kProgramTitle), err);
    }
    return 0;
}
