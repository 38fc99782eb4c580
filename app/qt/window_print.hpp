#pragma once

#include <QPrinter>
#include <QWidget>
#include <memory>

#include "carpet/colours.hpp"
#include "carpet/pattern.hpp"

// Print: the print dialog, then the carpet on screen on the printer's page.
class WindowPrint final {
  public:
    explicit WindowPrint(QWidget* window) : window_(window) {}
    WindowPrint(const WindowPrint&) = delete;
    WindowPrint& operator=(const WindowPrint&) = delete;

    // The printer the print dialog sets up, kept for the window's life as its settings.
    QPrinter& Printer();
    // Asks where and how, then prints the carpet of this pattern in these colours; says
    // why when the printer refuses.
    void Ask(const carpet::Pattern& pattern, const carpet::Colours& colours);
    // Draws the carpet on the printer's page: centred on the printable area, square and
    // as large as fits, at the printer's resolution with depth auto for it.
    static bool PrintOn(QPrinter& printer, const carpet::Pattern& pattern,
                        const carpet::Colours& colours);

  private:
    QWidget* const window_;
    std::unique_ptr<QPrinter> printer_;
};
