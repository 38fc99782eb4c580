/*
 * Reads the window's arguments as plain text, with no QApplication needed, and makes the texts
 * that --help and --version print. Parse and HelpText share kQtOptions, so an option added to that
 * table is both accepted and listed. Parse checks the toolkit's options only for their form and
 * keeps none of their values. DisplayMayBeFound goes through the arguments again by itself, for
 * the platform and the display, and weighs them with the environment.
 */
#include "command_line.hpp"

#include <array>
#include <string_view>

#include "carpet/texts.hpp"
#include "carpet/version_text.hpp"

namespace command_line {

namespace {

using carpet::texts::Text;

// One row per spelling: an alias such as "geometry" beside "qwindowgeometry" has its own row,
// since names are matched whole.
struct QtOption {
    const char* name;
    const char* value;  // nullptr for a flag
    Text meaning;
};

// What QCoreApplication, QGuiApplication (with its X11 aliases), QApplication and the
// xcb platform take from the command line, with one dash or two. A value's name is shown
// as Qt's own documentation names it, in every language.
constexpr std::array kQtOptions{
    QtOption{"platform", "NAME[:OPTIONS]", Text::kQtOptionPlatform},
    QtOption{"platformpluginpath", "PATH", Text::kQtOptionPlatformPluginPath},
    QtOption{"platformtheme", "NAME", Text::kQtOptionPlatformTheme},
    QtOption{"plugin", "NAME", Text::kQtOptionPlugin},
    QtOption{"display", "HOST:SCREEN", Text::kQtOptionDisplay},
    QtOption{"name", "NAME", Text::kQtOptionName},
    QtOption{"visual", "ID", Text::kQtOptionVisual},
    QtOption{"qwindowgeometry", "GEOMETRY", Text::kQtOptionQWindowGeometry},
    QtOption{"geometry", "GEOMETRY", Text::kQtOptionGeometry},
    QtOption{"qwindowtitle", "TITLE", Text::kQtOptionQWindowTitle},
    QtOption{"title", "TITLE", Text::kQtOptionTitle},
    QtOption{"qwindowicon", "FILE", Text::kQtOptionQWindowIcon},
    QtOption{"icon", "FILE", Text::kQtOptionIcon},
    QtOption{"style", "NAME", Text::kQtOptionStyle},
    QtOption{"stylesheet", "FILE", Text::kQtOptionStyleSheet},
    QtOption{"session", "ID", Text::kQtOptionSession},
    QtOption{"reverse", nullptr, Text::kQtOptionReverse},
    QtOption{"widgetcount", nullptr, Text::kQtOptionWidgetCount},
    QtOption{"testability", nullptr, Text::kQtOptionTestability},
    QtOption{"sync", nullptr, Text::kQtOptionSync},
    QtOption{"nograb", nullptr, Text::kQtOptionNoGrab},
    QtOption{"dograb", nullptr, Text::kQtOptionDoGrab},
    QtOption{"qmljsdebugger", "PORT", Text::kQtOptionQmlJsDebugger},
};

// Where each option's meaning starts; the catalogues keep the meanings' lines within the
// columns left of 79.
constexpr qsizetype kMeaningColumn = 29;

// Names are compared exactly, case included, and without their dashes. The pointer leads into the
// constant table, so it stays valid; nullptr means that Qt has no such option here.
const QtOption* QtOptionNamed(const QString& name) {
    for (const QtOption& option : kQtOptions) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

QString Quoted(const QString& argument) {
    return QLatin1Char('\'') + argument + QLatin1Char('\'');
}

// The refusal in the user's language, with the argument quoted.
QString Refusal(carpet::texts::Text text, const char* name, const QString& argument) {
    return QString::fromStdString(
        carpet::texts::Format(text, {{name, Quoted(argument).toStdString()}}));
}

}  // namespace

// Arguments are taken from left to right, and the first bad one ends the reading. *request is
// written only on success and *err only on failure, while *file is cleared at the start and may
// already hold a name when a later argument is refused. Where several of the program's own flags
// are given, --help-all wins over --help, and --help over --version, whatever their order.
bool Parse(const QStringList& arguments, Request* request, QString* file, QString* err) {
    bool help = false;
    bool help_all = false;
    bool version = false;
    bool options_ended = false;
    file->clear();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" ends the options; a second one is taken as the name of a file.
        if (!options_ended && argument == QLatin1String("--")) {
            options_ended = true;
            continue;
        }
        // A lone "-" counts as a file name, not as an option. An empty argument is refused below,
        // because an empty *file means that no picture was named.
        if (options_ended || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            // One picture, as one file dropped on the window.
            if (!file->isEmpty() || argument.isEmpty()) {
                *err = Refusal(carpet::texts::Text::kRenderUnexpectedArgument, "value", argument);
                return false;
            }
            *file = argument;
            continue;
        }
        // "--platform=xcb" gives the name "platform" with has_value set; "-platform" gives the
        // same name without it.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool has_value = equals >= 0;
        if (has_value) {
            name.truncate(equals);
        }
        bool* flag = nullptr;
        // The whole argument is compared, not the stripped name, so "-help" and "--help=x" do not
        // match; they go on to the Qt table, which has no "help", and are refused as unknown.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            flag = &help;
        } else if (argument == QLatin1String("--help-all")) {
            flag = &help_all;
        } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            flag = &version;
        }
        if (flag != nullptr) {
            *flag = true;
            // Reading goes on after a flag, so a wrong argument behind --help is still refused.
            continue;
        }
        const QtOption* qt = QtOptionNamed(name);
        if (qt == nullptr) {
            *err = Refusal(carpet::texts::Text::kRenderUnknownOption, "value", argument);
            return false;
        }
        if (qt->value == nullptr && has_value) {
            *err = Refusal(carpet::texts::Text::kRenderFlagValue, "option", argument);
            return false;
        }
        // The order of the tests matters: i moves on only for an option whose value is a separate
        // argument. In "-platform xcb" it steps onto "xcb", which is thereby skipped, even if it
        // were to start with a dash. As the last argument, "-platform" brings i to the list's size
        // and is refused. "-platform=" passes, with an empty value.
        if (qt->value != nullptr && !has_value && ++i == arguments.size()) {
            *err = Refusal(carpet::texts::Text::kRenderNeedsValue, "option", argument);
            return false;
        }
    }
    *request = help_all  ? Request::kHelpAll
               : help    ? Request::kHelp
               : version ? Request::kVersion
                         : Request::kRun;
    return true;
}

// Answers true in doubt, since a wrong false would keep the window from opening where Qt could
// have shown it.
bool DisplayMayBeFound(const QStringList& arguments, const QProcessEnvironment& environment) {
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    bool display_named = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i].mid(arguments[i].startsWith(QLatin1String("--")) ? 2 : 1);
        QString value;
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            // Taken for any name, before it is known whether the option has a value; it is used
            // only if the name turns out to be "platform".
            value = arguments[i + 1];
        }
        if (name == QLatin1String("platform")) {
            platform = value;  // the command line wins over the environment, as in Qt
        } else if (name == QLatin1String("display")) {
            // Being named is enough: the display's value is not looked at, nor whether a server
            // answers there.
            display_named = true;
        }
    }
    const bool x11_display =
        display_named || !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    // With no platform named, either kind of display will do. An empty value on the command line
    // also leads here, as it has replaced the one from the environment.
    if (platform.isEmpty()) {
        return x11_display || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    }
    // Names tried in turn ("wayland;xcb"), each with its options after a colon.
    for (const QString& tried : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // For "wayland;xcb" the first name already gives true. "xcb:" with options after the colon
        // still compares as "xcb", so the loop goes on to the next name.
        if (tried.section(QLatin1Char(':'), 0, 0) != QLatin1String("xcb")) {
            return true;  // another platform finds its own display, or needs none
        }
    }
    // Reached when no name other than xcb was found, so that only an X11 display can help;
    // WAYLAND_DISPLAY does not count here.
    return x11_display;
}

QString HelpText(bool with_qt_options) {
    // At most 79 columns a line, for an 80-column terminal.
    QString text = QString::fromUtf8(carpet::texts::Get(Text::kWindowHelp));
    if (with_qt_options) {
        text += QLatin1Char('\n') + QString::fromUtf8(carpet::texts::Get(Text::kQtOptionsHeading)) +
                QLatin1Char('\n');
        // A meaning of more than one line goes on under its first line's start.
        const QString indent(kMeaningColumn, QLatin1Char(' '));
        for (const QtOption& option : kQtOptions) {
            QString left = QStringLiteral("  -") + QLatin1String(option.name);
            if (option.value != nullptr) {
                left += QLatin1Char(' ') + QLatin1String(option.value);
            }
            const QString meaning = QString::fromUtf8(carpet::texts::Get(option.meaning));
            // The left part is padded to 28 columns and one space follows, so meanings start at
            // column 29, counted from 0. "  -platform NAME[:OPTIONS]" has 26 characters and gets
            // two more. leftJustified does not cut a longer part, and the separate space keeps it
            // apart from its meaning.
            text += left.leftJustified(kMeaningColumn - 1) + QLatin1Char(' ') +
                    meaning.split(QLatin1Char('\n')).join(QLatin1Char('\n') + indent) +
                    QLatin1Char('\n');
        }
    }
    // Added last, so the links close both the short and the long help.
    text += QLatin1Char('\n') +
            QString::fromStdString(carpet::texts::Format(
                Text::kHelpLinks, {{"home", CARPET_HOMEPAGE_URL}, {"bugs", CARPET_BUGS_URL}}));
    return text;
}

QString VersionText() {
    // The qualified name calls the shared function, not this one again.
    return QString::fromStdString(carpet::VersionText("carpet"));
}

}  // namespace command_line
