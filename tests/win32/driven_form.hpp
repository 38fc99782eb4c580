#pragma once

// A form shown modally while another thread acts as its user.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "forms/form.hpp"

namespace win32_test {

// ShowModal's answer, while a thread waits for the form's window (by its class), lets it
// settle, then hands it to act; a window that never shows is left alone.
inline bool ShowModalActedOn(forms::TForm& form, const wchar_t* class_name,
                             const std::function<void(HWND)>& act, int* result, std::string* err) {
    std::atomic<bool> stop{false};
    std::thread user([&] {
        HWND window = nullptr;
        for (int i = 0; i < 500 && !stop && window == nullptr; ++i) {
            Sleep(10);
            window = FindWindowW(class_name, nullptr);
        }
        if (window != nullptr) {
            Sleep(200);
            act(window);
        }
    });
    const bool shown = form.ShowModal(nullptr, result, err);
    stop = true;
    user.join();
    return shown;
}

}  // namespace win32_test
