// The window and the program in the language of the user's display settings: run under
// Wine with LANG naming it, as CARPET_EXPECTED_LANGUAGE says which it should be.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "carpet/texts.hpp"
#include "form1.hpp"
#include "form_fixture.hpp"
#include "language.hpp"
#include "menu_contract.hpp"
#include "text_fit.hpp"
#include "top_windows.hpp"

namespace {

using carpet::texts::Text;

std::string Expected() {
    const char* language = std::getenv("CARPET_EXPECTED_LANGUAGE");
    return language == nullptr ? "" : language;
}

// What each language's window says, written out, so that the catalogue itself is tried.
struct Words {
    std::string_view language;
    std::string_view first_item;  // with its shortcut as the menu shows it
    std::string_view about_title;
};
constexpr Words kWords[] = {
    {"en", "&Copy picture\tCtrl+C", "About Carpet"},
    {"de", "Bild &kopieren\tStrg+C", "\u00dcber Carpet"},
    {"ja", "\u753b\u50cf\u3092\u30b3\u30d4\u30fc(&C)\tCtrl+C", "Carpet \u306b\u3064\u3044\u3066"},
};

const Words& WordsOf(std::string_view language) {
    for (const Words& words : kWords) {
        if (words.language == language) {
            return words;
        }
    }
    ADD_FAILURE() << "no words for " << language;
    return kWords[0];
}

std::wstring TextOf(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

class LanguageTest : public win32_test::FormTest {
  protected:
    static void SetUpTestSuite() {
        UseUserLanguage();  // as the program does first
        FormTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() { carpet::texts::SetLanguage("en"); }
};

TEST_F(LanguageTest, TheUsersDisplayLanguageChoosesTheCatalogue) {
    ASSERT_FALSE(Expected().empty()) << "CARPET_EXPECTED_LANGUAGE is not set";
    const std::vector<std::string> languages = UserLanguages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(carpet::texts::Language(), Expected()) << "the user's first is " << languages[0];
}

TEST_F(LanguageTest, TheMenuAndTheAboutBoxSpeakIt) {
    // A box of another title would wait for an answer that never comes.
    ASSERT_EQ(carpet::texts::Language(), Expected());
    const Words& words = WordsOf(Expected());
    // Nothing on the clipboard, whatever an earlier test left there: Paste is disabled.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    Press();
    std::vector<std::string> items;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < 500 && !done; ++i) {
            if (const HWND popup = win32_test::ShownMenu(); popup != nullptr) {
                items = win32_test::MenuItems(
                    reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)));
                PostMessageW(form_->Handle(), WM_CANCELMODE, 0, 0);
                return;
            }
            Sleep(10);
        }
    });
    win32_test::TypeKeys({VK_SHIFT, VK_F10});
    win32_test::PumpUntil([&] { return !items.empty(); });
    done = true;
    reader.join();
    ASSERT_FALSE(items.empty()) << "no menu";
    EXPECT_EQ(items, carpet_test::ExpectedWindowMenu({.carpet_shown = true}));
    EXPECT_EQ(items.front(), words.first_item);

    // The About box, and whether its texts fit their controls at their font.
    std::vector<std::string> clipped;
    win32_test::WhenShown about(forms::Widen(words.about_title), [&clipped](HWND box) {
        EnumChildWindows(box, win32_test::HeldWhole, reinterpret_cast<LPARAM>(&clipped));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    Key(VK_F1);
    EXPECT_TRUE(about.Seen()) << "no About box titled " << words.about_title;
    EXPECT_EQ(clipped, std::vector<std::string>{});
    // The window's own names stay as they are.
    EXPECT_EQ(TextOf(Window()), L"Form1");
    EXPECT_EQ(TextOf(Button()), L"Button1");
}

// The program itself, started as a user starts it, in the language it inherits.
TEST(LanguageProgram, TheProgramsAboutBoxSpeaksIt) {
    const Words& words = WordsOf(Expected());
    wchar_t path[MAX_PATH] = {};
    const std::string program = "Z:" CARPET_EXE_PATH;
    MultiByteToWideChar(CP_UTF8, 0, program.c_str(), -1, path, MAX_PATH);
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    std::wstring command = L"\"" + std::wstring(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    WaitForInputIdle(process.hProcess, 10000);
    const auto find = [&](const std::wstring& caption) {
        HWND found = nullptr;
        for (int attempt = 0; attempt < 300 && found == nullptr; ++attempt) {
            found = win32_test::FindTopWindow(process.dwProcessId, [&](HWND window) {
                wchar_t text[128] = {};
                GetWindowTextW(window, text, 128);
                return IsWindowVisible(window) && caption == text;
            });
            Sleep(found == nullptr ? 100 : 0);
        }
        return found;
    };
    const HWND window = find(L"Form1");
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_COMMAND, kAboutCommand, 0);
    const HWND about = find(forms::Widen(words.about_title));
    EXPECT_NE(about, nullptr) << "no About box titled " << words.about_title;
    if (about != nullptr) {
        PostMessageW(about, WM_COMMAND, IDOK, 0);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
