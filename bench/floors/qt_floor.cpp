// The emptiest Qt programs that the Linux window is measured against, by the word given:
//   empty   a window of the main window's size, title and place;
//   button  the same with Button1;
//   fill    the same with Button1, whose click paints the drawing area with one fillRect
//           (another colour each click, so that every click changes its pixels).
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <cstring>

#include "form1_layout.hpp"

namespace {

QRect ToRect(const form1::Bounds& bounds) {
    return QRect(bounds.left, bounds.top, bounds.width, bounds.height);
}

class FillBox final : public QWidget {
  public:
    using QWidget::QWidget;
    void Next() {
        dark_ = !dark_;
        repaint();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), dark_ ? Qt::black : Qt::white);
    }

  private:
    bool dark_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool with_button = argc > 1 && std::strcmp(argv[1], "empty") != 0;
    const bool with_fill = argc > 1 && std::strcmp(argv[1], "fill") == 0;
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(form1::kFormCaption));
    window.resize(form1::kForm.width, form1::kForm.height);
    window.move(form1::kForm.left, form1::kForm.top);
    if (with_button) {
        auto* button = new QPushButton(QString::fromLatin1(form1::kButtonCaption), &window);
        button->setGeometry(ToRect(form1::kButton));
        button->setFocus();
        if (with_fill) {
            auto* box = new FillBox(&window);
            box->setGeometry(ToRect(form1::kPaintBox));
            QObject::connect(button, &QPushButton::clicked, box, [box] { box->Next(); });
        }
    }
    window.show();
    return application.exec();
}
