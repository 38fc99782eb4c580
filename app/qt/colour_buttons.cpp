/*
 * Holds a pair of colours and lets the user change them from a row of buttons. A choice in the
 * colour chooser or a swap writes colours_ first and then calls ShowColours, which renews both
 * swatches and both accessible names, so the buttons agree with what Chosen returns. Two equal
 * colours may stand while the user is still choosing. They are refused only in Acceptable, which
 * the dialog calls before it takes the pair.
 */
#include "colour_buttons.hpp"

#include <QColor>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <utility>

#include "carpet/texts.hpp"
#include "modal_run.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// The number is taken over as it is, so Pixel must hold red, green and blue where QRgb does;
// fromRgb ignores any alpha and gives an opaque colour.
QColor ToQColor(carpet::Pixel pixel) {
    return QColor::fromRgb(static_cast<QRgb>(pixel));
}

// A colour button's swatch: the colour, framed in grey so that it shows on any button face.
QIcon Swatch(carpet::Pixel colour, QSize size) {
    QPixmap swatch(size);
    swatch.fill(ToQColor(colour));
    QPainter frame(&swatch);
    frame.setPen(QColor(128, 128, 128));
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle given: for
    // a 16 by 16 swatch the rectangle is made 15 by 15, and the frame falls on pixels 0 and 15.
    frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}

}  // namespace

ColourButtons::ColourButtons(QWidget* parent, const carpet::Colours& start)
    : QWidget(parent),
      Outline(new QPushButton(Tr(Text::kOutlineColourButton), this)),
      Fill(new QPushButton(Tr(Text::kFillColourButton), this)),
      Swap(new QPushButton(Tr(Text::kSwapColoursButton), this)),
      colours_(start) {
    ShowColours();
    connect(Outline, &QPushButton::clicked, this, [this] { Choose(&colours_.outline); });
    connect(Fill, &QPushButton::clicked, this, [this] { Choose(&colours_.fill); });
    connect(Swap, &QPushButton::clicked, this, [this] {
        std::swap(colours_.outline, colours_.fill);
        ShowColours();
    });
    auto* row = new QHBoxLayout(this);
    // Its buttons line up with the rest of the dialog, as if laid out by it.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Outline);
    row->addWidget(Fill);
    row->addWidget(Swap);
}

bool ColourButtons::Acceptable(const QString& title) {
    if (colours_.outline != colours_.fill) {
        return true;
    }
    RunModal([this, &title] {
        QMessageBox::warning(window(), title,
                             QString::fromStdString(carpet::SameColoursRefusal(colours_.fill)));
    });
    Outline->setFocus();
    return false;
}

void ColourButtons::ShowColours() {
    const auto show = [](QPushButton* button, carpet::Pixel colour, Text named) {
        button->setIcon(Swatch(colour, button->iconSize()));
        // Its name says the colour, which the swatch shows only to the eye.
        button->setAccessibleName(Tr(named, {{"colour", carpet::FormatColour(colour)}}));
    };
    show(Outline, colours_.outline, Text::kOutlineColourNamed);
    show(Fill, colours_.fill, Text::kFillColourNamed);
}

// The pointer leads into colours_, so an accepted colour is stored in place, and a cancelled
// chooser leaves both the colour and its swatch as they were.
void ColourButtons::Choose(carpet::Pixel* colour) {
    QColorDialog chooser(ToQColor(*colour), window());
    if (RunModal(chooser) == QDialog::Accepted) {
        const QColor chosen = chooser.selectedColor();
        *colour =
            carpet::Rgb(static_cast<unsigned>(chosen.red()), static_cast<unsigned>(chosen.green()),
                        static_cast<unsigned>(chosen.blue()));
        ShowColours();
    }
}
