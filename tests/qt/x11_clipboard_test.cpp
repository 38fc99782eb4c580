// The Linux window on a real X server (xvfb-run), with the clipboard held by another
// program, xclip: what it holds is measured before it is fetched, and content beyond what
// can name a carpet is never brought into the window's process.
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "driven_app.hpp"
#include "form1.hpp"
#include "x11_clipboard.hpp"
#include "x11_keys.hpp"

namespace {

constexpr std::uint64_t kMegabyte = 1 << 20;

using driven_app::WaitFor;

// The process's resident set at its highest since ResetPeak, in bytes: what was fetched
// and freed again counts too.
std::uint64_t PeakResident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoull(line.substr(6)) * 1024;  // in kB
        }
    }
    return 0;
}

bool ResetPeak() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return clear_refs.good();
}

// The clipboard held by xclip, run in the foreground so that it is ended with the test.
class OtherProgram {
  public:
    bool Hold(const QString& path, const QString& target) {
        QStringList arguments{"-quiet", "-selection", "clipboard", "-in", path};
        if (!target.isEmpty()) {
            arguments << "-t" << target;
        }
        // In the foreground it tells of every request it serves.
        xclip_.setStandardOutputFile(QProcess::nullDevice());
        xclip_.setStandardErrorFile(QProcess::nullDevice());
        xclip_.start(QStringLiteral("xclip"), arguments);
        return xclip_.waitForStarted(5000);
    }
    ~OtherProgram() {
        xclip_.kill();
        xclip_.waitForFinished(5000);
    }

  private:
    QProcess xclip_;
};

class QtX11ClipboardTest : public testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "no X server (run under xvfb-run)";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
            GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh native)";
        }
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        ASSERT_TRUE(WaitFor([this] {
            return QGuiApplication::focusWindow() == form_->windowHandle() &&
                   !form_->windowIcon().isNull();  // started up
        }));
    }

    // Keys typed on the server, once the window has the focus again.
    void Type(const std::vector<std::string>& keysyms) {
        form_->activateWindow();
        ASSERT_TRUE(WaitFor([this] {
            return QApplication::activePopupWidget() == nullptr &&
                   QGuiApplication::focusWindow() == form_->windowHandle();
        }));
        std::string err;
        ASSERT_TRUE(x11_keys::Chord(keysyms, &err)) << err;
    }

    // Whether the menu, opened with Shift+F10, offers Paste carpet; it is closed again.
    bool PasteOffered() {
        auto offered = std::make_shared<std::optional<bool>>();
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, timer, offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            *offered = form_->PasteAction->isEnabled();
            menu->close();
            timer->stop();
            timer->deleteLater();
        });
        timer->start(10);
        Type({"Shift_L", "F10"});
        WaitFor([offered] { return offered->has_value(); });
        return offered->value_or(false);
    }

    std::unique_ptr<TForm1> form_;
};

// Large text and a large picture are told by their size and refused without being
// fetched: the menu and Ctrl+V leave the window as it was, and its memory does not grow
// by what the other program holds, not even for a moment. A link, small, is read and
// shows its carpet.
TEST_F(QtX11ClipboardTest, AnotherProgramsContentIsMeasuredBeforeItIsFetched) {
    const std::string link = "https://example.org/carpet/index.html#pattern=010111010&tick=42";
    // Text that would name a carpet, if a reader took it whole.
    const std::string large_text = "111101111" + std::string(50 * kMegabyte - 9, ' ');
    const struct {
        const char* held;
        const std::string* content;
        QString target;  // xclip's; by default text, as UTF8_STRING
        QString format;  // Qt's
        std::optional<carpet::NamedCarpet> names;
    } cases[] = {
        {"50 MB of text", &large_text, {}, "text/plain", std::nullopt},
        {"a 50 MB picture", &large_text, "image/png", "image/png", std::nullopt},
        {"a link to a carpet",
         &link,
         {},
         "text/plain",
         carpet::NamedCarpet{*carpet::Pattern::FromBits("010111010"), 42}},
    };
    const QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("held"));
        {
            std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
            file << *c.content;
            ASSERT_TRUE(file.good()) << c.held;
        }
        OtherProgram xclip;
        ASSERT_TRUE(xclip.Hold(path, c.target)) << c.held;
        // Held once the clipboard offers the format, from another process than ours.
        ASSERT_TRUE(WaitFor([&c] {
            const QMimeData* held = QApplication::clipboard()->mimeData();
            return !QApplication::clipboard()->ownsClipboard() && held != nullptr &&
                   held->hasFormat(c.format);
        })) << c.held;
        ASSERT_TRUE(ResetPeak());
        const std::uint64_t before = PeakResident();

        EXPECT_EQ(X11ClipboardSize(c.format), c.content->size()) << c.held;
        EXPECT_EQ(PasteOffered(), c.names.has_value()) << c.held;
        Type({"Control_L", "v"});
        QTest::qWait(200);
        if (c.names) {
            ASSERT_TRUE(WaitFor([this] { return form_->Presses().HasCarpet(); })) << c.held;
            EXPECT_EQ(*form_->Presses().Shown(), *c.names) << c.held;
        } else {
            EXPECT_FALSE(form_->Presses().HasCarpet()) << c.held;
            const std::uint64_t grown = PeakResident() - before;
            EXPECT_LT(grown, c.content->size() / 2)
                << c.held << ": the resident set grew by " << grown / kMegabyte << " MB";
        }
    }
}

// An owner that never answers, as a hung program: the clipboard on a connection of its
// own whose requests are never read.
class SilentOwner {
  public:
    SilentOwner() : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_connection_t* const c = connection_;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(c);
    }
    ~SilentOwner() { xcb_disconnect(connection_); }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

  private:
    xcb_connection_t* const connection_;
};

// The window's thread is not held while another program counts out what it holds: the
// count stops once past what could name a carpet, and an owner that never answers is
// waited for only until the deadline; either way the content is told to be too large.
TEST_F(QtX11ClipboardTest, MeasuringStopsPastTheBoundAndAtTheDeadline) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("held"));
    {
        std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
        file << std::string(50 * kMegabyte, 'x');
        ASSERT_TRUE(file.good());
    }
    constexpr std::uint64_t kBound = 64 << 10;
    {
        OtherProgram xclip;
        ASSERT_TRUE(xclip.Hold(path, QString()));
        ASSERT_TRUE(WaitFor([] {
            return !QApplication::clipboard()->ownsClipboard() &&
                   QApplication::clipboard()->mimeData()->hasText();
        }));
        const auto counted = X11ClipboardSize(QStringLiteral("text/plain"), kBound);
        ASSERT_TRUE(counted.has_value());
        EXPECT_GT(*counted, kBound);
        EXPECT_LT(*counted, 50 * kMegabyte) << "counted to the end";
    }
    const SilentOwner silent;
    const auto unanswered =
        X11ClipboardSize(QStringLiteral("text/plain"), kBound, QDeadlineTimer(100));
    ASSERT_TRUE(unanswered.has_value());
    EXPECT_GT(*unanswered, kBound);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // An X server of its own, started by xvfb-run; no other platform will do.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No session bus: none is started for the test (D-Bus would launch one), and Qt's
    // desktop services stay out of it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Nothing to run on: every test says so and is skipped.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
