// The forms layer's one command table: each WM_COMMAND reaches the handler of its
// source and id, and only that one; a modal form of dialog controls, driven by keys; its
// tab order; and a timer, which ticks in any message loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "driven_form.hpp"
#include "forms/application.hpp"
#include "forms/controls.hpp"
#include "forms/dialog_controls.hpp"
#include "forms/form.hpp"
#include "forms/menus.hpp"
#include "forms/text.hpp"
#include "forms/timer.hpp"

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

// A number from 3 to 10 with its arrows, OK and Cancel.
class NumberForm : public forms::TForm {
  public:
    NumberForm()
        : TForm(L"NumberForm", L"Number", 100, 100, 240, 90),
          Label(*this, 8, 11, 60, 20, L"&Number:"),
          Edit(*this, 70, 8, 80, 23),
          UpDown(*this),
          Cancel(*this, 155, 50, 75, 25, L"Cancel"),
          Ok(*this, 70, 50, 75, 25, L"OK") {
        BorderStyle = forms::TBorderStyle::bsDialog;
        Edit.NumbersOnly = true;
        Edit.SetText(L"9");
        UpDown.Associate = &Edit;
        UpDown.Min = 3;
        UpDown.Max = 10;
        UpDown.Position = 9;
        Ok.ModalResult = forms::mrOk;
        Ok.Default = true;  // not the first button: Enter in the field presses it
        Cancel.ModalResult = forms::mrCancel;
        CancelButton = &Cancel;
    }

    forms::TLabel Label;
    forms::TEdit Edit;
    forms::TUpDown UpDown;
    // Cancel first in the tab order.
    forms::TButton Cancel;
    forms::TButton Ok;
};

void TypeKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> events;
    for (const bool up : {false, true}) {
        for (const WORD key : keys) {
            INPUT event{};
            event.type = INPUT_KEYBOARD;
            event.ki.wVk = key;
            event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            events.push_back(event);
        }
    }
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
    Sleep(100);
}

// The arrows (Up and Down in the field) step the number and stop at its range; letters
// are refused; Enter ends with the default button, OK, or with the focused one after Tab;
// Escape and the close box with Cancel. The field's text is selected when the form opens.
TEST(DialogControls, AModalFormOfThemAnswersTheKeysAsADialogDoes) {
    std::string err;
    ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
    const struct {
        const char* what;
        std::function<void(HWND)> keys;
        int result;
        const wchar_t* text;
    } cases[] = {
        {"Up twice, Enter",
         [](HWND) { TypeKeys({VK_UP}), TypeKeys({VK_UP}), TypeKeys({VK_RETURN}); }, forms::mrOk,
         L"10"},
        {"Down, letters, Enter",
         [](HWND) { TypeKeys({VK_DOWN}), TypeKeys({'X'}), TypeKeys({VK_RETURN}); }, forms::mrOk,
         L"8"},
        {"typed over the selection", [](HWND) { TypeKeys({'4'}), TypeKeys({VK_RETURN}); },
         forms::mrOk, L"4"},
        {"Tab to Cancel, Enter", [](HWND) { TypeKeys({VK_TAB}), TypeKeys({VK_RETURN}); },
         forms::mrCancel, L"9"},
        {"Tab twice to OK, Enter",
         [](HWND) { TypeKeys({VK_TAB}), TypeKeys({VK_TAB}), TypeKeys({VK_RETURN}); }, forms::mrOk,
         L"9"},
        {"Alt+N back to the field after Tab",
         [](HWND) {
             TypeKeys({VK_TAB}), TypeKeys({VK_MENU, 'N'}), TypeKeys({'5'}), TypeKeys({VK_RETURN});
         },
         forms::mrOk, L"5"},
        {"Escape", [](HWND) { TypeKeys({VK_ESCAPE}); }, forms::mrCancel, L"9"},
        {"the close box", [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); },
         forms::mrCancel, L"9"},
    };
    for (const auto& c : cases) {
        NumberForm form;
        int result = 0;
        const bool shown = win32_test::ShowModalActedOn(form, L"NumberForm", c.keys, &result, &err);
        ASSERT_TRUE(shown) << c.what << ": " << err;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(form.Edit.Text(), c.text) << c.what;
        EXPECT_EQ(form.UpDown.Position, std::stoi(c.text)) << c.what;
        EXPECT_EQ(form.Handle(), nullptr) << c.what << ": the window stayed";
    }
}

// A button, a labelled field and another button, constructed in that order; each button
// ends the form with a result of its own.
class MixedOrderForm : public forms::TForm {
  public:
    static constexpr int kFirstResult = 10;
    static constexpr int kLastResult = 20;

    MixedOrderForm()
        : TForm(L"MixedOrderForm", L"Mixed order", 100, 100, 320, 90),
          First(*this, 8, 8, 75, 25, L"First"),
          Label(*this, 90, 11, 60, 20, L"&Name:"),
          Edit(*this, 150, 8, 80, 23),
          Last(*this, 240, 8, 75, 25, L"Last") {
        BorderStyle = forms::TBorderStyle::bsDialog;
        First.ModalResult = kFirstResult;
        Last.ModalResult = kLastResult;
    }

    forms::TButton First;
    forms::TLabel Label;
    forms::TEdit Edit;
    forms::TButton Last;
};

// The focus starts on the first control constructed that takes it, and Tab and Shift+Tab
// go round the controls in the order they were constructed, whatever their kind.
TEST(TabOrder, FollowsTheOrderTheControlsWereConstructedIn) {
    std::string err;
    ASSERT_TRUE(forms::Application.Initialize(&err)) << err;
    const struct {
        const char* what;
        std::function<void()> keys;
        int result;
        const wchar_t* text;
    } cases[] = {
        {"Enter at once: the first button", [] { TypeKeys({VK_RETURN}); },
         MixedOrderForm::kFirstResult, L""},
        {"Tab to the field, typed, Tab, Enter: the last button",
         [] { TypeKeys({VK_TAB}), TypeKeys({'7'}), TypeKeys({VK_TAB}), TypeKeys({VK_RETURN}); },
         MixedOrderForm::kLastResult, L"7"},
        {"Tab three times: round to the first button",
         [] { TypeKeys({VK_TAB}), TypeKeys({VK_TAB}), TypeKeys({VK_TAB}), TypeKeys({VK_RETURN}); },
         MixedOrderForm::kFirstResult, L""},
        {"Shift+Tab: back round to the last button",
         [] {
             TypeKeys({VK_SHIFT, VK_TAB}), TypeKeys({VK_RETURN});
         },
         MixedOrderForm::kLastResult, L""},
        {"Shift+Tab twice: the field, then the close box",
         [] {
             TypeKeys({VK_SHIFT, VK_TAB}), TypeKeys({VK_SHIFT, VK_TAB}), TypeKeys({'8'});
         },
         forms::mrCancel, L"8"},
    };
    for (const auto& c : cases) {
        MixedOrderForm form;
        int result = 0;
        const bool shown = win32_test::ShowModalActedOn(
            form, L"MixedOrderForm",
            [&c](HWND window) {
                c.keys();
                // The close box, where the keys did not end the form.
                Sleep(300);
                PostMessageW(window, WM_CLOSE, 0, 0);
            },
            &result, &err);
        ASSERT_TRUE(shown) << c.what << ": " << err;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(form.Edit.Text(), c.text) << c.what;
    }
}

// A timer ticks inside a system message box's loop as in the program's own, and not
// once it is stopped.
TEST(Timer, TicksInAnyLoopUntilStopped) {
    std::string err;
    forms::TTimer timer;
    timer.Interval = 20;
    int ticks = 0;
    timer.OnTimer = [&ticks](forms::TObject*) { ++ticks; };
    ASSERT_TRUE(timer.SetEnabled(true, &err)) << err;
    std::thread closer([] {
        HWND box = nullptr;
        for (int i = 0; i < 500 && box == nullptr; ++i) {
            Sleep(10);
            box = FindWindowW(nullptr, L"Timer test");
        }
        Sleep(400);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    MessageBoxW(nullptr, L"Waiting", L"Timer test", MB_OK);
    closer.join();
    EXPECT_GT(ticks, 0) << "in the message box's loop";
    ASSERT_TRUE(timer.SetEnabled(false, &err)) << err;
    const int stopped_at = ticks;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 200) {
        forms::Application.ProcessMessages();
        Sleep(10);
    }
    EXPECT_EQ(ticks, stopped_at) << "after it was stopped";
}

}  // namespace
