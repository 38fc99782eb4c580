#pragma once

#include <QDialog>
#include <concepts>
#include <utility>

#include "x11_requests.hpp"

// Runs a modal window (a dialog, a message box, a menu) to its end: on X11 Xlib then
// forgets the requests Qt sent for it (x11_requests.hpp), however run returns. Every
// modal window of the program runs through here.
template <std::invocable Run>
decltype(auto) RunModal(Run&& run) {
    struct Forget {
        Forget() = default;
        Forget(const Forget&) = delete;
        Forget& operator=(const Forget&) = delete;
        ~Forget() { ForgetSentX11Requests(); }
    } forget;
    return std::forward<Run>(run)();
}

// The dialog's result: QDialog::Accepted or Rejected.
inline int RunModal(QDialog& dialog) {
    return RunModal([&dialog] { return dialog.exec(); });
}
