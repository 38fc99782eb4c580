#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The window's command line, read before anything needs a display: its own options, and
// the Qt toolkit's, which are left for QApplication to take.
namespace command_line {

enum class Request { kRun, kHelp, kHelpAll, kVersion };

// What arguments (the program's name first) ask for, and the picture to open (empty when
// none): "carpet FILE", as a file manager's "Open with" runs it; after "--" a FILE may
// start with "-". False, with a one-line reason, for an option neither the program nor Qt
// knows, a value missing or given to a flag, or a second FILE.
bool Parse(const QStringList& arguments, Request* request, QString* file, QString* err);

// Whether the toolkit, started with these arguments in this environment, may find a
// display: false only where it surely finds none (no platform named and neither DISPLAY
// nor WAYLAND_DISPLAY set, or X11 named without a display), where Qt would abort.
bool DisplayMayBeFound(const QStringList& arguments, const QProcessEnvironment& environment);

// --help's text; with_qt_options adds the toolkit's (--help-all).
QString HelpText(bool with_qt_options);

// --version's text, the lines every Carpet program prints.
QString VersionText();

}  // namespace command_line
