// The emptiest Win32 programs that the Windows program is measured against, by the word
// given on the command line:
//   empty   a window of the main window's style, client size, title and place;
//   button  the same with Button1;
//   fill    the same with Button1, whose click paints the drawing area with one FillRect
//           through the window's DC (another colour each click).
// They import only kernel32, user32 and gdi32; only carpet_floor_win32_manifest carries a
// manifest, the Windows program's own.
#include <windows.h>

#include <cwchar>

#include "form1_layout.hpp"

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int kButtonId = 100;

bool fills_on_click = false;
bool dark = false;

void FillArea(HWND window) {
    const form1::Bounds& box = form1::kPaintBox;
    const RECT area{box.left, box.top, box.Right(), box.Bottom()};
    dark = !dark;
    HDC dc = GetDC(window);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(dark ? BLACK_BRUSH : WHITE_BRUSH)));
    ReleaseDC(window, dc);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED) {
                if (fills_on_click) {
                    FillArea(window);
                }
                return 0;
            }
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int show_command) {
    const bool with_button = std::wcsstr(command_line, L"button") != nullptr ||
                             std::wcsstr(command_line, L"fill") != nullptr;
    fills_on_click = std::wcsstr(command_line, L"fill") != nullptr;

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"CarpetFloor";
    if (RegisterClassExW(&window_class) == 0) {
        return 1;
    }
    RECT frame{0, 0, form1::kForm.width, form1::kForm.height};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    HWND window = CreateWindowExW(0, L"CarpetFloor", L"Form1", kStyle, form1::kForm.left,
                                  form1::kForm.top, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    if (with_button) {
        const form1::Bounds& b = form1::kButton;
        HWND button = CreateWindowExW(
            0, L"BUTTON", L"Button1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, b.left,
            b.top, b.width, b.height, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
        if (button == nullptr) {
            return 1;
        }
        SetFocus(button);
    }
    ShowWindow(window, show_command);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
