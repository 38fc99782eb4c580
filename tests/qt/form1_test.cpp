// The Linux program's window on Qt's offscreen platform: geometry, focus, presses by
// mouse and keyboard, and what the drawing area shows, grabbed from the window.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/icon.hpp"
#include "carpet/raster_canvas.hpp"
#include "expected_area.hpp"
#include "form1.hpp"
#include "odd_rectangles.hpp"
#include "painter_canvas.hpp"

namespace {

using carpet_test::CountDifferences;

carpet::Pixel ToPixel(QRgb rgb) {
    return carpet::Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

std::vector<carpet::Pixel> PixelsOf(const QImage& image) {
    std::vector<carpet::Pixel> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            pixels.push_back(ToPixel(image.pixel(x, y)));
        }
    }
    return pixels;
}

class QtForm1Test : public testing::Test {
  protected:
    void SetUp() override { OpenForm(); }

    // A new window, shown and active, as the program opens it.
    void OpenForm() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QApplication::processEvents();
    }

    // The drawing area's pixels as the window shows them, at its place in the window.
    std::vector<carpet::Pixel> Shown() const {
        return PixelsOf(form_->grab(form_->PaintBox1->geometry()).toImage());
    }

    std::vector<carpet::Pixel> Expected(const carpet::Pattern* pattern) const {
        const carpet::Pixel button = ToPixel(form_->palette().color(QPalette::Button).rgb());
        return carpet_test::ExpectedArea(button, pattern).Pixels();
    }

    void ExpectArea(const carpet::Pattern* pattern, const char* when) const {
        const auto shown = Shown();
        const auto expected = Expected(pattern);
        ASSERT_EQ(shown.size(), expected.size()) << when;
        EXPECT_EQ(carpet_test::CountDifferences(shown, expected), 0) << when << ": pixels differ";
    }

    // Runs act on the modal window or popup that the next step opens, once it shows.
    static void WhenShown(std::function<bool()> act, int most_tries = 200) {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, act, tries, most_tries] {
            if (act() || ++*tries > most_tries) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }

    std::unique_ptr<TForm1> form_;
};

// The picture and the PNG bytes as they would reach another program.
std::vector<carpet::Pixel> PixelsOfPng(const QByteArray& png) {
    return PixelsOf(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32));
}

TEST_F(QtForm1Test, WindowAndControlsHaveTheirGeometryAndCaptions) {
    EXPECT_EQ(form_->windowTitle(), "Form1");
    EXPECT_EQ(form_->pos(), QPoint(309, 186));
    EXPECT_EQ(form_->size(), QSize(660, 510));
    EXPECT_EQ(form_->PaintBox1->geometry(), QRect(8, 8, 560, 485));
    EXPECT_EQ(form_->Button1->geometry(), QRect(576, 8, 75, 25));
    EXPECT_EQ(form_->Button1->text(), "Button1");
    EXPECT_EQ(form_->layout(), nullptr);
    EXPECT_EQ(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
}

// The program's icon, in every size the theme has, or as drawn by the core.
TEST_F(QtForm1Test, WindowShowsTheProgramIcon) {
    const QIcon icon = form_->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage large = icon.pixmap(256, 256).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(large.size(), QSize(256, 256));
    const carpet::RasterCanvas expected = carpet::DrawIcon(256);
    EXPECT_EQ(CountDifferences(PixelsOf(large), expected.Pixels()), 0);
}

TEST_F(QtForm1Test, ButtonIsTheOnlyFocusableControlAndHasTheFocus) {
    for (QWidget* child : form_->findChildren<QWidget*>()) {
        if (child != form_->Button1) {
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(form_->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
}

TEST_F(QtForm1Test, NothingIsDrawnBeforeTheFirstPress) {
    ExpectArea(nullptr, "before any press");
    form_->repaint();
    ExpectArea(nullptr, "after a repaint");
}

TEST_F(QtForm1Test, EachClickShowsTheCarpetOfItsPattern) {
    for (int press = 0; press < 5; ++press) {
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const carpet::Pattern drawn = form_->Pattern();
        ExpectArea(&drawn, "after a click");
        QTest::qWait(17);  // a new tick count, most likely a new pattern
    }
}

TEST_F(QtForm1Test, SpaceEnterAndReturnPressTheButton) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        OpenForm();
        QTest::keyClick(form_->Button1, key);
        const carpet::Pattern drawn = form_->Pattern();
        ExpectArea(&drawn, "after the key");
        EXPECT_NE(Shown(), Expected(nullptr)) << "the key drew nothing: " << key;
    }
}

TEST_F(QtForm1Test, CarpetSurvivesRepaintsAndResizing) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    form_->update();
    QApplication::processEvents();
    ExpectArea(&drawn, "after a repaint");

    for (const QSize size : {QSize(1000, 800), QSize(300, 200), QSize(700, 600)}) {
        form_->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(form_->PaintBox1->geometry(), QRect(8, 8, 560, 485));
        EXPECT_EQ(form_->Button1->geometry(), QRect(576, 8, 75, 25));
    }
    ExpectArea(&drawn, "after resizing");
}

TEST_F(QtForm1Test, ClosingTheWindowEndsTheEventLoopWithZero) {
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(QtForm1Test, BeforeAPressCopyAndSaveAreDisabledAndDoNothing) {
    QApplication::clipboard()->clear();
    EXPECT_FALSE(form_->CopyAction->isEnabled());
    EXPECT_FALSE(form_->SaveAction->isEnabled());
    bool dialog = false;
    WhenShown(
        [&] {
            if (auto* modal = QApplication::activeModalWidget()) {
                dialog = true;
                modal->close();
            }
            return false;
        },
        10);
    QTest::keyClick(form_->Button1, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(form_->Button1, Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_FALSE(dialog) << "a dialog opened";
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(data == nullptr || !data->hasImage());
}

TEST_F(QtForm1Test, CtrlCCopiesTheAreaAsAnImageAndAsPngWithTheRecipe) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    QTest::keyClick(form_->Button1, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(CountDifferences(PixelsOf(image), Expected(&drawn)), 0);
    ASSERT_TRUE(data->hasFormat("image/png"));
    const QByteArray png = data->data("image/png");
    EXPECT_EQ(CountDifferences(PixelsOfPng(png), Expected(&drawn)), 0);
    const QImage decoded = QImage::fromData(png, "PNG");
    EXPECT_EQ(decoded.text("Carpet Pattern").toStdString(), drawn.ToBits());
    EXPECT_FALSE(decoded.text("Carpet Tick Count").isEmpty());
    EXPECT_TRUE(decoded.text("Software").startsWith("carpet "));
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
}

class QtSaveTest : public QtForm1Test {
  protected:
    // Chooses path in the dialog and saves, as a user does: goes to its folder, waits for
    // the dialog to settle there (it loads folders in steps of its own, and may put its
    // proposed name back meanwhile), then types the name and presses Save at once.
    static void SaveAs(QFileDialog& dialog, const QString& path) {
        const QFileInfo target(path);
        dialog.setDirectory(target.absolutePath());
        for (int i = 0, settled = 0; i < 500 && settled < 10; ++i) {
            settled = dialog.directory() == QDir(target.absolutePath()) ? settled + 1 : 0;
            QTest::qWait(10);
        }
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(target.fileName());
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    }

    // A dialog that never shows fails the test rather than hanging it: it is closed after
    // ten seconds.
    void SaveThrough(std::function<void(QFileDialog&)> user) {
        WhenShown(
            [user] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr || !dialog->isVisible()) {
                    return false;
                }
                user(*dialog);
                return true;
            },
            1000);
        QTest::keyClick(form_->Button1, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }

    QTemporaryDir folder_;
};

TEST_F(QtSaveTest, CtrlSSavesThroughTheDialogAPictureThatRedrawsBitExact) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    const QString path = folder_.filePath("saved.png");
    QString proposed;
    SaveThrough([&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles().value(0);
        SaveAs(dialog, path);
    });
    EXPECT_TRUE(proposed.endsWith("/carpet-" + QString::fromStdString(drawn.ToBits()) + ".png"))
        << proposed.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray png = saved.readAll();
    EXPECT_EQ(CountDifferences(PixelsOfPng(png), Expected(&drawn)), 0);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.png"});

    // carpet-render draws it again from its recipe alone.
    const QString redrawn = folder_.filePath("redrawn.png");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--from", path, "-o", redrawn}), 0);
    QFile again(redrawn);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const carpet::RasterCanvas area = carpet_test::ExpectedArea(carpet::kButtonFace, &drawn);
    EXPECT_EQ(CountDifferences(PixelsOfPng(again.readAll()), area.Pixels()), 0);
    EXPECT_EQ(form_->focusWidget(), form_->Button1);
    // Kept for the renderer's tests, which read such a file back, when asked.
    if (const QString keep = qEnvironmentVariable("CARPET_KEEP_SAVED"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(path, keep);
    }
}

TEST_F(QtSaveTest, CancellingWritesNothing) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    SaveThrough([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// While it lives, files may grow to a few bytes only, for root too: every write of a
// picture fails ("File too large"), in an ordinary folder the dialog can list.
class TinyFileLimit {
  public:
    TinyFileLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
        rlimit tiny = saved_;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFileLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    TinyFileLimit(const TinyFileLimit&) = delete;
    TinyFileLimit& operator=(const TinyFileLimit&) = delete;

  private:
    rlimit saved_{};
};

TEST_F(QtSaveTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QString old_path = folder_.filePath("old.png");
    {
        QFile old(old_path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const TinyFileLimit limit;

    // Through the dialog: the reason is shown, and nothing is left.
    const QString path = folder_.filePath("new.png");
    QString report;
    WhenShown(
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return false;
            }
            report = box->text();
            box->close();
            return true;
        },
        1000);
    SaveThrough([&](QFileDialog& dialog) { SaveAs(dialog, path); });
    for (int i = 0; i < 1000 && report.isEmpty(); ++i) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(report.contains(path)) << report.toStdString();
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});

    // Over an old file: it stays whole.
    EXPECT_FALSE(form_->WritePicture(old_path).isEmpty());
    QFile kept(old_path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
}

TEST_F(QtForm1Test, ContextMenuOffersCopyAndSaveAndGivesTheFocusBack) {
    struct Way {
        const char* name;
        std::function<void(TForm1&)> open;
    };
    const Way ways[] = {
        {"right click in the drawing area",
         [](TForm1& form) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                                     form.mapToGlobal(QPoint(100, 100)));
             QApplication::sendEvent(&form, &event);
         }},
        // The platform turns the menu key into this event for the focused widget.
        {"menu key",
         [](TForm1& form) {
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                     form.Button1->mapToGlobal(QPoint(10, 10)));
             QApplication::sendEvent(form.Button1, &event);
         }},
        {"Shift+F10",
         [](TForm1& form) { QTest::keyClick(form.Button1, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    for (const Way& way : ways) {
        QStringList items;
        WhenShown([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            for (const QAction* action : menu->actions()) {
                items << action->text() + " " + action->shortcut().toString() +
                             (action->isEnabled() ? "" : " (disabled)");
            }
            menu->close();
            return true;
        });
        way.open(*form_);
        for (int i = 0; i < 100 && items.isEmpty(); ++i) {
            QTest::qWait(10);
        }
        EXPECT_EQ(items, (QStringList{"Copy picture Ctrl+C",
                                      QString::fromUtf8("Save picture as\u2026 Ctrl+S")}))
            << way.name;
        QApplication::processEvents();
        EXPECT_EQ(form_->focusWidget(), form_->Button1) << way.name;
    }
    // A right click beside the drawing area opens nothing.
    QContextMenuEvent beside(QContextMenuEvent::Mouse, QPoint(620, 200),
                             form_->mapToGlobal(QPoint(620, 200)));
    QApplication::sendEvent(form_.get(), &beside);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(PainterCanvas, PaintsWhatTheRasterCanvasPaints) {
    QImage image(carpet::kAreaWidth, carpet::kAreaHeight, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    carpet::RasterCanvas expected;
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        for (const carpet::Rect& r : carpet_test::kOddRectangles) {
            canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
            expected.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
        }
    }
    EXPECT_EQ(carpet_test::CountDifferences(PixelsOf(image), expected.Pixels()), 0)
        << "pixels differ";
}

// At a device pixel ratio of 2 the carpet is drawn again at that resolution, not scaled
// up: pure black and white with outlines one device pixel wide.
TEST(PainterCanvas, DrawsCrispLinesAtHigherPixelRatios) {
    QImage image(2 * carpet::kAreaWidth, 2 * carpet::kAreaHeight, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(QColor(240, 240, 240));
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.Rectangle(1, 1, 6, 6);
    }
    // Logical pixels 1..5 are device pixels 2..11: outline on device rows and columns 2 and
    // 10 (a cosmetic line sits at the logical pixel's top-left device pixel), white inside.
    const auto at = [&](int x, int y) { return ToPixel(image.pixel(x, y)); };
    EXPECT_EQ(at(2, 2), carpet::kBlack);
    EXPECT_EQ(at(10, 5), carpet::kBlack);
    EXPECT_EQ(at(3, 3), carpet::kWhite);
    EXPECT_EQ(at(9, 9), carpet::kWhite);
    EXPECT_EQ(at(1, 1), carpet::Rgb(240, 240, 240));
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) {
            const carpet::Pixel p = at(x, y);
            EXPECT_TRUE(p == carpet::kBlack || p == carpet::kWhite ||
                        p == carpet::Rgb(240, 240, 240))
                << "blended pixel at " << x << "," << y;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // No display is needed, unless another platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A home of its own, where the save dialog starts: nothing of the user's is touched
    // or listed.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
