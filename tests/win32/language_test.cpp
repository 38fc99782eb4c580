// The window and the program in the language of the user's display settings: run under
// Wine with LANG naming it, as CARPET_EXPECTED_LANGUAGE says which it should be.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "carpet/texts.hpp"
#include "clipboard.hpp"
#include "file_dialogs.hpp"
#include "form1.hpp"
#include "form_fixture.hpp"
#include "forms/system_library.hpp"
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
// The words of a text between its placeholders: what a reason filled from it holds.
std::vector<std::string> PiecesOf(std::string_view text) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            pieces.emplace_back();
            i = close;
        } else {
            pieces.back() += text[i];
        }
    }
    std::erase_if(pieces, [](const std::string& piece) { return piece.size() < 4; });
    return pieces;
}

// Failures of the system that are rare for a user, provoked: each reason is worded in
// the user's language, the texts it is made of too, and none of their English shows.
TEST_F(LanguageTest, RareSystemFailuresAreToldInIt) {
    ASSERT_EQ(carpet::texts::Language(), Expected());
    const struct {
        const char* name;
        std::function<bool(std::string*)> provoke;
        std::vector<Text> texts;
    } cases[] = {
        {"a library the system lacks",
         [](std::string* err) {
             FARPROC found = nullptr;
             return forms::FindSystemFunction(L"carpet-no-such-library.dll", "Run", &found, err);
         },
         {Text::kLibraryNotLoaded}},
        {"a function the library lacks",
         [](std::string* err) {
             FARPROC found = nullptr;
             return forms::FindSystemFunction(L"kernel32.dll", "CarpetNoSuchFunction", &found, err);
         },
         {Text::kLibraryLacks}},
        {"an error the system has no words for",
         [](std::string* err) {
             // The customer bit: no system message has such a code.
             *err = forms::SystemErrorText(0x2000CA57);
             return false;
         },
         {Text::kSystemErrorCode}},
        {"a folder the shell does not know",
         [](std::string* err) {
             constexpr KNOWNFOLDERID kNoSuchFolder = {
                 0xCA4BE700, 0x5EED, 0x4C0F, {0x9A, 0x11, 0x00, 0xCA, 0x4B, 0xE7, 0x00, 0x01}};
             std::wstring folder;
             return KnownFolder(kNoSuchFolder, &folder, err);
         },
         {Text::kShellNoSuchFolder}},
        {"a copy of neither a bitmap nor a PNG",
         [](std::string* err) { return clipboard::PutPicture(nullptr, {}, "", err); },
         {Text::kClipboardRefusedBoth, Text::kClipboardNoBitmap, Text::kClipboardNoPng}},
    };
    for (const auto& c : cases) {
        std::string err;
        ASSERT_FALSE(c.provoke(&err)) << c.name;
        for (const Text text : c.texts) {
            for (const std::string& word : PiecesOf(carpet::texts::Get(text))) {
                EXPECT_NE(err.find(word), std::string::npos) << c.name << ": " << err;
            }
            if (Expected() != "en") {
                for (const std::string& word : PiecesOf(carpet::texts::Get("en", text))) {
                    EXPECT_EQ(err.find(word), std::string::npos) << c.name << ": " << err;
                }
            }
        }
    }
}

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
