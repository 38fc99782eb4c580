#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "carpet/texts.hpp"
#include "form1.hpp"
#include "form1_layout.hpp"
#include "forms/application.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "language.hpp"

namespace {

// What follows the program's name on its command line: "carpet.exe FILE", as a file
// manager's "Open with" and a drop on the program's icon start it. shell32 is loaded only
// when there is something to read, so a plain start stays as quick as before.
bool CommandLineFiles(std::vector<std::wstring>* files, std::string* err) {
    const wchar_t* line = GetCommandLineW();
    // The program's name: quoted, or up to the first blank.
    if (*line == L'"') {
        for (++line; *line != L'\0' && *line != L'"'; ++line) {
        }
        if (*line == L'"') {
            ++line;
        }
    } else {
        for (; *line != L'\0' && *line != L' ' && *line != L'\t'; ++line) {
        }
    }
    for (; *line == L' ' || *line == L'\t'; ++line) {
    }
    if (*line == L'\0') {
        return true;
    }
    static forms::SystemFunction<decltype(::CommandLineToArgvW)> split{L"shell32.dll",
                                                                       "CommandLineToArgvW"};
    decltype(::CommandLineToArgvW)* split_line = nullptr;
    if (!split.Load(&split_line, err)) {
        return false;
    }
    int count = 0;
    wchar_t** arguments = split_line(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    files->assign(arguments + 1, arguments + count);
    LocalFree(arguments);
    return true;
}

int Fail(std::string_view title, const std::string& err) {
    MessageBoxW(nullptr, forms::Widen(err).c_str(), forms::Widen(title).c_str(),
                MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    UseUserLanguage();
    std::string err;
    std::vector<std::wstring> files;
    if (!CommandLineFiles(&files, &err) || !forms::Application.Initialize(&err) ||
        !forms::Application.CreateForm(Form1, &err)) {
        return Fail(carpet::texts::Get(carpet::texts::Text::kCannotStartTitle), err);
    }
    if (!files.empty()) {
        forms::Application.OnStarted = [&files] { Form1->OpenCommandLineFiles(files); };
    }
    if (!forms::Application.Run(&err)) {
        return Fail(carpet::texts::Get(carpet::texts::Text::kProgramTitle), err);
    }
    return 0;
}
