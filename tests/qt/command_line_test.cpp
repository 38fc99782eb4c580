// The window's command line as a user types it: its own options, the Qt toolkit's left
// for QApplication, and everything else refused.
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStringList>
#include <optional>

namespace {

using command_line::Request;

// "carpet FILE", as a file manager's "Open with" runs it: one picture, after the options
// or among them, and after "--" even one whose name starts with "-".
TEST(CommandLine, TakesItsOwnOptionsQtsAndOnePictureAndRefusesTheRest) {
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
            EXPECT_TRUE(error.contains(QLatin1String(c.says)))
                << what << ": " << error.toStdString();
        }
    }
}

// Qt aborts without a display; the program looks first, and is sure only where Qt is.
TEST(CommandLine, NoDisplayIsSeenOnlyWhereNoPlatformCanFindOne) {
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
        QProcessEnvironment environment;
        for (const QString& pair : c.environment) {
            environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        }
        const QStringList arguments = QStringList{"carpet"} + c.arguments;
        EXPECT_EQ(command_line::DisplayMayBeFound(arguments, environment), c.may_be_found)
            << (arguments + c.environment).join(' ').toStdString();
    }
}

TEST(CommandLine, HelpFitsEightyColumnsAndEndsWithWhereToReportBugs) {
    for (const bool with_qt_options : {false, true}) {
        const QString help = command_line::HelpText(with_qt_options);
        EXPECT_TRUE(help.endsWith(QStringLiteral("Report bugs to: <" CARPET_BUGS_URL ">\n")))
            << help.toStdString();
        EXPECT_EQ(help.contains(QLatin1String("-platform NAME")), with_qt_options);
        for (const QString& line : help.split('\n')) {
            EXPECT_LE(line.size(), 79) << line.toStdString();
        }
    }
}

}  // namespace
