#include "form1.hpp"

#include <QPalette>

#include "carpet/carpet.hpp"
#include "form1_layout.hpp"

namespace {

void Place(QWidget& widget, const form1::Bounds& bounds) {
    widget.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

}  // namespace

TForm1::TForm1() : Button1(new QPushButton(this)), PaintBox1(new TPaintBox(this)) {
    setWindowTitle(QString::fromLatin1(form1::kFormCaption));
    resize(form1::kForm.width, form1::kForm.height);
    move(form1::kForm.left, form1::kForm.top);
    // The background is the button face, as on Windows.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    Place(*PaintBox1, form1::kPaintBox);
    // The last carpet at every paint, so that it is never lost.
    PaintBox1->OnPaint = [this](carpet::Canvas& Canvas) { presses_.Paint(Canvas); };

    Place(*Button1, form1::kButton);
    Button1->setText(QString::fromLatin1(form1::kButtonCaption));
    Button1->setAutoDefault(true);  // Enter presses it while it has the focus
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm1::Button1Click() {
    presses_.Press(carpet::TickCount());
    PaintBox1->repaint();
}
