#include <QApplication>

#include "form1.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Desktops match the window with its desktop entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CARPET_APP_ID));
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
