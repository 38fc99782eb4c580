// "Set as desktop background" as a user chooses it, by keys in the drawing area's menu:
// the picture in %LOCALAPPDATA%\Carpet at the screen's size, carpet-render's square centred
// in it, and the path the system keeps.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "carpet/raster_canvas.hpp"
#include "carpet/screen_picture.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "form_fixture.hpp"
#include "forms/text.hpp"
#include "png_pixels.hpp"
#include "shown_text.hpp"
#include "wallpaper.hpp"

namespace {

// The pattern of the pictures carpet-render drew to compare with.
constexpr const char* kReferencePattern = "101011110";

using win32_test::Narrow;
using win32_test::PumpUntil;
using win32_test::TypeKeys;

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the user's registry says the background is.
std::wstring RegistryWallpaper() {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

std::wstring SystemWallpaper() {
    wchar_t value[MAX_PATH] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, value, 0);
    return value;
}

// The access key a caption marks with "&", as a key code.
WORD AccessKeyOf(const std::wstring& caption) {
    const std::size_t at = caption.find(L'&');
    return static_cast<WORD>(towupper(caption.at(at + 1)));
}

class WallpaperTest : public win32_test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        kept_ = SystemWallpaper();
    }
    // The prefix's background as it was, for the tests after.
    void TearDown() override {
        SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, kept_.data(), SPIF_UPDATEINIFILE);
        FormTest::TearDown();
    }

    // The menu opened with the menu key and the item chosen by its access key.
    void ChooseSetAsBackground() {
        std::atomic<bool> acted{false};
        const WORD key = AccessKeyOf(Tr(carpet::texts::Text::kSetWallpaperItem));
        std::thread actor([&] {
            for (int i = 0; i < 1000 && !acted; ++i) {
                if (win32_test::ShownMenu() != nullptr) {
                    TypeKeys({key});
                    acted = true;
                }
                Sleep(10);
            }
        });
        TypeKeys({VK_APPS});
        PumpUntil([&] { return acted.load(); });
        actor.join();
        PumpUntil([] { return win32_test::ShownMenu() == nullptr; });
        win32_test::Pump();
    }

    // The carpet a text names on the clipboard, pasted with Ctrl+V as a user pastes it.
    void PasteCarpet(const char* text) {
        ASSERT_TRUE(OpenClipboard(Window()));
        EmptyClipboard();
        const std::wstring wide = forms::Widen(text);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
        ASSERT_NE(memory, nullptr);
        std::copy_n(wide.c_str(), wide.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        TypeKeys({VK_CONTROL, 'V'});
        ASSERT_TRUE(PumpUntil([&] { return form_->Pattern().ToBits() == text; })) << text;
    }

    // Where the picture for this screen goes.
    std::wstring ExpectedPath(carpet::ScreenPicture* picture) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::string err;
        EXPECT_TRUE(wallpaper::ScreenSize(Window(), &width, &height, &err)) << err;
        EXPECT_TRUE(
            carpet::MakeScreenPicture(*form_->Presses().Shown(), width, height, picture, &err))
            << err;
        std::wstring folder;
        EXPECT_TRUE(wallpaper::PictureFolder(&folder, &err)) << err;
        return folder + L"\\" + forms::Widen(carpet::ScreenPictureFileName(*picture));
    }

    std::wstring kept_;
};

// carpet-render's picture of the reference pattern at the square's size, depth auto: drawn
// for the suite's 1280 x 1024 screen.
std::vector<carpet::Pixel> RenderedSquare(std::int32_t side) {
    std::wstring name =
        L"Z:" + forms::Widen(std::string(CARPET_REFERENCES) + "/carpet-" + kReferencePattern + "-" +
                             std::to_string(side) + "-auto.png");
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return win32_test::DecodePng(win32_test::ReadFileBytes(name));
}

// That square centred in white; empty where carpet-render drew none of that size.
std::vector<carpet::Pixel> Expected(const carpet::ScreenPicture& picture) {
    const std::int32_t side = *picture.carpet.size;
    const std::vector<carpet::Pixel> square = RenderedSquare(side);
    if (square.size() !=
        std::size_t{static_cast<std::uint32_t>(side)} * static_cast<std::uint32_t>(side)) {
        return {};
    }
    std::vector<carpet::Pixel> pixels(std::size_t{picture.frame.width} * picture.frame.height,
                                      carpet::kWhite);
    for (std::int32_t y = 0; y < side; ++y) {
        std::copy_n(square.begin() + std::ptrdiff_t{y} * side, side,
                    pixels.begin() + (std::ptrdiff_t{y} + picture.frame.top) * picture.frame.width +
                        picture.frame.left);
    }
    return pixels;
}

// Grayed before the first carpet; after it, chosen by keys, the file holds the screen's
// picture, carpet-render's square in white, and the registry and the system name it. The screen's
// monitor is the one the window is on; Wine's virtual display is one monitor, the size of the
// screen.
TEST_F(WallpaperTest, TheMenuSetsTheScreensPictureAsTheBackground) {
    EXPECT_FALSE(form_->WallpaperItem.Enabled);
    PasteCarpet(kReferencePattern);
    ASSERT_TRUE(form_->WallpaperItem.Enabled);
    carpet::ScreenPicture picture;
    const std::wstring path = ExpectedPath(&picture);
    EXPECT_EQ(picture.frame.width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(picture.frame.height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
    DeleteFileW(path.c_str());

    ChooseSetAsBackground();
    ASSERT_TRUE(PumpUntil([&] { return RegistryWallpaper() == path; }))
        << Narrow(RegistryWallpaper()) << " and not " << Narrow(path);
    EXPECT_EQ(SystemWallpaper(), path);
    const std::string file = ReadFile(path);
    const std::vector<carpet::Pixel> expected = Expected(picture);
    ASSERT_FALSE(expected.empty()) << "no picture of carpet-render's at " << *picture.carpet.size
                                   << " pixels: the tests run on a 1280 x 1024 screen";
    EXPECT_TRUE(win32_test::DecodePng(file) == expected)
        << "the picture differs from carpet-render's";
    EXPECT_EQ(GetFocus(), Button());
    DeleteFileW(path.c_str());
}

// The background is in the colours the next export would start from: those chosen last,
// kept between runs.
TEST_F(WallpaperTest, ThePictureIsInTheColoursChosenLast) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Carpet", L"ExportColours", REG_SZ,
                              L"#1a2b3c,#f0e0d0", sizeof L"#1a2b3c,#f0e0d0"),
              ERROR_SUCCESS);
    form_.reset();
    OpenForm();
    PasteCarpet(kReferencePattern);
    carpet::ScreenPicture picture;
    const std::wstring path = ExpectedPath(&picture);
    DeleteFileW(path.c_str());
    ChooseSetAsBackground();
    ASSERT_TRUE(PumpUntil([&] { return RegistryWallpaper() == path; }));
    std::vector<carpet::Pixel> expected = Expected(picture);
    ASSERT_FALSE(expected.empty());
    for (carpet::Pixel& pixel : expected) {
        pixel = pixel == carpet::kBlack ? carpet::Pixel{0x1A2B3C} : carpet::Pixel{0xF0E0D0};
    }
    EXPECT_TRUE(win32_test::DecodePng(ReadFile(path)) == expected)
        << "the picture is not carpet-render's in the colours chosen";
    DeleteFileW(path.c_str());
}

// A picture that cannot be written sets nothing and says so, naming the file.
TEST_F(WallpaperTest, APictureThatCannotBeWrittenLeavesTheBackgroundAsItWas) {
    Press();
    carpet::ScreenPicture picture;
    const std::wstring path = ExpectedPath(&picture);
    DeleteFileW(path.c_str());
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));  // in the file's way
    const std::wstring before = RegistryWallpaper();
    win32_test::MessageBoxReader box(Tr(carpet::texts::Text::kWallpaperFailedTitle));
    ChooseSetAsBackground();
    // The box runs its own loop inside the menu's command, so it has closed by now.
    ASSERT_TRUE(box.Seen());
    EXPECT_NE(box.Text().find(path), std::wstring::npos) << Narrow(box.Text());
    EXPECT_EQ(RegistryWallpaper(), before);
    RemoveDirectoryW(path.c_str());
}

}  // namespace
