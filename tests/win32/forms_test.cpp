// The forms layer's one command table: each WM_COMMAND reaches the handler of its
// source and id, and only that one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "forms/application.hpp"
#include "forms/controls.hpp"
#include "forms/form.hpp"
#include "forms/menus.hpp"
#include "forms/text.hpp"

namespace {

// The id the form gives its first button.
constexpr int kButtonId = 100;

// A button and a menu item that share an id, counting what each handler ran.
class SharedIdForm : public forms::TForm {
  public:
    SharedIdForm()
        : TForm(L"SharedIdForm", L"Shared id", 100, 100, 300, 200),
          Button(*this, 200, 8, 75, 25, L"Button"),
          Box(*this, 8, 8, 100, 100),
          Item(kButtonId, L"Item", forms::scCtrl | 'K') {
        Button.OnClick = [this](forms::TObject*) { ++button_clicks; };
        Item.OnClick = [this](forms::TObject*) { ++item_clicks; };
        Menu.Add(Item);
        Box.PopupMenu = &Menu;
    }

    forms::TButton Button;
    forms::TPaintBox Box;
    forms::TPopupMenu Menu;
    forms::TMenuItem Item;
    int button_clicks = 0;
    int item_clicks = 0;
};

TEST(CommandTable, EachCommandReachesTheHandlerOfItsSourceAlone) {
    std::string err;
    ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
    SharedIdForm form;
    ASSERT_TRUE(form.CreateHandle(&err)) << err;
    ASSERT_EQ(GetDlgCtrlID(form.Button.Handle()), kButtonId);
    const auto button = reinterpret_cast<LPARAM>(form.Button.Handle());

    const struct {
        const char* what;
        WPARAM wparam;
        LPARAM lparam;
        int button_clicks;
        int item_clicks;
    } cases[] = {
        {"the button's click", MAKEWPARAM(kButtonId, BN_CLICKED), button, 1, 0},
        {"the menu's command", MAKEWPARAM(kButtonId, 0), 0, 0, 1},
        {"another notification of the button", MAKEWPARAM(kButtonId, BN_DOUBLECLICKED), button, 0,
         0},
        {"an accelerator's command (the form has no table)", MAKEWPARAM(kButtonId, 1), 0, 0, 0},
        {"a menu command nobody registered", MAKEWPARAM(kButtonId + 1, 0), 0, 0, 0},
    };
    for (const auto& c : cases) {
        form.button_clicks = form.item_clicks = 0;
        SendMessageW(form.Handle(), WM_COMMAND, c.wparam, c.lparam);
        EXPECT_EQ(form.button_clicks, c.button_clicks) << c.what;
        EXPECT_EQ(form.item_clicks, c.item_clicks) << c.what;
    }

    // A real click, through the button itself.
    form.button_clicks = form.item_clicks = 0;
    SendMessageW(form.Button.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form.button_clicks, 1);
    EXPECT_EQ(form.item_clicks, 0);
}

TEST(CommandTable, ADisabledItemRunsNeitherFromTheTableNorItsShortcut) {
    std::string err;
    ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
    SharedIdForm form;
    ASSERT_TRUE(form.CreateHandle(&err)) << err;
    form.Item.Enabled = false;
    EXPECT_TRUE(form.RunCommand(forms::CommandSource::kMenu, kButtonId));
    MSG key{form.Button.Handle(), WM_KEYDOWN, 'K', 1, 0, {}};
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    EXPECT_TRUE(form.IsShortCut(key)) << "the shortcut is used up, doing nothing";
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(form.item_clicks, 0);
}

// A window the system refuses is reported with its reason, not shown half made: by
// CreateHandle, and by Show, which creates it when it is not there yet.
TEST(CreateHandle, AWindowTheSystemRefusesIsReportedWithItsReason) {
    std::string err;
    ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
    const struct {
        const char* what;
        bool (*make)(forms::TForm& form, std::string* err);
    } ways[] = {
        {"CreateHandle",
         [](forms::TForm& form, std::string* why) { return form.CreateHandle(why); }},
        {"Show", [](forms::TForm& form, std::string* why) { return form.Show(why); }},
    };
    for (const auto& way : ways) {
        // A window class needs a name.
        forms::TForm form(L"", L"Refused", 0, 0, 100, 100);
        err.clear();
        EXPECT_FALSE(way.make(form, &err)) << way.what;
        EXPECT_EQ(form.Handle(), nullptr) << way.what;
        EXPECT_NE(err.find("window class"), std::string::npos) << way.what << ": " << err;
    }
}

}  // namespace
