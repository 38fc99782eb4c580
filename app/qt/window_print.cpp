#include "window_print.hpp"

#include <QColor>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <algorithm>
#include <string>

#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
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

QPrinter& WindowPrint::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void WindowPrint::Ask(const carpet::Pattern& pattern, const carpet::Colours& colours) {
    QPrintDialog dialog(&Printer(), window_);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    if (RunModal(dialog) == QDialog::Accepted && !PrintOn(Printer(), pattern, colours)) {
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
