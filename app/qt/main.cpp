#include <QApplication>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "carpet/texts.hpp"
#include "command_line.hpp"
#include "form1.hpp"
#include "heap_arena.hpp"
#include "kept_icons.hpp"
#include "language.hpp"

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Status 0 when the whole text was written, else 1.
int Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     stream) == static_cast<std::size_t>(bytes.size());
    return written && std::fflush(stream) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The help and the refusals in the environment's language, as the window.
    ChooseEnvironmentLanguage();
    // Read before the toolkit starts, so that help, the version and a refusal need no
    // display; the toolkit then takes its own options.
    command_line::Request request = command_line::Request::kRun;
    QString file;
    QString error;
    if (!command_line::Parse(Arguments(argc, argv), &request, &file, &error)) {
        Print(stderr, QStringLiteral("carpet: %1\n").arg(error) +
                          QString::fromStdString(carpet::texts::Format(
                              carpet::texts::Text::kTryHelp, {{"program", "carpet"}})) +
                          QLatin1Char('\n'));
        return 1;
    }
    switch (request) {
        case command_line::Request::kHelp:
            return Print(stdout, command_line::HelpText(false));
        case command_line::Request::kHelpAll:
            return Print(stdout, command_line::HelpText(true));
        case command_line::Request::kVersion:
            return Print(stdout, command_line::VersionText());
        case command_line::Request::kRun:
            break;
    }

    // Qt aborts where it finds no display; a user is told in a line why the window
    // cannot open.
    if (!command_line::DisplayMayBeFound(Arguments(argc, argv),
                                         QProcessEnvironment::systemEnvironment())) {
        Print(stderr,
              QStringLiteral("carpet: %1\n")
                  .arg(QString::fromUtf8(carpet::texts::Get(carpet::texts::Text::kNoDisplay))));
        return 1;
    }

    UseOneHeapArena();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carpet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARPET_VERSION));
    UseEnvironmentLanguage(&application);
    KeepStandardIcons();
    // Desktops match the window with its desktop entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CARPET_APP_ID));
    TForm1 Form1;
    Form1.show();
    // The picture the command line names, opened as Open opens it once the window shows,
    // so that a box saying why it cannot be is over the window.
    if (!file.isEmpty()) {
        QTimer::singleShot(0, &Form1, [&Form1, &file] { Form1.Files().Open(file); });
    }
    return QApplication::exec();
}
