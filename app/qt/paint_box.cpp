#include "paint_box.hpp"

#include <QAccessibleWidget>
#include <QPainter>

#include "painter_canvas.hpp"

namespace {

// To assistive technology the box is a picture, named and described by its window.
QAccessibleInterface* PaintBoxAccessible(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<TPaintBox*>(object)) {
        return new QAccessibleWidget(box, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(PaintBoxAccessible);
        return true;
    }();
    static_cast<void>(installed);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) {
        return;
    }
    QPainter painter(this);
    // The parent's background shows through the box, so it is the canvas's.
    const QColor background = palette().color(QPalette::Window);
    PainterCanvas canvas(painter,
                         carpet::Rgb(static_cast<unsigned>(background.red()),
                                     static_cast<unsigned>(background.green()),
                                     static_cast<unsigned>(background.blue())),
                         &frame_);
    OnPaint(canvas);
}
