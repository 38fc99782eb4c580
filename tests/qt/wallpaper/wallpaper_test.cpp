// "Set as desktop background" in the Linux window on a real X server, chosen by keys typed
// through XTEST, each way the desktop may take it (session.sh sets the way up): the portal's
// stand-in, GNOME's settings in a keyfile, or none. The picture is carpet-render's square
// centred on the screen's pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

#include "carpet/screen_picture.hpp"
#include "carpet/texts.hpp"
#include "driven_app.hpp"
#include "export_dialog.hpp"
#include "form1.hpp"
#include "shown_text.hpp"
#include "wallpaper.hpp"
#include "x11_keys.hpp"

namespace {

using carpet::texts::Text;

using driven_app::WaitFor;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString PortalFile(const char* name) {
    return QDir(qEnvironmentVariable("CARPET_PORTAL_FOLDER")).filePath(QString::fromLatin1(name));
}

struct Box {
    QString title;
    QString text;
};

class WallpaperTest : public testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "no X server (run under xvfb-run)";
        }
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        ASSERT_TRUE(
            WaitFor([this] { return QGuiApplication::focusWindow() == form_->windowHandle(); }));
        // The first press, as a keyboard gives it.
        std::string err;
        ASSERT_TRUE(x11_keys::Chord({"space"}, &err)) << err;
        ASSERT_TRUE(WaitFor([this] { return form_->Presses().HasCarpet(); }));
    }

    // The menu key, then the item's access key once the menu shows; a box that the item
    // opens is read and closed.
    void ChooseSetAsBackground(Box* box = nullptr) {
        const QString caption = Tr(Text::kSetWallpaperItem);
        const std::string key(
            1, caption.at(caption.indexOf(QLatin1Char('&')) + 1).toLower().toLatin1());
        auto chosen = std::make_shared<bool>(false);
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [timer, key, chosen, box] {
            if (!*chosen) {
                if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr) {
                    std::string err;
                    *chosen = x11_keys::Chord({key}, &err);
                }
                return;
            }
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && shown != nullptr && shown->isVisible()) {
                box->title = shown->windowTitle();
                box->text = shown->text();
                shown->close();
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
        std::string err;
        ASSERT_TRUE(x11_keys::Chord({"Menu"}, &err)) << err;
        ASSERT_TRUE(WaitFor([chosen] { return *chosen; }));
        if (box != nullptr) {
            ASSERT_TRUE(WaitFor([box] { return !box->title.isEmpty(); }));
        } else {
            timer->stop();
            timer->deleteLater();
        }
        WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
    }

    // The picture for this screen, and where the window saves it.
    carpet::ScreenPicture Picture(QString* path) const {
        const QSize pixels = DesktopBackground::ScreenPixels(form_.get());
        carpet::ScreenPicture picture;
        std::string err;
        EXPECT_TRUE(carpet::MakeScreenPicture(*form_->Presses().Shown(), pixels.width(),
                                              pixels.height(), &picture, &err))
            << err;
        *path = QDir(DesktopBackground::PictureFolder())
                    .filePath(QString::fromStdString(carpet::ScreenPictureFileName(picture)));
        return picture;
    }

    // The picture's pixels are carpet-render's square at the offset, white round it.
    static void ExpectScreenPicture(const QByteArray& png, const carpet::ScreenPicture& picture) {
        const QTemporaryDir folder;
        const QString square_path = folder.filePath(QStringLiteral("square.png"));
        ASSERT_EQ(QProcess::execute(
                      CARPET_RENDER_PATH,
                      {"--pattern", QString::fromStdString(picture.carpet.pattern.ToBits()),
                       "--size", QString::number(*picture.carpet.size), "-q", "-o", square_path}),
                  0);
        QImage expected(static_cast<int>(picture.frame.width),
                        static_cast<int>(picture.frame.height), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.drawImage(static_cast<int>(picture.frame.left),
                              static_cast<int>(picture.frame.top), QImage(square_path));
        }
        const QImage shown = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.size(), expected.size());
        EXPECT_TRUE(shown == expected) << "the picture differs from carpet-render's";
    }

    std::unique_ptr<TForm1> form_;
};

// The portal is asked with the file as a descriptor and the options given, and GNOME's
// settings are left alone.
using WallpaperThroughPortal = WallpaperTest;

TEST_F(WallpaperThroughPortal, ThePortalGetsTheScreensPictureAndNoBoxShows) {
    QString path;
    const carpet::ScreenPicture picture = Picture(&path);
    ChooseSetAsBackground();
    ASSERT_TRUE(WaitFor([] { return QFile::exists(PortalFile("answered")); }));
    QTest::qWait(200);  // the answer handled
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    const QJsonObject call = QJsonDocument::fromJson(ReadAll(PortalFile("call.json"))).object();
    EXPECT_EQ(call["parent_window"].toString(),
              QStringLiteral("x11:") + QString::number(form_->winId(), 16));
    const QJsonObject options = call["options"].toObject();
    EXPECT_EQ(options["set-on"].toString(), "String:both");
    EXPECT_EQ(options["show-preview"].toString(), "Boolean:0");
    const QByteArray received = ReadAll(PortalFile("received.png"));
    EXPECT_EQ(received, ReadAll(path)) << path.toStdString();
    ExpectScreenPicture(received, picture);
    EXPECT_FALSE(QFile::exists(QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                   .filePath(QStringLiteral("glib-2.0/settings/keyfile"))));
    QFile::remove(PortalFile("answered"));
}

TEST_F(WallpaperThroughPortal, APortalThatRefusesIsSaidInABox) {
    QFile control(PortalFile("next-response"));
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write("2");
    control.close();
    Box box;
    ChooseSetAsBackground(&box);
    EXPECT_EQ(box.title, Tr(Text::kWallpaperFailedTitle));
    EXPECT_TRUE(box.text.contains(Tr(Text::kWallpaperRefused))) << box.text.toStdString();
    QFile::remove(PortalFile("next-response"));
}

// Without a portal, both keys name the file, in the settings' keyfile.
using WallpaperThroughGSettings = WallpaperTest;

TEST_F(WallpaperThroughGSettings, BothPictureKeysNameTheSavedFile) {
    QString path;
    const carpet::ScreenPicture picture = Picture(&path);
    ChooseSetAsBackground();
    const QString keyfile = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                .filePath(QStringLiteral("glib-2.0/settings/keyfile"));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(keyfile); }));
    const QString kept = QString::fromUtf8(ReadAll(keyfile));
    const QString uri = QUrl::fromLocalFile(path).toString();
    EXPECT_TRUE(kept.contains(QStringLiteral("[org/gnome/desktop/background]")))
        << kept.toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("picture-uri='") + uri + "'")) << kept.toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("picture-uri-dark='") + uri + "'"))
        << kept.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ExpectScreenPicture(ReadAll(path), picture);
}

// The background is in the colours the next export would start from: the last chosen.
TEST_F(WallpaperThroughGSettings, ThePictureIsInTheColoursChosenLast) {
    carpet::RememberedExport chosen = ExportDialog::LastChoice();
    const carpet::Colours before = chosen.colours;
    chosen.colours = {0x1A2B3C, 0xF0E0D0};
    ExportDialog::KeepChoice(chosen);
    QString path;
    carpet::ScreenPicture picture = Picture(&path);
    ChooseSetAsBackground();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
    QTest::qWait(200);  // the file written whole
    const QImage shown = QImage::fromData(ReadAll(path), "PNG");
    chosen.colours = before;
    ExportDialog::KeepChoice(chosen);
    ASSERT_EQ(shown.colorCount(), 2);
    EXPECT_EQ(shown.color(0) & 0xFFFFFFu, 0x1A2B3Cu);
    EXPECT_EQ(shown.color(1) & 0xFFFFFFu, 0xF0E0D0u);
    // The square's first outline pixel, and the fill round it.
    EXPECT_EQ(
        shown.pixel(static_cast<int>(picture.frame.left), static_cast<int>(picture.frame.top)) &
            0xFFFFFFu,
        0x1A2B3Cu);
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFFu,
              picture.frame.left > 0 || picture.frame.top > 0 ? 0xF0E0D0u : 0x1A2B3Cu);
}

// With neither, a box says so and where the picture is, which is saved all the same.
using WallpaperWithNoWay = WallpaperTest;

TEST_F(WallpaperWithNoWay, ABoxSaysWhereThePictureWasSaved) {
    QString path;
    const carpet::ScreenPicture picture = Picture(&path);
    Box box;
    ChooseSetAsBackground(&box);
    EXPECT_EQ(box.title, Tr(Text::kWallpaperFailedTitle));
    EXPECT_EQ(box.text, Tr(Text::kWallpaperNoWay, {{"file", path.toStdString()}}));
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/carpet/"))
        << path.toStdString();
    ExpectScreenPicture(ReadAll(path), picture);
    EXPECT_EQ(form_->focusWidget(), form_->Button1);
}

// A picture that cannot be written is said, naming the file, and handed to no desktop.
TEST_F(WallpaperWithNoWay, APictureThatCannotBeWrittenIsSaid) {
    QString path;
    Picture(&path);
    QFile::remove(path);               // one an earlier test saved for the same pattern
    ASSERT_TRUE(QDir().mkpath(path));  // a folder in the file's way
    Box box;
    ChooseSetAsBackground(&box);
    EXPECT_EQ(box.title, Tr(Text::kWallpaperFailedTitle));
    EXPECT_TRUE(box.text.contains(path)) << box.text.toStdString();
    EXPECT_NE(box.text, Tr(Text::kWallpaperNoWay, {{"file", path.toStdString()}}));
    ASSERT_TRUE(QDir(path).removeRecursively());
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");  // every test is skipped
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carpet"));  // as the program names it
    return RUN_ALL_TESTS();
}
