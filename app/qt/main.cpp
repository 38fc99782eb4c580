#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "carpet/texts.hpp"
#include "form1.hpp"

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("carpet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARPET_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromStdString(
        carpet::texts::Format(carpet::texts::Text::kWindowHelp, {{"home", CARPET_HOMEPAGE_URL}})));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // --help and --version answer without a display: looked at before the window's
    // toolkit starts, which also takes its own options (-platform, -display).
    parser.parse(Arguments(argc, argv));
    if (parser.isSet(help) || parser.isSet(version)) {
        const QCoreApplication console(argc, argv);
        parser.process(console);  // prints and exits
    }

    QApplication application(argc, argv);
    parser.process(application);  // what the toolkit left must be known
    // Desktops match the window with its desktop entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CARPET_APP_ID));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
