// The window's command line as a user types it: its own options, the Qt toolkit's left
// for QApplication, and everything else refused.
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <optional>
#include <string>

#include "carpet/texts.hpp"
#include "language_set.hpp"

namespace {

using carpet::texts::Text;
using command_line::Request;

// "carpet FILE", as a file manager's "Open with" runs it: one picture, after the options
// or among them, and after "--" even one whose name starts with "-".
TEST(CommandLine, TakesItsOwnOptionsQtsAndOnePictureAndRefusesTheRest) {
    // In an accepted row says must equal the picture's name, so "" means none was named; in a
    // refused row it need only occur in the message. The last argument of each refused row is the
    // one at fault, since the check on the translated message looks for that argument.
    const struct {
        QStringList arguments;
        std::optional<Request> request;  // nothing: refused
        const char* says;                // in the refusal, or the picture named
    } cases[] = {
        {{}, Request::kRun, ""},
        {{"-h"}, Request::kHelp, ""},
        {{"--help"}, Request::kHelp, ""},
        {{"--help-all"}, Request::kHelpAll, ""},
        {{"--help", "--help-all"}, Request::kHelpAll, ""},
        {{"-v"}, Request::kVersion, ""},
        {{"--version", "-platform", "offscreen"}, Request::kVersion, ""},
        {{"-platform", "offscreen"}, Request::kRun, ""},
        {{"--platform=offscreen", "-display", ":1", "-reverse"}, Request::kRun, ""},
        {{"-style=Fusion", "--stylesheet", "a.qss", "-name", "carpet"}, Request::kRun, ""},
        {{"picture.png"}, Request::kRun, "picture.png"},
        {{"/home/me/my pictures/poster.svg"}, Request::kRun, "/home/me/my pictures/poster.svg"},
        {{"-platform", "offscreen", "picture.png"}, Request::kRun, "picture.png"},
        {{"picture.png", "-reverse"}, Request::kRun, "picture.png"},
        {{"--", "-h"}, Request::kRun, "-h"},
        {{"--", "--", "x"}, std::nullopt, "unexpected argument 'x'"},
        {{"-"}, Request::kRun, "-"},
        {{"a.png", "b.png"}, std::nullopt, "unexpected argument 'b.png'"},
        {{"--no-such-option"}, std::nullopt, "unknown option '--no-such-option'"},
        {{"-h", "--bogus"}, std::nullopt, "unknown option '--bogus'"},
        {{"--help=1"}, std::nullopt, "'--help=1'"},
        {{"-reverse=1"}, std::nullopt, "option '-reverse=1' takes no value"},
        {{"-platform"}, std::nullopt, "option '-platform' needs a value"},
    };
    for (const auto& c : cases) {
        // Like argv, the list handed to Parse starts with the program's name.
        const QStringList arguments = QStringList{"carpet"} + c.arguments;
        const std::string what = arguments.join(' ').toStdString();
        Request request = Request::kRun;
        QString file;
        QString error;
        EXPECT_EQ(command_line::Parse(arguments, &request, &file, &error), c.request.has_value())
            << what;
        if (c.request) {
            EXPECT_EQ(request, *c.request) << what;
            EXPECT_EQ(file.toStdString(), c.says) << what;
        } else {
            // A part of the message is enough: the '--help=1' row pins only the quoted argument,
            // the '-reverse=1' row the words after it too.
            EXPECT_TRUE(error.contains(QLatin1String(c.says)))
                << what << ": " << error.toStdString();
            // And in the language set, none in English.
            const language_set::LanguageSet german("de");
            QString translated;
            EXPECT_FALSE(command_line::Parse(arguments, &request, &file, &translated)) << what;
            // error was filled before german was made and translated while it lives, so equal
            // texts would mean the refusal ignores the language set. german ends with this block,
            // and the next row is read in English again.
            EXPECT_NE(translated, error) << what;
            // Only what stands before the first "=" is looked for: "--help" out of "--help=1", and
            // "--bogus" whole. An option's name has to survive translation, its value need not.
            EXPECT_TRUE(translated.contains(arguments.constLast().section('=', 0, 0)))
                << what << ": " << translated.toStdString();
        }
    }
}

// Qt aborts without a display; the program looks first, and is sure only where Qt is.
TEST(CommandLine, NoDisplayIsSeenOnlyWhereNoPlatformCanFindOne) {
    // False means certainly no display; true only that Qt may try. With xcb only DISPLAY counts,
    // so WAYLAND_DISPLAY does not help it, and the ":nograb" behind the name changes nothing. With
    // no platform named, either variable will do, but an empty one counts as unset. A -platform
    // argument outweighs QT_QPA_PLATFORM, as the last two rows show both ways round.
    const struct {
        QStringList arguments;
        QStringList environment;  // NAME=VALUE
        bool may_be_found;
    } cases[] = {
        {{}, {}, false},
        {{}, {"DISPLAY="}, false},
        {{}, {"DISPLAY=:0"}, true},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, true},
        {{"-display", ":1"}, {}, true},
        {{"--display=:1"}, {}, true},
        {{}, {"QT_QPA_PLATFORM=offscreen"}, true},
        {{"-platform", "offscreen"}, {}, true},
        {{"--platform=wayland"}, {}, true},
        {{}, {"QT_QPA_PLATFORM=xcb"}, false},
        {{}, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"}, false},
        {{}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:0"}, true},
        {{"-platform", "xcb:nograb"}, {}, false},
        {{}, {"QT_QPA_PLATFORM=wayland;xcb"}, true},
        {{"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, false},
        {{"-platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, true},
    };
    for (const auto& c : cases) {
        // Starts empty rather than from the system's environment, or a DISPLAY of the desktop
        // running the tests would turn the false rows true.
        QProcessEnvironment environment;
        for (const QString& pair : c.environment) {
            // The name ends at the first "=" and everything behind it is the value, so "DISPLAY="
            // inserts a variable that is present but empty.
            environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        }
        const QStringList arguments = QStringList{"carpet"} + c.arguments;
        EXPECT_EQ(command_line::DisplayMayBeFound(arguments, environment), c.may_be_found)
            << (arguments + c.environment).join(' ').toStdString();
    }
}

// How wide a terminal shows the line: East Asian wide characters take two columns.
int Columns(const QString& line) {
    int columns = 0;
    // Goes by code points, not UTF-16 units, so that a character stored as a surrogate pair is
    // counted once.
    for (const char32_t c : line.toUcs4()) {
        // Half-width katakana, from U+FF61 on, fall just outside the ranges and rightly count as
        // one column.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6);
        // For "-x 日本" this gives 3 + 2 * 2 = 7 columns, where QString::size() would say 5.
        columns += wide ? 2 : 1;
    }
    return columns;
}

// carpet --help-all run from a terminal whose locale is lang, without a display.
QString HelpAllIn(const char* lang) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The first three outrank LANG when a locale is chosen, so one left over from the tester's
    // session would override lang. Without the two display variables the help has to come before
    // any window is tried.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(name);
    }
    environment.insert("LANG", lang);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(CARPET_PROGRAM_PATH, {"--help-all"});
    // A program that hangs or never starts fails here after at most 30 seconds; the caller then
    // gets whatever was printed.
    EXPECT_TRUE(program.waitForFinished(30000)) << lang;
    EXPECT_EQ(program.exitCode(), 0) << lang;
    return QString::fromUtf8(program.readAllStandardOutput());
}

// The language is passed in, so English and a run's own wording can be compared side by side
// without setting a language for the test process.
QString Translated(std::string_view language, Text text) {
    return QString::fromUtf8(carpet::texts::Get(language, text));
}

// Each of the toolkit's options is told in the user's language, beside its name and its
// value's, every line of the meaning under the first; no English is left.
TEST(QtProgram, HelpAllTellsEachQtOptionInTheEnvironmentsLanguage) {
    // The option column is the same in every language, the value's name included; only the meaning
    // is translated. Each string must therefore match the help letter for letter.
    const struct {
        const char* option;  // as the help shows it, with its value's name
        Text meaning;
    } options[] = {
        {"-platform NAME[:OPTIONS]", Text::kQtOptionPlatform},
        {"-platformpluginpath PATH", Text::kQtOptionPlatformPluginPath},
        {"-platformtheme NAME", Text::kQtOptionPlatformTheme},
        {"-plugin NAME", Text::kQtOptionPlugin},
        {"-display HOST:SCREEN", Text::kQtOptionDisplay},
        {"-name NAME", Text::kQtOptionName},
        {"-visual ID", Text::kQtOptionVisual},
        {"-qwindowgeometry GEOMETRY", Text::kQtOptionQWindowGeometry},
        {"-geometry GEOMETRY", Text::kQtOptionGeometry},
        {"-qwindowtitle TITLE", Text::kQtOptionQWindowTitle},
        {"-title TITLE", Text::kQtOptionTitle},
        {"-qwindowicon FILE", Text::kQtOptionQWindowIcon},
        {"-icon FILE", Text::kQtOptionIcon},
        {"-style NAME", Text::kQtOptionStyle},
        {"-stylesheet FILE", Text::kQtOptionStyleSheet},
        {"-session ID", Text::kQtOptionSession},
        {"-reverse", Text::kQtOptionReverse},
        {"-widgetcount", Text::kQtOptionWidgetCount},
        {"-testability", Text::kQtOptionTestability},
        {"-sync", Text::kQtOptionSync},
        {"-nograb", Text::kQtOptionNoGrab},
        {"-dograb", Text::kQtOptionDoGrab},
        {"-qmljsdebugger PORT", Text::kQtOptionQmlJsDebugger},
    };
    // Japanese for its wide characters and a meaning of two lines.
    const struct {
        // lang goes into the program's LANG, language is the catalogue's key for the same tongue.
        const char* lang;
        const char* language;
    } runs[] = {{"de_DE.UTF-8", "de"}, {"ja_JP.UTF-8", "ja"}};
    for (const auto& run : runs) {
        const QString help = HelpAllIn(run.lang);
        const QStringList lines = help.split('\n');
        EXPECT_TRUE(help.contains(Translated(run.language, Text::kQtOptionsHeading))) << run.lang;
        for (const auto& option : options) {
            const std::string what = std::string(run.lang) + ": " + option.option;
            const QString english = Translated("en", option.meaning);
            const QStringList meaning = Translated(run.language, option.meaning).split('\n');
            // Joining undoes the split, so whole meanings are compared. A catalogue entry that
            // merely repeats the English is caught here.
            EXPECT_NE(meaning.join('\n'), english) << what;
            EXPECT_FALSE(help.contains(english)) << what << " in English in " << help.toStdString();
            // The spaces on both sides make the option open its line and end where its value's
            // name ends, so a mention within another option's meaning is not taken for it.
            const QString start = QStringLiteral("  ") + option.option + QLatin1Char(' ');
            qsizetype at = 0;
            while (at < lines.size() && !lines[at].startsWith(start)) {
                ++at;
            }
            // Has to stop the test, as lines[at] is read next and at equals lines.size() when
            // nothing matched.
            ASSERT_LT(at, lines.size()) << what << " missing in " << help.toStdString();
            // The first line ends with the meaning, so the difference in length is where the
            // meaning starts: "  -sync   abc" has 13 characters, less 3 gives column 10. Each
            // further line must then be 10 spaces and its text, with nothing behind it.
            const qsizetype column = lines[at].size() - meaning.first().size();
            EXPECT_TRUE(lines[at].endsWith(QLatin1Char(' ') + meaning.first()))
                << what << ": " << lines[at].toStdString();
            for (qsizetype i = 1; i < meaning.size() && at + i < lines.size(); ++i) {
                EXPECT_EQ(lines[at + i], QString(column, QLatin1Char(' ')) + meaning[i])
                    << what << ": line " << i;
            }
        }
        for (const QString& line : lines) {
            // Measured in columns, because a Japanese line takes up to twice as many as it has
            // characters.
            EXPECT_LE(Columns(line), 79) << run.lang << ": " << line.toStdString();
        }
        // Nor is any line of the help's other texts in English.
        for (const Text text : {Text::kWindowHelp, Text::kQtOptionsHeading}) {
            // Empty lines are skipped: the translated help may have blank lines too, and they
            // would match as English.
            for (const QString& line : Translated("en", text).split('\n', Qt::SkipEmptyParts)) {
                EXPECT_FALSE(lines.contains(line)) << run.lang << ": " << line.toStdString();
            }
        }
    }
}

TEST(CommandLine, HelpFitsEightyColumnsAndEndsWithWhereToReportBugs) {
    for (const bool with_qt_options : {false, true}) {
        const QString help = command_line::HelpText(with_qt_options);
        // The newline belongs to the expected ending, so a shell's prompt starts on a line of its
        // own.
        EXPECT_TRUE(help.endsWith(QStringLiteral("Report bugs to: <" CARPET_BUGS_URL ">\n")))
            << help.toStdString();
        // Compared with the flag itself, which checks both ways: the toolkit's options appear when
        // asked for and stay out otherwise.
        EXPECT_EQ(help.contains(QLatin1String("-platform NAME")), with_qt_options);
        for (const QString& line : help.split('\n')) {
            // Plain size() will do here, since this help is the English one.
            EXPECT_LE(line.size(), 79) << line.toStdString();
        }
    }
}

}  // namespace
