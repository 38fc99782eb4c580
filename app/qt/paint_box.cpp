#include "paint_box.hpp"

#include <QPainter>

#include "painter_canvas.hpp"

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) {
        return;
    }
    QPainter painter(this);
    PainterCanvas canvas(painter);
    OnPaint(canvas);
}
