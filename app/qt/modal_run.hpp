#pragma once

#include <QDialog>
#include <QPixmapCache>
#include <concepts>
#include <utility>

#include "x11_requests.hpp"

// Runs a modal window (a dialog, a message box, a menu) to its end, then lets go of what
// Qt keeps after it, however run returns:
// - on X11, Xlib's records of the requests Qt sent for it (x11_requests.hpp);
// - Qt's pixmap cache, which keeps the pixmaps drawn for each new window's icons under
//   keys of icons that go with the window, about 20 kB a save through the file dialog
//   (bench/qt_save_memory.cpp, keys); whatever else it held is drawn again when needed.
// Every modal window of the program runs through here.
template <std::invocable Run>
decltype(auto) RunModal(Run&& run) {
    struct AfterModal {
        AfterModal() = default;
        AfterModal(const AfterModal&) = delete;
        AfterModal& operator=(const AfterModal&) = delete;
        ~AfterModal() {
            ForgetSentX11Requests();
            QPixmapCache::clear();
        }
    } after;
    return std::forward<Run>(run)();
}

// The dialog's result: QDialog::Accepted or Rejected.
inline int RunModal(QDialog& dialog) {
    return RunModal([&dialog] { return dialog.exec(); });
}
