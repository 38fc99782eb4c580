#include "paint_box.hpp"

#include <QPainter>

#include "painter_canvas.hpp"

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) {
        return;
    }
    QPainter painter(this);
    // The parent's background shows through the box, so it is the canvas's.
    const QColor background = palette().color(QPalette::Window);
    PainterCanvas canvas(painter, carpet::Rgb(static_cast<unsigned>(background.red()),
                                              static_cast<unsigned>(background.green()),
                                              static_cast<unsigned>(background.blue())));
    OnPaint(canvas);
}
