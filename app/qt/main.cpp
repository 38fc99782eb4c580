#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "carpet/texts.hpp"
#include "form1.hpp"
#include "language.hpp"

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// The options, in the language chosen: Qt words its own when they are added.
struct Options {
    Options() {
        parser.setApplicationDescription(QString::fromStdString(carpet::texts::Format(
            carpet::texts::Text::kWindowHelp, {{"home", CARPET_HOMEPAGE_URL}})));
    }
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("carpet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARPET_VERSION));
    // --help and --version answer without a display: looked at before the window's
    // toolkit starts, which also takes its own options (-platform, -display).
    {
        Options first;
        first.parser.parse(Arguments(argc, argv));
        if (first.parser.isSet(first.help) || first.parser.isSet(first.version)) {
            const QCoreApplication console(argc, argv);
            UseEnvironmentLanguage(QCoreApplication::instance());
            Options options;
            options.parser.process(console);  // prints and exits
        }
    }

    QApplication application(argc, argv);
    UseEnvironmentLanguage(&application);
    Options options;
    options.parser.process(application);  // what the toolkit left must be known
    // Desktops match the window with its desktop entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CARPET_APP_ID));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
