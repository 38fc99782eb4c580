#pragma once

#include <QDialog>
#include <concepts>
#include <utility>

// Lets go of what Qt keeps after a modal window:
// - on X11, Xlib's records of the requests Qt sent for it (x11_requests.hpp);
// - Qt's pixmap cache, which keeps the pixmaps drawn for each new window's icons under
//   keys of icons that go with the window, about 20 kB a save through the file dialog
//   (bench/qt_save_memory.cpp, keys); whatever else it held is drawn again when needed.
void LetGoAfterModal();

// Runs a modal window (a dialog, a message box, a menu) to its end, then lets go of what
// Qt keeps after it, however run returns. Every modal window of the program runs through
// here.
template <std::invocable Run>
decltype(auto) RunModal(Run&& run) {
    struct AfterModal {
        AfterModal() = default;
        AfterModal(const AfterModal&) = delete;
        AfterModal& operator=(const AfterModal&) = delete;
        ~AfterModal() { LetGoAfterModal(); }
    } after;
    return std::forward<Run>(run)();
}

// The dialog's result: QDialog::Accepted or Rejected.
inline int RunModal(QDialog& dialog) {
    return RunModal([&dialog] { return dialog.exec(); });
}
