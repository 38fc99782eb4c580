/*
 * Sets up the process in which dialog tests run, and lets them wait for a result while Qt goes on
 * handling events.
 */
#include "driven_app.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

namespace driven_app {

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    // Only the waits are counted, 10 ms each: 10000 allows 1000 of them, however long done()
    // takes.
    for (int waited = 0; waited < milliseconds && !done(); waited += 10) {
        QTest::qWait(10);
    }
    return done();
}

int RunDialogTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt picks its platform here, so the variables above must already be set. home, declared
    // earlier, outlives the application.
    QApplication application(argc, argv);
    QPalette colours = QApplication::palette();
    colours.setColor(QPalette::Button, QColor(240, 240, 240));
    QApplication::setPalette(colours);
    return RUN_ALL_TESTS();
}

}  // namespace driven_app
