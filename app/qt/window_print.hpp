#pragma once

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <memory>
#include <optional>

#include "carpet/colours.hpp"
#include "carpet/pattern.hpp"
#include "colour_buttons.hpp"

// The print dialog with a page of its own for the colours the carpet is printed in, the
// export dialog's buttons. It starts with the carpet's own colours where it names any,
// else with what an export or a print chose last; Print keeps what it chose for the next
// export or print, and refuses the same colour twice, staying open.
class PrintDialog final : public QPrintDialog {
  public:
    PrintDialog(QPrinter* printer, QWidget* parent,
                const std::optional<carpet::Colours>& shown_colours);

    // The colours page, a tab among the dialog's options, and its buttons.
    QWidget* const ColoursPage;
    ColourButtons* const ColourRow;

    const carpet::Colours& ChosenColours() const { return ColourRow->Chosen(); }

    void accept() override;
};

// Print: the print dialog, then the carpet on screen on the printer's page.
class WindowPrint final {
  public:
    explicit WindowPrint(QWidget* window) : window_(window) {}
    WindowPrint(const WindowPrint&) = delete;
    WindowPrint& operator=(const WindowPrint&) = delete;

    // The printer the print dialog sets up, kept for the window's life as its settings.
    QPrinter& Printer();
    // Asks where, how and in which colours, then prints the carpet of this pattern; says
    // why when the printer refuses. The colours are the carpet's own, where it names any.
    void Ask(const carpet::Pattern& pattern, const std::optional<carpet::Colours>& colours);
    // Draws the carpet on the printer's page: centred on the printable area, square and
    // as large as fits, at the printer's resolution with depth auto for it.
    static bool PrintOn(QPrinter& printer, const carpet::Pattern& pattern,
                        const carpet::Colours& colours);

  private:
    QWidget* const window_;
    std::unique_ptr<QPrinter> printer_;
};
