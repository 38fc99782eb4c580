#include "window_print.hpp"

#include <QColor>
#include <QMessageBox>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "export_dialog.hpp"
#include "modal_run.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// A square on the page as two fills, the outline's colour and then the fill's inside it:
// on a printer the outline stays one of its own pixels wide, exactly where the window's is.
class PageCanvas final : public carpet::Canvas {
  public:
    PageCanvas(QPainter& painter, QPoint origin, const carpet::Colours& colours)
        : painter_(painter),
          origin_(origin),
          outline_(QColor::fromRgb(colours.outline)),
          fill_(QColor::fromRgb(colours.fill)) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        const QRect covered = QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)),
                                    QPoint(std::max(X1, X2) - 1, std::max(Y1, Y2) - 1))
                                  .translated(origin_);
        if (covered.isEmpty()) {
            return;
        }
        painter_.fillRect(covered, outline_);
        if (covered.width() > 2 && covered.height() > 2) {
            painter_.fillRect(covered.adjusted(1, 1, -1, -1), fill_);
        }
    }

  private:
    QPainter& painter_;
    QPoint origin_;
    QColor outline_;
    QColor fill_;
};

}  // namespace

PrintDialog::PrintDialog(QPrinter* printer, QWidget* parent,
                         const std::optional<carpet::Colours>& shown_colours)
    : QPrintDialog(printer, parent),
      ColoursPage(new QWidget(this)),
      ColourRow(new ColourButtons(ColoursPage,
                                  shown_colours.value_or(ExportDialog::LastChoice().colours))) {
    // A tab's title is its page's window title.
    ColoursPage->setWindowTitle(Tr(Text::kPrintColoursPage));
    auto* layout = new QVBoxLayout(ColoursPage);
    layout->addWidget(ColourRow);
    layout->addStretch();
    setOptionTabs({ColoursPage});
    // Tab goes from the tabs into the page, as it does into the dialog's own pages: the
    // page, made after them, would come last in the focus chain.
    for (QWidget* up = ColoursPage->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            setTabOrder(tabs->tabBar(), ColourRow->Outline);
            setTabOrder(ColourRow->Outline, ColourRow->Fill);
            setTabOrder(ColourRow->Fill, ColourRow->Swap);
            break;
        }
    }
}

void PrintDialog::accept() {
    if (!ColourRow->Acceptable(windowTitle())) {
        return;
    }
    carpet::RememberedExport last = ExportDialog::LastChoice();
    last.colours = ChosenColours();
    ExportDialog::KeepChoice(last);
    QPrintDialog::accept();
}

QPrinter& WindowPrint::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void WindowPrint::Ask(const carpet::Pattern& pattern,
                      const std::optional<carpet::Colours>& colours) {
    PrintDialog dialog(&Printer(), window_, colours);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    if (RunModal(dialog) == QDialog::Accepted &&
        !PrintOn(Printer(), pattern, dialog.ChosenColours())) {
        RunModal([this] {
            QMessageBox::warning(
                window_, Tr(Text::kPrintFailedTitle),
                Tr(Text::kPrintFailedText,
                   {{"reason", std::string(carpet::texts::Get(Text::kPrinterRefused))}}));
        });
    }
}

bool WindowPrint::PrintOn(QPrinter& printer, const carpet::Pattern& pattern,
                          const carpet::Colours& colours) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // The painter's origin is the printable area's corner, in the printer's pixels.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const int side = std::clamp(std::min(printable.width(), printable.height()),
                                carpet::kMinPictureSize, carpet::kMaxPictureSize);
    PageCanvas page(
        painter, QPoint((printable.width() - side) / 2, (printable.height() - side) / 2), colours);
    carpet::DrawSizedPicture(page, pattern, side, carpet::AutoDepth(side));
    return painter.end();
}
