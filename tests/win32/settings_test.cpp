// What the window keeps between runs in HKCU\Software\Carpet, as a user meets it: the
// export dialog's choices and the last folder are written there, read by the next window,
// and a value a user or another program damaged is read as the default.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "export_dialog.hpp"
#include "file_dialogs.hpp"
#include "form_fixture.hpp"
#include "forms/text.hpp"
#include "settings.hpp"
#include "shown_text.hpp"
#include "temp_folder.hpp"

namespace {

using win32_test::Narrow;
using win32_test::PumpUntil;
using win32_test::TypeKeys;

void ForgetEverything() {
    RegDeleteTreeW(HKEY_CURRENT_USER, settings::kKeyPath);
}

// A value of any type, written as another program might.
void WriteValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, settings::kKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void WriteText(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    WriteValue(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// A REG_SZ value as the registry holds it; none when missing or of another type.
std::optional<std::wstring> StoredText(const wchar_t* name) {
    wchar_t text[1024] = {};
    DWORD bytes = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, settings::kKeyPath, name, RRF_RT_REG_SZ, nullptr, text,
                     &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(text);
}

class SettingsTest : public win32_test::FormTest {
  protected:
    void TearDown() override { ForgetEverything(); }

    carpet_test::TempFolder temp_folder_{"carpet-settings-test"};
    const std::wstring folder_ = temp_folder_.Path().wstring();
};

// Each of these is read as the defaults, in the window the next run opens and in the
// folder its dialogs start in. Run before any dialog of this process chose a folder.
TEST_F(SettingsTest, ADamagedOrHostileValueIsReadAsTheDefault) {
    const std::wstring default_folder = DialogStartFolder();
    const DWORD number = 1000;
    const std::wstring huge(1 << 20, L'7');
    const std::wstring huge_folder = folder_ + L"\\" + std::wstring(5000, L'a');
    const wchar_t unterminated[] = {L'1', L'0', L'0', L'0'};
    const wchar_t with_nul[] =
        L"10\0"
        L"00";
    const BYTE binary[] = {0xff, 0xfe, 0x00, 0xd8, 0x41};
    const struct {
        const char* what;
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD bytes;
    } cases[] = {
        {"a size as a REG_DWORD", L"ExportSize", REG_DWORD, &number, sizeof number},
        {"a depth as a REG_DWORD", L"ExportDepth", REG_DWORD, &number, sizeof number},
        {"a size of a million digits", L"ExportSize", REG_SZ, huge.c_str(),
         static_cast<DWORD>((huge.size() + 1) * sizeof(wchar_t))},
        {"a folder too long", L"LastFolder", REG_SZ, huge_folder.c_str(),
         static_cast<DWORD>((huge_folder.size() + 1) * sizeof(wchar_t))},
        {"a size as REG_EXPAND_SZ", L"ExportSize", REG_EXPAND_SZ, L"1000", 5 * sizeof(wchar_t)},
        {"a size as REG_MULTI_SZ", L"ExportSize", REG_MULTI_SZ, L"1000\0", 6 * sizeof(wchar_t)},
        {"a type as REG_BINARY", L"ExportType", REG_BINARY, binary, sizeof binary},
        {"a folder as REG_BINARY", L"LastFolder", REG_BINARY, binary, sizeof binary},
        {"a size with a NUL inside", L"ExportSize", REG_SZ, with_nul, sizeof with_nul},
        {"an odd number of bytes", L"ExportSize", REG_SZ, L"1000", 3},
        {"a size out of range", L"ExportSize", REG_SZ, L"70000", 6 * sizeof(wchar_t)},
        {"a depth of thirteen digits", L"ExportDepth", REG_SZ, L"9999999999999",
         14 * sizeof(wchar_t)},
        {"a type the window does not offer", L"ExportType", REG_SZ, L"gif", 4 * sizeof(wchar_t)},
        {"a relative folder", L"LastFolder", REG_SZ, L"Pictures", 9 * sizeof(wchar_t)},
        {"a folder that is not there", L"LastFolder", REG_SZ, L"C:\\no\\such\\folder",
         18 * sizeof(wchar_t)},
        {"a folder with a line break", L"LastFolder", REG_SZ, L"C:\\a\r\nb", 8 * sizeof(wchar_t)},
        {"an empty value", L"ExportSize", REG_SZ, L"", sizeof(wchar_t)},
    };
    for (const auto& c : cases) {
        ForgetEverything();
        WriteValue(c.name, c.type, c.data, c.bytes);
        OpenForm();  // as the next run opens it
        const ExportChoice start = form_->LastExportChoice();
        EXPECT_EQ(start.size, 4096) << c.what;
        EXPECT_EQ(start.depth, std::nullopt) << c.what;
        EXPECT_EQ(start.type, carpet::FileType::kPng) << c.what;
        EXPECT_EQ(DialogStartFolder(), default_folder) << c.what;
    }
    // A value without its NUL, as RegSetValueExW takes it, is read as it is.
    ForgetEverything();
    WriteValue(L"ExportSize", REG_SZ, unterminated, sizeof unterminated);
    WriteText(L"LastFolder", folder_);
    OpenForm();
    EXPECT_EQ(form_->LastExportChoice().size, 1000);
    EXPECT_EQ(DialogStartFolder(), folder_);
    // A PDF, which the window exports too, is kept.
    ForgetEverything();
    WriteText(L"ExportType", L"pdf");
    OpenForm();
    EXPECT_EQ(form_->LastExportChoice().type, carpet::FileType::kPdf);
}

// The export dialog as a user drives it, then the save dialog: both are kept, in values a
// user can read with regedit, and the next window starts from them.
TEST_F(SettingsTest, TheExportChoiceAndTheFolderUsedAreKeptForTheNextRun) {
    SendMessageW(Button(), BM_CLICK, 0, 0);
    win32_test::Pump();
    const std::wstring path = folder_ + L"\\poster.svg";
    const std::wstring title = Tr(carpet::texts::Text::kExportDialogTitle);
    win32_test::WhenShown dialog(title, [](HWND) {
        Sleep(150);
        TypeKeys({VK_MENU, 'S'});
        Sleep(150);
        TypeKeys({VK_END});
        for (int i = 0; i < 6; ++i) {
            TypeKeys({VK_BACK});
        }
        for (const WORD digit : {'1', '2', '3', '4'}) {
            TypeKeys({digit});
        }
        Sleep(150);
        // The depth's third item is 3 (after Auto, 1, 2); the type's second is SVG.
        TypeKeys({VK_MENU, 'D'});
        Sleep(150);
        TypeKeys({VK_HOME});
        for (int i = 0; i < 3; ++i) {
            TypeKeys({VK_DOWN});
        }
        Sleep(150);
        TypeKeys({VK_MENU, 'T'});
        Sleep(150);
        TypeKeys({VK_HOME});
        TypeKeys({VK_DOWN});
        Sleep(150);
        TypeKeys({VK_RETURN});
    });
    const auto is_save_dialog = [](HWND window) {
        return GetDlgItem(window, 0x47c) != nullptr || GetDlgItem(window, 0x480) != nullptr;
    };
    win32_test::WhenShown save(title, is_save_dialog, [&path](HWND window) {
        SetDlgItemTextW(window, 0x47c, path.c_str());
        SetDlgItemTextW(window, 0x480, path.c_str());
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    });
    TypeKeys({VK_CONTROL, 'E'});
    ASSERT_TRUE(PumpUntil([&] { return dialog.Acted() && save.Acted(); }, 20000));
    ASSERT_TRUE(PumpUntil([&] {
        return !form_->Exporting() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }));

    EXPECT_EQ(StoredText(L"ExportSize"), L"1234");
    EXPECT_EQ(StoredText(L"ExportDepth"), L"3");
    EXPECT_EQ(StoredText(L"ExportType"), L"svg");
    EXPECT_EQ(StoredText(L"LastFolder"), folder_);
    EXPECT_EQ(DialogStartFolder(), folder_);

    OpenForm();
    const ExportChoice start = form_->LastExportChoice();
    EXPECT_EQ(start.size, 1234);
    EXPECT_EQ(start.depth, 3);
    EXPECT_EQ(start.type, carpet::FileType::kSvg);
    // The dialog shows them.
    std::wstring shown;
    win32_test::WhenShown again(title, [&shown](HWND window) {
        shown = win32_test::ChildText(window);
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(Button(), BM_CLICK, 0, 0);
    TypeKeys({VK_CONTROL, 'E'});
    ASSERT_TRUE(PumpUntil([&] { return again.Acted(); }));
    EXPECT_NE(shown.find(L"1234\n"), std::wstring::npos) << Narrow(shown);
    EXPECT_NE(shown.find(L"\n3\n"), std::wstring::npos) << Narrow(shown);
    EXPECT_NE(shown.find(Tr(carpet::texts::Text::kSvgFilter)), std::wstring::npos) << Narrow(shown);
}

}  // namespace
