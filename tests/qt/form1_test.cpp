// The Linux program's window on Qt's offscreen platform: geometry, focus, presses by
// mouse and keyboard, history, the picture's ways out and in, and what the drawing area
// shows, grabbed from the window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
// Its size in use, which Qt declares for its own tests.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>
#undef Q_TEST_QPIXMAPCACHE
#include <QProgressDialog>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/colours.hpp"
#include "carpet/icon.hpp"
#include "carpet/menu_model.hpp"
#include "carpet/picture.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "expected_area.hpp"
#include "export_dialog.hpp"
#include "form1.hpp"
#include "form1_layout.hpp"
#include "kept_icons.hpp"
#include "language.hpp"
#include "language_set.hpp"
#include "menu_contract.hpp"
#include "odd_rectangles.hpp"
#include "painter_canvas.hpp"
#include "picture_export.hpp"
#include "picture_files.hpp"
#include "shown_text.hpp"

namespace {

using carpet::picture::FileType;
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

// The picture and the PNG bytes as they would reach another program.
std::vector<carpet::Pixel> PixelsOfPng(const QByteArray& png) {
    return PixelsOf(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32));
}

// A file of these bytes, for a save to replace.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Waits for a condition, up to ten seconds.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        QTest::qWait(10);
    }
    return done();
}

// A dialog made the active window, as a window manager makes one that shows or that
// another leaves; the offscreen platform has none.
bool Activated(QWidget* window) {
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
    }
    return WaitFor([window] { return QApplication::activeWindow() == window; });
}

// What a screen reader hears for a widget.
std::string NameHeard(QWidget* widget) {
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(widget);
    return heard != nullptr ? heard->text(QAccessible::Name).toStdString() : std::string();
}

// A PNG's chunks after the signature, as type and data.
std::vector<std::pair<std::string, std::string>> ChunksOf(const QByteArray& png) {
    std::vector<std::pair<std::string, std::string>> chunks;
    const std::string bytes = png.toStdString();
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        const std::size_t length = std::size_t{byte(at)} << 24 | std::size_t{byte(at + 1)} << 16 |
                                   std::size_t{byte(at + 2)} << 8 | std::size_t{byte(at + 3)};
        chunks.emplace_back(bytes.substr(at + 4, 4), bytes.substr(at + 8, length));
        at += 12 + length;
    }
    return chunks;
}

// carpet-render's output for one press at this tick count, in this format.
QByteArray RenderedBy(const QString& folder, std::uint32_t tick_count, const char* format) {
    const QString path = QDir(folder).filePath(QStringLiteral("rendered.") + format);
    QProcess::execute(CARPET_RENDER_PATH, {"--seed", QString::number(tick_count), "-o", path});
    return ReadAll(path);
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

    void ExpectArea(const carpet::Pattern* pattern, const std::string& when) const {
        const auto shown = Shown();
        const auto expected = Expected(pattern);
        ASSERT_EQ(shown.size(), expected.size()) << when;
        EXPECT_EQ(carpet_test::CountDifferences(shown, expected), 0) << when << ": pixels differ";
    }

    // Runs act on the modal window or popup that the next step opens, once it shows.
    static void WhenShown(std::function<bool()> act, int most_tries = 1000) {
        // The application's child, so that it goes with it when act never succeeds.
        auto* timer = new QTimer(QCoreApplication::instance());
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, act, tries, most_tries] {
            if (act() || ++*tries > most_tries) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }

    // The next message box's title and text, once it shows; it is closed.
    static void WhenBoxShown(QString* title, QString* text) {
        WhenShown([title, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return false;
            }
            *title = box->windowTitle();
            *text = box->text();
            box->close();
            return true;
        });
    }

    // Cancels the file dialog that shows once ready() holds, as a user does.
    static void WhenFileDialogShownCancel(std::function<bool()> ready) {
        WhenShown([ready = std::move(ready)] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!ready() || dialog == nullptr || !dialog->isVisible()) {
                return false;
            }
            dialog->reject();
            return true;
        });
    }

    // A key pressed in the window. The offscreen platform has no window manager to give
    // the activation back after a dialog, as a desktop does.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const auto active = [this] {
            return QApplication::activeModalWidget() == nullptr &&
                   QApplication::activeWindow() == form_.get() &&
                   QGuiApplication::focusWindow() == form_->windowHandle();
        };
        if (!active()) {
            form_->activateWindow();
            ASSERT_TRUE(WaitFor(active));
        }
        QTest::keyClick(form_->Button1, key, modifiers);
    }

    // Whether the menu, opened with Shift+F10, offers Paste carpet; it is closed again.
    bool PasteOffered() {
        auto offered = std::make_shared<std::optional<bool>>();
        WhenShown([this, offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            *offered =
                menu->actions().contains(form_->PasteAction) && form_->PasteAction->isEnabled();
            menu->close();
            return true;
        });
        Key(Qt::Key_F10, Qt::ShiftModifier);
        WaitFor([offered] { return offered->has_value(); });
        return offered->value_or(false);
    }

    std::unique_ptr<TForm1> form_;
};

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

// The program's icon, in every size the theme has, or as drawn by the core; set once
// the first frame is painted.
TEST_F(QtForm1Test, WindowShowsTheProgramIcon) {
    ASSERT_TRUE(WaitFor([this] { return !form_->windowIcon().isNull(); }));
    const QIcon icon = form_->windowIcon();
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
        Key(key);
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

TEST_F(QtForm1Test, CtrlQAndCtrlWCloseTheWindow) {
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W}) {
        OpenForm();
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        Key(key, Qt::ControlModifier);
        EXPECT_TRUE(WaitFor([this] { return !form_->isVisible(); }))
            << "Ctrl+" << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(QtForm1Test, BeforeTheFirstCarpetOnlyOpeningPastingAndAboutAreOffered) {
    QApplication::clipboard()->clear();
    EXPECT_FALSE(form_->CopyAction->isEnabled());
    EXPECT_FALSE(form_->SaveAction->isEnabled());
    EXPECT_FALSE(form_->PreviousAction->isEnabled());
    EXPECT_FALSE(form_->NextAction->isEnabled());
    EXPECT_TRUE(form_->OpenAction->isEnabled());
    EXPECT_TRUE(form_->AboutAction->isEnabled());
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
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::qWait(200);
    EXPECT_FALSE(dialog) << "a dialog opened";
    EXPECT_FALSE(form_->Presses().HasCarpet());
    ExpectArea(nullptr, "after the keys");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(data == nullptr || !data->hasImage());
}

TEST_F(QtForm1Test, CtrlCCopiesTheAreaAsAnImageAndAsThePngCarpetRenderWrites) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    Key(Qt::Key_C, Qt::ControlModifier);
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
    EXPECT_EQ(decoded.text("Software").toStdString(), carpet::recipe::Software("carpet"));
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);

    // Chunk for chunk what carpet-render writes for the same press, but for the program
    // that wrote it: the 2-bit palette image with the same recipe.
    const QTemporaryDir folder;
    auto rendered = ChunksOf(RenderedBy(folder.path(), *form_->Presses().TickCount(), "png"));
    for (auto& [type, bytes] : rendered) {
        const std::string software(carpet::recipe::kSoftwareKey);
        if (type == "tEXt" && bytes.starts_with(software + '\0')) {
            bytes = software + '\0' + carpet::recipe::Software("carpet");
        }
    }
    const auto copied = ChunksOf(png);
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(copied.front().second.substr(8, 2), std::string("\2\3", 2)) << "2-bit palette";
    ASSERT_EQ(copied.size(), rendered.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_TRUE(copied[i] == rendered[i])
            << "chunk " << i << ", " << copied[i].first << ", is not carpet-render's";
    }
}

// Three presses, back twice, forward once, a press: an undo stack of carpets, each shown
// as it was first drawn, with the random source untouched by the moves.
TEST_F(QtForm1Test, CtrlZAndCtrlYWalkTheCarpetsShownAsAnUndoStack) {
    std::vector<carpet::NamedCarpet> pressed;
    const auto press = [&] {
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        pressed.push_back(*form_->Presses().Shown());
        QTest::qWait(3);  // most likely a new tick count
    };
    press();
    press();
    press();
    const struct {
        const char* step;
        std::function<void()> act;
        std::size_t shown;  // index into pressed
        bool can_go_back;
        bool can_go_forward;
    } steps[] = {
        {"back", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 1, true, true},
        {"back again", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 0, false, true},
        {"back at the start", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 0, false, true},
        {"forward by Ctrl+Y", [&] { Key(Qt::Key_Y, Qt::ControlModifier); }, 1, true, true},
        {"forward by Ctrl+Shift+Z",
         [&] { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, 2, true, false},
        {"forward at the end", [&] { Key(Qt::Key_Y, Qt::ControlModifier); }, 2, true, false},
        {"back", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 1, true, true},
        {"a press drops what was ahead", press, 3, true, false},
        {"forward after the press", [&] { Key(Qt::Key_Y, Qt::ControlModifier); }, 3, true, false},
        {"back past the dropped carpet", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 1, true,
         true},
    };
    for (const auto& step : steps) {
        step.act();
        const carpet::NamedCarpet& expected = pressed.at(step.shown);
        EXPECT_EQ(*form_->Presses().Shown(), expected) << step.step;
        ExpectArea(&expected.pattern, step.step);
        EXPECT_EQ(form_->PreviousAction->isEnabled(), step.can_go_back) << step.step;
        EXPECT_EQ(form_->NextAction->isEnabled(), step.can_go_forward) << step.step;
    }
    form_->repaint();
    ExpectArea(&pressed[1].pattern, "after a repaint");
    EXPECT_EQ(form_->Presses().History().Size(), 3u);

    // The same presses without the moves draw the same carpets.
    carpet::PressState unmoved;
    for (const carpet::NamedCarpet& carpet : pressed) {
        unmoved.Press(*carpet.tick_count);
        EXPECT_EQ(unmoved.Pattern(), carpet.pattern);
    }
    EXPECT_EQ(form_->focusWidget(), form_->Button1);
}

// The recipe always names the carpet on screen, with its own tick count.
TEST_F(QtForm1Test, CopyDescribesTheCarpetOnScreenAfterAMoveBack) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::NamedCarpet first = *form_->Presses().Shown();
    QTest::qWait(3);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QImage copied =
        QImage::fromData(QApplication::clipboard()->mimeData()->data("image/png"));
    EXPECT_EQ(copied.text("Carpet Pattern").toStdString(), first.pattern.ToBits());
    EXPECT_EQ(copied.text("Carpet Tick Count"), QString::number(*first.tick_count));
}

// A frame, as screen readers expect a program's main window, not a filler.
TEST_F(QtForm1Test, TheWindowIsAFrameToAssistiveTechnology) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Form1");
}

TEST_F(QtForm1Test, DrawingAreaTellsAssistiveTechnologyWhatItShows) {
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(form_->PaintBox1);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->role(), QAccessible::Graphic);
    EXPECT_EQ(area->text(QAccessible::Name), "Carpet");
    EXPECT_EQ(area->text(QAccessible::Description), Tr(carpet::texts::Text::kEmptyAreaDescription));

    const auto description = [this] {
        return QString::fromStdString(*carpet::recipe::ValueOf(
            form_->Presses().Recipe(form1::kProgramName), carpet::recipe::kDescriptionKey));
    };
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern first = form_->Pattern();
    const QString said = QString::fromStdString(carpet::recipe::SaidPattern(first));
    EXPECT_EQ(area->text(QAccessible::Description), description());
    EXPECT_TRUE(area->text(QAccessible::Description).contains(said));
    // Not as a number, which a screen reader would read as one.
    EXPECT_FALSE(
        area->text(QAccessible::Description).contains(QString::fromStdString(first.ToBits())));
    // " square" also matches the plural: the empty pattern has one square.
    EXPECT_TRUE(
        area->text(QAccessible::Description)
            .contains(QString::fromStdString(carpet::texts::FormatCount(
                          static_cast<std::uint64_t>(carpet::RectangleCount(first.CountOn())))) +
                      " square"));
    // A carpet that differs from the first, then back to the first.
    do {
        QTest::qWait(3);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
    } while (form_->Pattern() == first);
    EXPECT_FALSE(area->text(QAccessible::Description).contains(said));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area->text(QAccessible::Description), description());
    EXPECT_TRUE(area->text(QAccessible::Description).contains(said));
}

TEST_F(QtForm1Test, AboutNamesTheProgramItsVersionLicenceAndHomePage) {
    const struct {
        const char* way;
        std::function<void()> open;
    } ways[] = {
        {"F1", [this] { Key(Qt::Key_F1); }},
        {"the menu", [this] { form_->AboutAction->trigger(); }},
    };
    for (const auto& way : ways) {
        QString title, text;
        WhenBoxShown(&title, &text);
        way.open();
        ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); })) << way.way;
        EXPECT_EQ(title, "About Carpet") << way.way;
        for (const char* part : {"Carpet", CARPET_VERSION, "MIT License", CARPET_HOMEPAGE_URL}) {
            EXPECT_TRUE(text.contains(part))
                << way.way << ": " << part << " missing in " << text.toStdString();
        }
        QApplication::processEvents();
        EXPECT_EQ(form_->focusWidget(), form_->Button1) << way.way;
    }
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

    // Chooses the file type as a user does, with the keyboard in the dialog's list.
    static void ChooseType(QFileDialog& dialog, carpet::texts::Text filter) {
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        const int wanted = types->findText(Tr(filter));
        ASSERT_GE(wanted, 0);
        while (types->currentIndex() != wanted) {
            QTest::keyClick(types, types->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    // A dialog that never shows fails the test rather than hanging it: it is left alone
    // after ten seconds.
    void ThroughDialog(Qt::Key key, std::function<void(QFileDialog&)> user) {
        WhenShown([user] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return false;
            }
            user(*dialog);
            return true;
        });
        Key(key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void SaveThrough(std::function<void(QFileDialog&)> user) { ThroughDialog(Qt::Key_S, user); }

    QTemporaryDir folder_;
};

TEST_F(QtSaveTest, CtrlSSavesThroughTheDialogAPictureThatRedrawsBitExact) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    const QString path = folder_.filePath("saved.png");
    QString proposed;
    QStringList types;
    SaveThrough([&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles().value(0);
        types = dialog.nameFilters();
        SaveAs(dialog, path);
    });
    EXPECT_TRUE(proposed.endsWith("/carpet-" + QString::fromStdString(drawn.ToBits()) + ".png"))
        << proposed.toStdString();
    EXPECT_EQ(types, (QStringList{"PNG picture (*.png)", "SVG picture (*.svg)"}));
    const QByteArray png = ReadAll(path);
    EXPECT_EQ(CountDifferences(PixelsOfPng(png), Expected(&drawn)), 0);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.png"});
    QByteArray copied;
    QString error;
    ASSERT_TRUE(form_->PictureAsPng(&copied, &error)) << error.toStdString();
    EXPECT_EQ(png, copied) << "the saved PNG is not the copied one";

    // carpet-render draws it again from its recipe alone.
    const QString redrawn = folder_.filePath("redrawn.png");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--from", path, "-o", redrawn}), 0);
    const carpet::RasterCanvas area = carpet_test::ExpectedArea(carpet::kButtonFace, &drawn);
    EXPECT_EQ(CountDifferences(PixelsOfPng(ReadAll(redrawn)), area.Pixels()), 0);
    EXPECT_EQ(form_->focusWidget(), form_->Button1);
    // Kept for the renderer's tests, which read such a file back, when asked.
    if (const QString keep = qEnvironmentVariable("CARPET_KEEP_SAVED"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(path, keep);
    }
}

// Choosing SVG in the dialog turns the proposed name into an .svg and writes the SVG
// that carpet-render writes for the same press, which it redraws.
TEST_F(QtSaveTest, SavingAsSvgWritesTheSvgCarpetRenderWrites) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    const std::string bits = drawn.ToBits();
    QString proposed;
    SaveThrough([&](QFileDialog& dialog) {
        dialog.setDirectory(folder_.path());
        ChooseType(dialog, carpet::texts::Text::kSvgFilter);
        proposed = dialog.selectedFiles().value(0);
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_TRUE(proposed.endsWith(QString::fromStdString("/carpet-" + bits + ".svg")))
        << proposed.toStdString();
    const QString path = folder_.filePath(QString::fromStdString("carpet-" + bits + ".svg"));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(path); }));
    QByteArray svg = ReadAll(path);
    EXPECT_TRUE(svg.startsWith("<?xml")) << "not an SVG picture";

    QByteArray rendered = RenderedBy(folder_.path(), *form_->Presses().TickCount(), "svg");
    rendered.replace(QByteArray::fromStdString(carpet::recipe::Software("carpet-render")),
                     QByteArray::fromStdString(carpet::recipe::Software("carpet")));
    EXPECT_EQ(svg, rendered) << "the saved SVG is not carpet-render's";

    const QString redrawn = folder_.filePath("redrawn.png");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--from", path, "-o", redrawn}), 0);
    const carpet::RasterCanvas area = carpet_test::ExpectedArea(carpet::kButtonFace, &drawn);
    EXPECT_EQ(CountDifferences(PixelsOfPng(ReadAll(redrawn)), area.Pixels()), 0);
}

// Saving over a file asks first: No goes back to the dialog and keeps the file, Yes
// replaces it.
TEST_F(QtSaveTest, SavingOverAFileAsksFirst) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QString path = folder_.filePath("old.png");
    ASSERT_TRUE(WriteAll(path, "old"));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        int dialogs = 0;
        bool done = false;
        WhenShown([&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (box != nullptr && box->isVisible()) {
                question = box->text();
                box->button(answer)->click();
                done = answer == QMessageBox::Yes;
            } else if (dialog != nullptr && dialog->isVisible() && dialogs == 0) {
                ++dialogs;
                SaveAs(*dialog, path);
            } else if (dialog != nullptr && dialog->isVisible() && !question.isEmpty()) {
                ++dialogs;  // shown again after No
                dialog->reject();
                done = true;
            }
            return done;
        });
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return done; }));
        EXPECT_TRUE(question.contains("old.png")) << question.toStdString();
        QByteArray png;
        QString error;
        ASSERT_TRUE(form_->PictureAsPng(&png, &error));
        if (answer == QMessageBox::No) {
            EXPECT_EQ(dialogs, 2) << "the dialog was not shown again";
            EXPECT_EQ(ReadAll(path), "old");
        } else {
            EXPECT_EQ(ReadAll(path), png);
        }
    }
}

// Qt's pixmap cache keeps the pixmaps it draws for each new dialog's icons, under keys
// that go with the dialog: about 20 kB a save through a file dialog that has been drawn
// (bench/qt_save_memory.cpp). Saving again and again leaves it as the first save did.
TEST_F(QtSaveTest, SavesLeaveQtsPixmapCacheAsTheFirstLeftIt) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    std::vector<int> used;
    for (int save = 0; save < 6; ++save) {
        const QString path = folder_.filePath(QStringLiteral("same.png"));
        SaveThrough([&](QFileDialog& dialog) {
            // Drawn, as a user sees it, before the name is typed.
            static_cast<void>(dialog.grab());
            SaveAs(dialog, path);
        });
        WhenShown([] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return false;
            }
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        ASSERT_TRUE(WaitFor([&] {
            return QApplication::activeModalWidget() == nullptr && QFileInfo::exists(path);
        })) << save;
        form_->repaint();
        QApplication::processEvents();
        used.push_back(QPixmapCache::totalUsed());
    }
    for (std::size_t save = 1; save < used.size(); ++save) {
        EXPECT_LE(used[save], used[0]) << "save " << save << " of the sizes in kB";
    }
}

// Each new dialog's icons would be new ones, whose pixmaps Qt keeps under new names: the
// dialogs of one run show the same icons.
TEST_F(QtSaveTest, EverySaveDialogShowsTheIconsTheFirstShowed) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    std::vector<std::vector<qint64>> icons;
    for (int save = 0; save < 2; ++save) {
        SaveThrough([&icons](QFileDialog& dialog) {
            std::vector<qint64> keys;
            for (const QToolButton* button : dialog.findChildren<QToolButton*>()) {
                if (!button->icon().isNull()) {
                    keys.push_back(button->icon().cacheKey());
                }
            }
            std::sort(keys.begin(), keys.end());
            icons.push_back(keys);
            dialog.reject();
        });
        ASSERT_TRUE(WaitFor([&] { return icons.size() == static_cast<std::size_t>(save) + 1; }));
    }
    EXPECT_FALSE(icons[0].empty());
    EXPECT_EQ(icons[0], icons[1]);
}

TEST_F(QtSaveTest, CancellingWritesNothing) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    SaveThrough([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Saving over a symbolic link replaces what it points to; the link stays a link.
TEST_F(QtSaveTest, SavingOverALinkReplacesItsTarget) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QString target = folder_.filePath("target.png");
    const QString link = folder_.filePath("link.png");
    ASSERT_TRUE(WriteAll(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    for (const FileType type : {FileType::kPng, FileType::kSvg}) {
        QString error;
        ASSERT_TRUE(form_->WritePicture(link, type, &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_EQ(
            ReadAll(target), type == FileType::kSvg ? form_->PictureAsSvg() : [&] {
                QByteArray png;
                form_->PictureAsPng(&png, &error);
                return png;
            }());
    }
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
    ASSERT_TRUE(WriteAll(old_path, "old"));
    const TinyFileLimit limit;

    // Through the dialog: the reason is shown, and nothing is left.
    const QString path = folder_.filePath("new.png");
    QString title, report;
    WhenBoxShown(&title, &report);
    SaveThrough([&](QFileDialog& dialog) { SaveAs(dialog, path); });
    ASSERT_TRUE(WaitFor([&] { return !report.isEmpty(); }));
    EXPECT_EQ(title, Tr(carpet::texts::Text::kSaveFailedTitle));
    // The system's own reason, not Qt's "Unknown error" for a write cut short.
    EXPECT_EQ(report, Text(carpet::texts::Format(
                          carpet::texts::Text::kSaveFailedText,
                          {{"file", path.toStdString()}, {"reason", std::strerror(EFBIG)}})));
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});

    // Over an old file, as either type: it stays whole, and the reason is given.
    for (const FileType type : {FileType::kPng, FileType::kSvg}) {
        QString error;
        EXPECT_FALSE(form_->WritePicture(old_path, type, &error));
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(ReadAll(old_path), "old");
    }
}

// The dialogs start where the user last saved in this run, else in Pictures where it
// exists, else at home; never in the working folder.
TEST_F(QtSaveTest, TheDialogStartsInTheLastFolderElsePicturesElseHome) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QDir home = QDir::home();
    const QString pictures = home.filePath("Pictures");
    const QString working = folder_.filePath("working");
    ASSERT_TRUE(QDir().mkpath(working));
    const QString before = QDir::currentPath();
    QDir::setCurrent(working);
    // Where the save (Ctrl+S) or the open (Ctrl+O) dialog starts.
    const auto started_in = [this](Qt::Key key) {
        QString folder;
        ThroughDialog(key, [&](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
        WaitFor([&] { return !folder.isEmpty(); });
        return folder;
    };
    const auto both_start_in = [&](const QString& expected, const char* when) {
        EXPECT_EQ(started_in(Qt::Key_S), expected) << "saving, " << when;
        EXPECT_EQ(started_in(Qt::Key_O), expected) << "opening, " << when;
    };

    both_start_in(home.absolutePath(), "without Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    both_start_in(pictures, "with Pictures");
    const QString elsewhere = folder_.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    SaveThrough([&](QFileDialog& dialog) { SaveAs(dialog, elsewhere + "/one.png"); });
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(elsewhere + "/one.png"); }));
    both_start_in(elsewhere, "after a save");
    // Opening from a third folder moves both there.
    const QString third = folder_.filePath("third");
    ASSERT_TRUE(QDir().mkpath(third));
    ASSERT_TRUE(QFile::copy(elsewhere + "/one.png", third + "/two.png"));
    ThroughDialog(Qt::Key_O, [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(third + "/two.png");
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(WaitFor([this] { return form_->Presses().History().Size() == 2; }));
    both_start_in(third, "after opening");

    QDir::setCurrent(before);
    QDir(pictures).removeRecursively();
}

// Pictures that other programs wrote, opened through the dialog or dropped on the
// window: the carpet their recipe names is shown and appended to history.
class QtOpenTest : public QtSaveTest {
  protected:
    // Opens path as a user does: through Ctrl+O and the dialog, or by dropping it.
    void OpenByDialog(const QString& path) {
        ThroughDialog(Qt::Key_O, [path](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            static_cast<QDialog&>(dialog).accept();
        });
    }
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = form_->PaintBox1->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form_.get(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form_.get(), &drop);
        QApplication::processEvents();
        return drop.isAccepted();
    }
    void DropFile(const QString& path) { ASSERT_TRUE(Drop({QUrl::fromLocalFile(path)})); }

    // Both ways a user opens a picture, by name.
    struct Way {
        const char* way;
        std::function<void(const QString&)> open;
    };
    std::vector<Way> Ways() {
        return {
            {"Ctrl+O", [this](const QString& path) { OpenByDialog(path); }},
            {"a drop", [this](const QString& path) { DropFile(path); }},
        };
    }

    // The carpet a picture's recipe names, as Qt's own PNG reader sees its text.
    static carpet::NamedCarpet NamedByPng(const QString& path) {
        const QImage image(path);
        carpet::NamedCarpet named;
        const auto pattern = carpet::Pattern::FromBits(image.text("Carpet Pattern").toStdString());
        EXPECT_TRUE(pattern.has_value()) << path.toStdString();
        named.pattern = pattern.value_or(carpet::Pattern());
        if (const QString tick = image.text("Carpet Tick Count"); !tick.isEmpty()) {
            named.tick_count = tick.toUInt();
        }
        return named;
    }
};

// Counts the times a widget shows.
class ShowCounter final : public QObject {
  public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Take() { return std::exchange(shown_, 0); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        shown_ += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }

  private:
    int shown_ = 0;
};

// After each way the carpet on screen changes, screen readers are told of it once: a
// notification shows with its description (Orca speaks it, as tests/qt/orca_test.sh
// hears), and the focused button, read with the focus, describes it.
TEST_F(QtOpenTest, TheFocusedButtonDescribesEachNewCarpet) {
    const QString picture = folder_.filePath("opened.png");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--pattern", "101010101", "-o", picture}), 0);
    const struct {
        const char* way;
        std::function<void()> act;
    } ways[] = {
        {"a press", [this] { QTest::mouseClick(form_->Button1, Qt::LeftButton); }},
        {"Space", [this] { Key(Qt::Key_Space); }},
        {"Ctrl+Z", [this] { Key(Qt::Key_Z, Qt::ControlModifier); }},
        {"Ctrl+Y", [this] { Key(Qt::Key_Y, Qt::ControlModifier); }},
        {"a drop", [&] { DropFile(picture); }},
        {"Ctrl+V",
         [this] {
             QApplication::clipboard()->setText("010111010");
             Key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"Ctrl+O", [&] { OpenByDialog(picture); }},
    };
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form_->Button1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), "Button1");
    QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(form_->Announcer);
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(form_->Announcer->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(form_->Announcer->size().isEmpty()) << "it takes no room";
    ShowCounter announcements(form_->Announcer);
    for (const auto& way : ways) {
        const carpet::NamedCarpet* before = form_->Presses().Shown();
        const std::size_t entries = form_->Presses().History().Size();
        way.act();
        ASSERT_TRUE(WaitFor([&] {
            return form_->Presses().History().Size() != entries ||
                   form_->Presses().Shown() != before;
        })) << way.way;
        QApplication::processEvents();
        const std::string description = carpet::recipe::Description(form_->Pattern());
        EXPECT_EQ(announcements.Take(), 1) << way.way;
        EXPECT_EQ(notification->text(QAccessible::Name).toStdString(), description) << way.way;
        EXPECT_EQ(button->text(QAccessible::Description).toStdString(), description) << way.way;
        EXPECT_EQ(form_->focusWidget(), form_->Button1) << way.way;
    }
}

TEST_F(QtOpenTest, APictureFromAnotherProgramShowsItsCarpet) {
    // An SVG from carpet-render, beside the PNGs the two windows saved.
    const QString svg = folder_.filePath("rendered.svg");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--pattern", "010111010", "-o", svg}), 0);
    const carpet::NamedCarpet from_svg{*carpet::Pattern::FromBits("010111010"), std::nullopt};
    // Larger than the reader reads whole: a run of 400 passes, its recipe at the front, and
    // one with its recipe at the end, as carpet-render once wrote such a run.
    QStringList seeds;
    for (int tick = 1; tick <= 400; ++tick) {
        seeds << QString::number(tick);
    }
    const QString long_run = folder_.filePath("long-run.svg");
    const QStringList run{"--seed", seeds.join(',')};
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, run + QStringList{"-o", long_run}), 0);
    QProcess patterns;
    patterns.start(CARPET_RENDER_PATH, run + QStringList{"--format", "pattern"});
    ASSERT_TRUE(patterns.waitForFinished());
    const QString last_pattern =
        QString(patterns.readAllStandardOutput()).trimmed().split('\n').last();
    const carpet::NamedCarpet from_long_run{*carpet::Pattern::FromBits(last_pattern.toStdString()),
                                            400};
    const carpet::NamedCarpet from_recipe_at_end{*carpet::Pattern::FromBits("101111101"), 77};
    const QString recipe_at_end = folder_.filePath("recipe-at-end.svg");
    {
        std::string bytes = carpet::svg::Header(560, 485, 0xF0F0F0);
        while (bytes.size() <= carpet::recipe::kMaxHeadBytes) {
            carpet::svg::AppendRectangle(bytes, 1, 1, 406, 406);
        }
        bytes += carpet::svg::Footer(
            carpet::recipe::Describe(from_recipe_at_end.pattern, 77, "carpet-render 1.0.0"));
        QFile file(recipe_at_end);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }
    const QString fixtures = CARPET_FIXTURES;
    const struct {
        QString path;
        carpet::NamedCarpet names;
    } pictures[] = {
        {fixtures + "/saved-by-windows.png", NamedByPng(fixtures + "/saved-by-windows.png")},
        {fixtures + "/saved-by-linux.png", NamedByPng(fixtures + "/saved-by-linux.png")},
        {svg, from_svg},
        {long_run, from_long_run},
        {recipe_at_end, from_recipe_at_end},
    };
    for (const auto& way : Ways()) {
        for (const auto& picture : pictures) {
            const std::string what = way.way + (" of " + picture.path.toStdString());
            OpenForm();
            QTest::mouseClick(form_->Button1, Qt::LeftButton);
            const carpet::NamedCarpet pressed = *form_->Presses().Shown();
            way.open(picture.path);
            ASSERT_TRUE(WaitFor([&] { return form_->Presses().History().Size() == 2; })) << what;
            EXPECT_EQ(*form_->Presses().Shown(), picture.names) << what;
            ExpectArea(&picture.names.pattern, what);
            EXPECT_TRUE(form_->PreviousAction->isEnabled()) << what;
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(*form_->Presses().Shown(), pressed) << what;
            EXPECT_EQ(form_->focusWidget(), form_->Button1) << what;
        }
    }
}

TEST_F(QtOpenTest, APictureWithoutARecipeIsRefusedWithTheReaderReason) {
    const QString plain = folder_.filePath("plain.png");
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(plain));
    const QString text = folder_.filePath("notes.png");
    ASSERT_TRUE(WriteAll(text, "not a picture\n"));
    const QString cut = folder_.filePath("cut.png");
    ASSERT_TRUE(
        WriteAll(cut, ReadAll(QString(CARPET_FIXTURES) + "/saved-by-windows.png").left(100)));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    for (const auto& way : Ways()) {
        for (const QString& path : {plain, text, cut}) {
            const std::string what = way.way + (" of " + path.toStdString());
            const QByteArray bytes = ReadAll(path);
            carpet::NamedCarpet unused;
            std::string reason;
            ASSERT_FALSE(carpet::recipe::ReadCarpet(bytes.toStdString(), {}, &unused, &reason));
            QString title, message;
            WhenBoxShown(&title, &message);
            way.open(path);
            ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); })) << what;
            EXPECT_EQ(title, Tr(carpet::texts::Text::kOpenFailedTitle)) << what;
            // The same words as every face's, with the file and the reader's reason.
            EXPECT_EQ(
                message.toStdString(),
                Text(carpet::texts::Format(carpet::texts::Text::kOpenFailedText,
                                           {{"file", path.toStdString()}, {"reason", reason}}))
                    .toStdString())
                << what;
            EXPECT_EQ(*form_->Presses().Shown(), pressed) << what;
            EXPECT_EQ(form_->Presses().History().Size(), 1u) << what;
            ExpectArea(&pressed.pattern, what);
            QApplication::processEvents();
            EXPECT_EQ(form_->focusWidget(), form_->Button1) << what;
        }
    }
}

// A writer that comes to a FIFO only while someone holds it open for reading: a reader
// that waits in open() for one is let go (and finds the FIFO empty) rather than left
// hanging for ever.
class FifoVisitor {
  public:
    explicit FifoVisitor(const QString& path)
        : visits_([this, name = QFile::encodeName(path)] {
              while (!stop_.load()) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    FifoVisitor(const FifoVisitor&) = delete;
    FifoVisitor& operator=(const FifoVisitor&) = delete;
    ~FifoVisitor() {
        stop_.store(true);
        visits_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread visits_;
};

TEST_F(QtOpenTest, WhatIsNotARegularFileIsRefusedWithoutWaitingForIt) {
    const QString fifo = folder_.filePath("x.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FifoVisitor visitor(fifo);
    const struct {
        QString path;
        const char* kind;
    } names[] = {
        {fifo, "a FIFO"},
        {QStringLiteral("/dev/zero"), "a device"},
        {folder_.path(), "a folder"},
    };
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    for (const auto& way : Ways()) {
        for (const auto& name : names) {
            if (name.path == folder_.path() && std::string(way.way) == "Ctrl+O") {
                continue;  // the dialog goes into a folder rather than open it
            }
            const std::string what = way.way + (" of " + name.path.toStdString());
            QString title, message;
            WhenBoxShown(&title, &message);
            way.open(name.path);
            ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); })) << what;
            EXPECT_TRUE(message.contains(name.path)) << message.toStdString();
            EXPECT_TRUE(message.contains(name.kind)) << message.toStdString();
            EXPECT_EQ(*form_->Presses().Shown(), pressed) << what;
            EXPECT_EQ(form_->Presses().History().Size(), 1u) << what;
        }
    }
}

// The refusal is in the language set, its box and its reason alike.
TEST_F(QtOpenTest, ARefusedDropIsRefusedInTheLanguageSet) {
    const language_set::LanguageSet german("de");
    QString title, message;
    WhenBoxShown(&title, &message);
    DropFile(folder_.path());
    ASSERT_TRUE(WaitFor([&] { return !message.isEmpty(); }));
    EXPECT_EQ(title, QString::fromUtf8("Kein Teppich ge\u00f6ffnet"));
    EXPECT_TRUE(message.endsWith(QStringLiteral("\nes ist ein Ordner, keine Bilddatei")))
        << message.toStdString();
}

// A huge picture (here 8 GiB, sparse, with a recipe that never ends) is read while the
// window goes on: a press is drawn before the read has answered, and closing the window
// stops the read.
TEST_F(QtOpenTest, TheWindowAnswersWhileAPictureIsRead) {
    const QString huge = folder_.filePath("huge.svg");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>");
        ASSERT_TRUE(file.resize(qint64{8} << 30));
    }
    for (const auto& way : Ways()) {
        OpenForm();
        // Closes the box, should the read answer first (as it did on the window's thread).
        QString message;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box != nullptr && box->isVisible()) {
                message = box->text();
                box->close();
            }
        });
        closer.start(10);
        way.open(huge);
        Key(Qt::Key_Space);
        ASSERT_TRUE(form_->Presses().HasCarpet()) << way.way;
        const carpet::Pattern pattern = form_->Pattern();
        ExpectArea(&pattern, way.way);
        EXPECT_TRUE(message.isEmpty()) << way.way << ": answered first: " << message.toStdString();
        form_.reset();
    }
}

TEST_F(QtOpenTest, OnlyOneDroppedFileIsTaken) {
    const QString fixtures = CARPET_FIXTURES;
    EXPECT_FALSE(Drop({QUrl::fromLocalFile(fixtures + "/saved-by-windows.png"),
                       QUrl::fromLocalFile(fixtures + "/saved-by-linux.png")}));
    EXPECT_FALSE(Drop({QUrl("https://example.org/carpet.png")}));
    QApplication::processEvents();
    EXPECT_FALSE(form_->Presses().HasCarpet());
}

// Paste is offered while the clipboard names a carpet, and shows it.
TEST_F(QtForm1Test, CtrlVPastesACarpetThatTheClipboardNames) {
    const QTemporaryDir folder;
    const QString with_recipe = folder.filePath("recipe.png");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH,
                                {"--seed", "77", "--format", "png", "-o", with_recipe}),
              0);
    QByteArray without_recipe;
    {
        QBuffer buffer(&without_recipe);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    carpet::PressState seventy_seven;
    seventy_seven.Press(77);
    const auto named = [](const char* bits, std::optional<std::uint32_t> tick) {
        return carpet::NamedCarpet{*carpet::Pattern::FromBits(bits), tick};
    };
    const struct {
        const char* held;
        std::function<QMimeData*()> data;
        std::optional<carpet::NamedCarpet> names;
    } cases[] = {
        {"a PNG with a recipe",
         [&] {
             auto* data = new QMimeData;
             data->setData("image/png", ReadAll(with_recipe));
             return data;
         },
         *seventy_seven.Shown()},
        {"a link to the page",
         [] {
             auto* data = new QMimeData;
             data->setText("https://example.org/carpet/index.html#pattern=010111010&tick=42");
             return data;
         },
         named("010111010", 42)},
        {"nine flags",
         [] {
             auto* data = new QMimeData;
             data->setText(" 111101111\n");
             return data;
         },
         named("111101111", std::nullopt)},
        {"other text",
         [] {
             auto* data = new QMimeData;
             data->setText("a carpet, please");
             return data;
         },
         std::nullopt},
        {"a PNG without a recipe",
         [&] {
             auto* data = new QMimeData;
             data->setData("image/png", without_recipe);
             return data;
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        OpenForm();
        QApplication::clipboard()->clear();
        ASSERT_TRUE(WaitFor([this] { return !form_->windowIcon().isNull(); }));  // started up
        QApplication::clipboard()->setMimeData(c.data());
        QApplication::processEvents();
        EXPECT_EQ(PasteOffered(), c.names.has_value()) << c.held;
        Key(Qt::Key_V, Qt::ControlModifier);
        if (c.names) {
            ASSERT_TRUE(form_->Presses().HasCarpet()) << c.held;
            EXPECT_EQ(*form_->Presses().Shown(), *c.names) << c.held;
            ExpectArea(&c.names->pattern, c.held);
        } else {
            EXPECT_FALSE(form_->Presses().HasCarpet()) << c.held;
            ExpectArea(nullptr, c.held);
        }
    }

    // What the window copies, it pastes: the same carpet again, one entry more.
    OpenForm();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([this] { return form_->PasteAction->isEnabled(); }));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form_->Presses().History().Size(), 2u);
    EXPECT_EQ(*form_->Presses().Shown(), pressed);
}

// Clipboard data that another program holds, handed out only when asked for, as a
// desktop's clipboard does; counts the times it is asked.
class HeldElsewhere final : public QMimeData {
  public:
    HeldElsewhere(QString format, QByteArray bytes, std::shared_ptr<int> fetches)
        : format_(std::move(format)), bytes_(std::move(bytes)), fetches_(std::move(fetches)) {}
    QStringList formats() const override { return {format_}; }
    bool hasFormat(const QString& format) const override { return format == format_; }

  protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (format != format_) {
            return {};
        }
        ++*fetches_;
        return bytes_;
    }

  private:
    QString format_;
    QByteArray bytes_;
    std::shared_ptr<int> fetches_;
};

// A change of the clipboard fetches nothing: its formats decide whether Paste may be
// offered; the menu's opening and Ctrl+V read it, and text beyond a link's length is not
// taken for a carpet.
TEST_F(QtForm1Test, TheClipboardIsReadOnlyWhenPasteIsAsked) {
    ASSERT_TRUE(WaitFor([this] { return !form_->windowIcon().isNull(); }));  // started up
    const QByteArray long_text = QByteArray("111101111") + QByteArray(1 << 20, ' ');
    const struct {
        const char* held;
        QString format;
        QByteArray bytes;
        bool names_carpet;
    } cases[] = {
        {"nine flags", "text/plain", "010111010", true},
        {"other text", "text/plain", "a carpet, please", false},
        {"a megabyte of text", "text/plain", long_text, false},
        {"a picture without a recipe", "image/png", "not a picture", false},
        {"rich text alone", "text/html", "<p>010111010</p>", false},
    };
    for (const auto& c : cases) {
        const auto fetches = std::make_shared<int>(0);
        QApplication::clipboard()->setMimeData(new HeldElsewhere(c.format, c.bytes, fetches));
        QTest::qWait(20);
        EXPECT_EQ(*fetches, 0) << c.held << ": fetched on a change";
        const bool may_name_carpet = c.format != "text/html";
        EXPECT_EQ(form_->PasteAction->isEnabled(), may_name_carpet) << c.held;
        EXPECT_EQ(PasteOffered(), c.names_carpet) << c.held;
        EXPECT_EQ(*fetches > 0, may_name_carpet) << c.held << ": what the menu read";
        const std::size_t before = form_->Presses().History().Size();
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form_->Presses().History().Size(), before + (c.names_carpet ? 1 : 0)) << c.held;
    }
}

// Ctrl+V, offered for what may name a carpet, says why when it names none, in the
// reader's words, as on Windows.
TEST_F(QtForm1Test, APasteOfWhatNamesNoCarpetSaysWhy) {
    ASSERT_TRUE(WaitFor([this] { return !form_->windowIcon().isNull(); }));  // started up
    for (const char* held : {"a carpet, please", "11110111"}) {
        auto* data = new QMimeData;
        data->setText(QString::fromLatin1(held));
        QApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(WaitFor([this] { return form_->PasteAction->isEnabled(); })) << held;
        carpet::NamedCarpet unused;
        QString expected;
        ASSERT_FALSE(
            picture_files::CarpetIn(*QApplication::clipboard()->mimeData(), &unused, &expected));
        QString title, reason;
        WhenBoxShown(&title, &reason);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(title, Tr(carpet::texts::Text::kPasteFailedTitle)) << held;
        EXPECT_EQ(reason.toStdString(), expected.toStdString()) << held;
        EXPECT_FALSE(reason.isEmpty()) << held;
        EXPECT_FALSE(form_->Presses().HasCarpet()) << held;
    }
}

// What the clipboard holds that names no carpet says why, in the reader's words.
TEST(PictureFiles, ClipboardDataWithoutACarpetKeepsTheReaderReason) {
    const QByteArray not_png("not a picture");
    const struct {
        const char* held;
        QByteArray png;
        QString text;
    } cases[] = {
        {"other text", {}, QStringLiteral("a carpet, please")},
        {"a damaged picture", not_png, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        QMimeData data;
        if (!c.png.isEmpty()) {
            data.setData("image/png", c.png);
        }
        if (!c.text.isEmpty()) {
            data.setText(c.text);
        }
        carpet::NamedCarpet expected_carpet, carpet;
        std::string expected;
        ASSERT_FALSE(carpet::recipe::ReadPastedCarpet(c.png.toStdString(), c.text.toStdString(), {},
                                                      &expected_carpet, &expected))
            << c.held;
        QString reason;
        EXPECT_FALSE(picture_files::CarpetIn(data, &carpet, &reason)) << c.held;
        EXPECT_EQ(reason.toStdString(), expected) << c.held;
        EXPECT_FALSE(reason.isEmpty()) << c.held;
    }
}

// What is beyond the clipboard's bounds is refused in the language set.
TEST(PictureFiles, ClipboardDataBeyondItsBoundsIsRefusedInTheLanguageSet) {
    const language_set::LanguageSet german("de");
    QMimeData long_text;
    long_text.setText(QString(picture_files::kMaxPastedTextBytes + 1, QLatin1Char('1')));
    QMimeData large_picture;
    large_picture.setData(
        "image/png", QByteArray(static_cast<qsizetype>(carpet::recipe::kMaxWholeBytes) + 1, 0));
    const struct {
        const QMimeData& held;
        const char* reason;
    } cases[] = {
        {long_text, "der Text in der Zwischenablage ist viel zu lang, um einen Teppich zu nennen"},
        {large_picture,
         "das Bild in der Zwischenablage ist viel zu gro\u00df f\u00fcr das eines Teppichs"},
    };
    for (const auto& c : cases) {
        carpet::NamedCarpet carpet;
        QString reason;
        EXPECT_FALSE(picture_files::CarpetIn(c.held, &carpet, &reason)) << c.reason;
        EXPECT_EQ(reason.toStdString(), c.reason);
    }
}

// Before the first carpet Copy and Save are disabled: the first item a user can take is.
TEST_F(QtForm1Test, AMenuOpenedFromTheKeyboardSelectsItsFirstItemThatCanBeTaken) {
    const QAction* selected = nullptr;
    bool shown = false;
    WhenShown([&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return false;
        }
        QApplication::processEvents();
        selected = menu->activeAction();
        shown = true;
        menu->close();
        return true;
    });
    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    EXPECT_EQ(selected, form_->OpenAction);
}

TEST_F(QtForm1Test, ContextMenuOffersEveryCommandAndGivesTheFocusBack) {
    struct Way {
        const char* name;
        std::function<void(TForm1&)> open;
        bool from_keyboard;  // the first item is then selected
    };
    const Way ways[] = {
        {"right click in the drawing area",
         [](TForm1& form) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100),
                                     form.mapToGlobal(QPoint(100, 100)));
             QApplication::sendEvent(&form, &event);
         },
         false},
        // The platform turns the menu key into this event for the focused widget.
        {"menu key",
         [](TForm1& form) {
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                     form.Button1->mapToGlobal(QPoint(10, 10)));
             QApplication::sendEvent(form.Button1, &event);
         },
         true},
        {"Shift+F10",
         [](TForm1& form) { QTest::keyClick(form.Button1, Qt::Key_F10, Qt::ShiftModifier); }, true},
    };
    QApplication::clipboard()->clear();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QTest::qWait(3);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const std::vector<std::string> expected = carpet_test::ExpectedWindowMenu(
        {.carpet_shown = true, .can_go_back = true, .can_go_forward = false});
    for (const Way& way : ways) {
        std::vector<std::string> items;
        const QAction* selected = nullptr;
        WhenShown([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            selected = menu->activeAction();
            for (const QAction* action : menu->actions()) {
                // The text as set, "&" and all: Qt underlines the letter after it.
                // The shortcut after a tab, as the menu shows it, where the item has one.
                const QString shortcut = action->shortcut().toString();
                items.push_back(action->isSeparator()
                                    ? std::string("-")
                                    : (action->text() +
                                       (shortcut.isEmpty() ? QString() : "\t" + shortcut) +
                                       (action->isEnabled() ? "" : " (disabled)"))
                                          .toStdString());
            }
            menu->close();
            return true;
        });
        way.open(*form_);
        WaitFor([&] { return !items.empty(); });
        EXPECT_EQ(items, expected) << way.name;
        EXPECT_EQ(selected, way.from_keyboard ? form_->CopyAction : nullptr) << way.name;
        QApplication::processEvents();
        EXPECT_EQ(form_->focusWidget(), form_->Button1) << way.name;
    }
    // A right click beside the drawing area opens nothing.
    QContextMenuEvent beside(QContextMenuEvent::Mouse, QPoint(620, 200),
                             form_->mapToGlobal(QPoint(620, 200)));
    QApplication::sendEvent(form_.get(), &beside);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The window started in the language its environment names, as the program starts it.
class QtLanguageTest : public QtForm1Test {
  protected:
    void SetUp() override {}
    void TearDown() override {
        RemoveQtTranslations();
        carpet::texts::SetLanguage("en");
        for (const auto& [name, value] : saved_) {
            value ? qputenv(name, *value) : qunsetenv(name);
        }
    }

    void RemoveQtTranslations() {
        if (qt_ != nullptr) {
            QCoreApplication::removeTranslator(qt_);
            delete qt_;
            qt_ = nullptr;
        }
    }

    // A start of its own: no translation of the last start's stays behind.
    void StartIn(const std::vector<std::pair<const char*, const char*>>& variables) {
        RemoveQtTranslations();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                      : std::nullopt);
            qunsetenv(name);
        }
        for (const auto& [name, value] : variables) {
            qputenv(name, value);
        }
        qt_ = UseEnvironmentLanguage(QCoreApplication::instance());
        OpenForm();
    }

    // The items of the menu that Shift+F10 opens, as set, "&" and all.
    std::vector<std::string> MenuItems() {
        std::vector<std::string> items;
        WhenShown([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            for (const QAction* action : menu->actions()) {
                items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
            }
            menu->close();
            return true;
        });
        QTest::keyClick(form_->Button1, Qt::Key_F10, Qt::ShiftModifier);
        WaitFor([&] { return !items.empty(); });
        return items;
    }

    // The items of the menu that Shift+F10 opens as its style is given them to draw: the
    // caption, and after a tab the shortcut as the menu shows it.
    std::vector<std::string> DrawnMenuItems() {
        // Keeps what the menu asks to be drawn, and draws it as the style it wraps does.
        class DrawnItems final : public QProxyStyle {
          public:
            void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const override {
                const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                if (element == CE_MenuItem && item != nullptr &&
                    item->menuItemType != QStyleOptionMenuItem::Separator) {
                    items.push_back(item->text.toStdString());
                }
                QProxyStyle::drawControl(element, option, painter, widget);
            }
            mutable std::vector<std::string> items;
        };
        DrawnItems style;
        WhenShown([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            menu->setStyle(&style);
            static_cast<void>(menu->grab());
            menu->close();
            return true;
        });
        QTest::keyClick(form_->Button1, Qt::Key_F10, Qt::ShiftModifier);
        WaitFor([&] { return !style.items.empty(); });
        return style.items;
    }

    // The About box's title and its button's caption, the button Qt words itself.
    std::pair<QString, QString> AboutBox() {
        QString title, button;
        WhenShown([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->buttons().isEmpty()) {
                return false;
            }
            title = box->windowTitle();
            button = box->buttons().front()->text();
            box->close();
            return true;
        });
        Key(Qt::Key_F1);
        WaitFor([&] { return !title.isEmpty(); });
        return {title, button};
    }

    QTranslator* qt_ = nullptr;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST_F(QtLanguageTest, StartedInGermanTheMenuAndTheBoxesAreGerman) {
    StartIn({{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(form_->windowTitle(), "Form1");
    EXPECT_EQ(form_->Button1->text(), "Button1");
    const std::vector<std::string> german = {"Bild &kopieren",
                                             "Bild &speichern unter\u2026",
                                             "Bild e&xportieren\u2026",
                                             "&Drucken\u2026",
                                             "Als &Hintergrundbild festlegen",
                                             "-",
                                             "Bild \u00f6&ffnen\u2026",
                                             "Teppich &einf\u00fcgen",
                                             "&Muster bearbeiten\u2026",
                                             "-",
                                             "&Vorheriger Teppich",
                                             "&N\u00e4chster Teppich",
                                             "-",
                                             "\u00dc&ber Carpet"};
    EXPECT_EQ(MenuItems(), german);
    const auto [title, button] = AboutBox();
    EXPECT_EQ(title, QString::fromUtf8("\u00dcber Carpet"));
    EXPECT_EQ(button, "OK");
    EXPECT_EQ(form_->PaintBox1->accessibleName(), "Teppich");
    EXPECT_EQ(form_->PaintBox1->accessibleDescription(),
              "Noch kein Teppich: Klicken Sie auf Button1, um einen zu zeichnen");
    // Qt's own words in its boxes, from Qt's translations.
    QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.button(QMessageBox::No)->text(), "&Nein");
    // And the menu's shortcuts as German keyboards label them, as the other faces show them.
    EXPECT_EQ(form_->CopyAction->shortcut().toString(QKeySequence::NativeText),
              QString::fromStdString(carpet::menu::ShownShortcut("Ctrl+C")));
    EXPECT_EQ(carpet::menu::ShownShortcut("Ctrl+C"), "Strg+C");
}

// Qt's own Spanish names Ctrl "Control"; in every language the menu shows the catalogue's
// names, as the other faces do, and each shortcut still works.
TEST_F(QtLanguageTest, EachLanguagesMenuShowsTheCataloguesShortcuts) {
    for (const std::string_view language : carpet::texts::Languages()) {
        const std::string lang = std::string(language) + ".UTF-8";
        StartIn({{"LANG", lang.c_str()}});
        ASSERT_EQ(carpet::texts::Language(), language);
        std::vector<std::string> expected;
        for (const carpet::menu::MenuItem& item : carpet::menu::WindowMenu()) {
            if (item.command == carpet::menu::Command::kLine) {
                continue;
            }
            std::string shown = Tr(item.caption).toStdString();
            if (!item.shortcut.empty()) {
                shown += '\t' + carpet::menu::ShownShortcut(item.shortcut);
            }
            expected.push_back(shown);
        }
        const std::vector<std::string> drawn = DrawnMenuItems();
        EXPECT_EQ(drawn, expected) << language;
        if (language == "es") {
            EXPECT_EQ(drawn.front(), "&Copiar imagen\tCtrl+C");
        }
    }
    // Two presses within one millisecond draw the same carpet: the history's place tells
    // them apart.
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const std::size_t second = form_->Presses().History().ShownIndex();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form_->Presses().History().ShownIndex(), second - 1);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form_->Presses().History().ShownIndex(), second);
}

TEST_F(QtLanguageTest, EachLanguageTheEnvironmentNamesFirstOrElseEnglish) {
    const struct {
        std::vector<std::pair<const char*, const char*>> variables;
        std::string first_item;
        std::string about_title;
    } cases[] = {
        {{{"LANGUAGE", "ja:de"}, {"LANG", "de_DE.UTF-8"}},
         "\u753b\u50cf\u3092\u30b3\u30d4\u30fc(&C)",
         "Carpet \u306b\u3064\u3044\u3066"},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
         "&Copier l\u2019image",
         "\u00c0 propos de Carpet"},
        // No catalogue for Swedish: English, as the window was made.
        {{{"LANG", "sv_SE.UTF-8"}}, "&Copy picture", "About Carpet"},
        {{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "&Copy picture", "About Carpet"},
    };
    for (const auto& c : cases) {
        StartIn(c.variables);
        const auto items = MenuItems();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), c.first_item) << c.about_title;
        EXPECT_EQ(AboutBox().first.toStdString(), c.about_title);
        TearDown();
        saved_.clear();
        qt_ = nullptr;
    }
}

// In every language the About box holds its texts whole.
TEST_F(QtLanguageTest, EachLanguagesAboutBoxHoldsItsTexts) {
    for (const std::string_view language : carpet::texts::Languages()) {
        const std::string wanted(language);
        StartIn({{"LANGUAGE", wanted.c_str()}, {"LANG", "de_DE.UTF-8"}});
        ASSERT_EQ(carpet::texts::Language(), language);
        std::vector<std::string> clipped;
        bool seen = false;
        WhenShown([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return false;
            }
            for (const QLabel* label : box->findChildren<QLabel*>()) {
                const QSize needs = label->hasHeightForWidth()
                                        ? QSize(label->minimumSizeHint().width(),
                                                label->heightForWidth(label->width()))
                                        : label->sizeHint();
                if (label->isVisible() &&
                    (needs.width() > label->width() || needs.height() > label->height())) {
                    clipped.push_back(label->text().toStdString());
                }
            }
            seen = true;
            box->close();
            return true;
        });
        Key(Qt::Key_F1);
        ASSERT_TRUE(WaitFor([&] { return seen; })) << language;
        EXPECT_EQ(clipped, std::vector<std::string>{}) << language;
        TearDown();
        saved_.clear();
        qt_ = nullptr;
    }
}

// The export dialog's colour buttons in two languages: a screen reader hears each with its
// colour, and the access keys shown press them, the colour buttons opening the chooser.
TEST_F(QtLanguageTest, TheColourButtonsAreNamedWithTheirColoursAndTakeTheirAccessKeys) {
    const struct {
        const char* language;
        std::string outline, fill, swapped_outline;
    } cases[] = {
        {"en", "Outline colour: #000000", "Fill colour: #ffffff", "Outline colour: #ffffff"},
        {"de", "Umrissfarbe: #000000", "Füllfarbe: #ffffff", "Umrissfarbe: #ffffff"},
    };
    for (const auto& c : cases) {
        StartIn({{"LANGUAGE", c.language}, {"LANG", "de_DE.UTF-8"}});
        ASSERT_EQ(carpet::texts::Language(), c.language);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        std::vector<std::string> heard;
        int choosers = 0;
        bool done = false;
        WhenShown([&] {
            auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() ||
                QApplication::activeWindow() != dialog) {
                return false;
            }
            heard = {NameHeard(dialog->Outline), NameHeard(dialog->Fill)};
            const auto press = [dialog](QPushButton* button) {
                const QKeyCombination key = QKeySequence::mnemonic(button->text())[0];
                EXPECT_TRUE(Activated(dialog));
                QTest::keyClick(dialog, key.key(), key.keyboardModifiers());
            };
            for (QPushButton* button : {dialog->Outline, dialog->Fill}) {
                const int before = choosers;
                WhenShown([&choosers] {
                    auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                    if (chooser == nullptr || !chooser->isVisible()) {
                        return false;
                    }
                    ++choosers;
                    chooser->reject();
                    return true;
                });
                press(button);
                EXPECT_TRUE(WaitFor([&] {
                    return choosers > before && QApplication::activeModalWidget() == dialog;
                }));
            }
            press(dialog->Swap);
            WaitFor([&] { return NameHeard(dialog->Outline) != heard.front(); });
            heard.push_back(NameHeard(dialog->Outline));
            dialog->reject();
            done = true;
            return true;
        });
        Key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return done; })) << c.language;
        EXPECT_EQ(heard, (std::vector<std::string>{c.outline, c.fill, c.swapped_outline}))
            << c.language;
        EXPECT_EQ(choosers, 2) << c.language;
        TearDown();
        saved_.clear();
        qt_ = nullptr;
    }
}

// The export dialog's depth takes the word for Auto typed in any case, the language's
// and English; the dialog shows it as it words it, and the export's depth is auto.
TEST_F(QtLanguageTest, TheDepthTakesTheWordAutoInAnyCase) {
    const struct {
        const char* language;
        std::vector<QString> words;
    } cases[] = {
        {"en", {"auto", "AUTO", "aUtO", "Auto"}},
        {"de", {"automatisch", "AUTOMATISCH", "Automatisch", "auto"}},
        {"fr", {"automatique", "AUTO"}},
    };
    for (const auto& c : cases) {
        StartIn({{"LANGUAGE", c.language}, {"LANG", "de_DE.UTF-8"}});
        ASSERT_EQ(carpet::texts::Language(), c.language);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const QString shown = Tr(carpet::texts::Text::kAutoDepth);
        std::vector<std::string> refused;
        std::optional<std::optional<std::int32_t>> chosen;
        WhenShown([&] {
            auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() ||
                QApplication::activeWindow() != dialog ||
                QApplication::focusWidget() != dialog->Size) {
                return false;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Typed over what the field holds, then Tab, which takes it, and back; or Enter.
            const auto type = [dialog](const QString& text, Qt::Key then) {
                QTest::keyClick(dialog->Depth, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(dialog->Depth, text);
                QTest::keyClick(dialog->Depth, then);
                if (then == Qt::Key_Tab) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                }
            };
            for (const QString& word : c.words) {
                type(QStringLiteral("5"), Qt::Key_Tab);
                type(word, Qt::Key_Tab);
                if (dialog->Depth->text() != shown || dialog->ChosenDepth()) {
                    refused.push_back(word.toStdString());
                }
            }
            type(QStringLiteral("5"), Qt::Key_Tab);
            type(c.words.front(), Qt::Key_Return);
            chosen = dialog->ChosenDepth();
            return true;
        });
        WhenFileDialogShownCancel([&] { return chosen.has_value(); });
        Key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return chosen.has_value(); })) << c.language;
        EXPECT_EQ(refused, std::vector<std::string>{}) << c.language;
        EXPECT_EQ(*chosen, std::nullopt) << c.language << ": Enter";
        TearDown();
        saved_.clear();
        qt_ = nullptr;
    }
}

// The program itself, run as a user runs it from a terminal.
// The environment of a terminal without a display.
QProcessEnvironment WithoutADisplay() {
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"}) {
        bare.remove(name);
    }
    bare.insert("LC_ALL", "C.UTF-8");  // the English these lines expect
    return bare;
}

struct Finished {
    int exit_code = -1;
    QString out;
    QString err;
};

Finished RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(WithoutADisplay());
    process.start(program, arguments);
    Finished run;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit) {
        run.exit_code = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(QtProgram, HelpAndVersionAnswerWithoutADisplay) {
    const struct {
        QStringList arguments;
        QStringList says;  // on standard output
    } runs[] = {
        {{"--help"},
         {"Usage:", "--help", "--version", CARPET_HOMEPAGE_URL,
          "Report bugs to: <" CARPET_BUGS_URL ">\n"}},
        {{"-h"}, {"Usage:"}},
        {{"--help-all"}, {"Usage:", "-platform", "-display", CARPET_BUGS_URL}},
        {{"--version"}, {"carpet " CARPET_VERSION "\n"}},
        {{"-v"}, {"carpet " CARPET_VERSION "\n"}},
    };
    for (const auto& run : runs) {
        const std::string what = run.arguments.join(' ').toStdString();
        const Finished done = RunProgram(CARPET_PROGRAM_PATH, run.arguments);
        EXPECT_EQ(done.exit_code, 0) << what << ": " << done.err.toStdString();
        for (const QString& part : run.says) {
            EXPECT_TRUE(done.out.contains(part))
                << what << ": " << part.toStdString() << " missing in " << done.out.toStdString();
        }
        for (const QString& line : done.out.split('\n')) {
            EXPECT_LE(line.size(), 80) << what << ": " << line.toStdString();
        }
    }
}

// The GNU lines of carpet-render --version, with the program's own name.
TEST(QtProgram, VersionPrintsTheLinesCarpetRenderPrints) {
    const Finished window = RunProgram(CARPET_PROGRAM_PATH, {"--version"});
    const Finished renderer = RunProgram(CARPET_RENDER_PATH, {"--version"});
    ASSERT_EQ(renderer.exit_code, 0);
    EXPECT_EQ(window.exit_code, 0);
    QString expected = renderer.out;
    expected.replace(QStringLiteral("carpet-render "), QStringLiteral("carpet "));
    EXPECT_EQ(window.out.toStdString(), expected.toStdString());
    EXPECT_TRUE(window.out.contains(QStringLiteral("NO WARRANTY")));
}

TEST(QtProgram, HelpIsInTheEnvironmentsLanguage) {
    const struct {
        const char* lang;
        QStringList says;
    } runs[] = {
        {"de_DE.UTF-8",
         {"Aufruf:", "zuf\u00e4lligen\nselbst\u00e4hnlichen Teppich",
          "Homepage: <" CARPET_HOMEPAGE_URL ">"}},
        {"zh_CN.UTF-8", {"\u81ea\u76f8\u4f3c\u5730\u6bef"}},
        {"sv_SE.UTF-8", {"Usage:", "random self-similar carpet"}},
    };
    for (const auto& run : runs) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY"}) {
            environment.remove(name);
        }
        environment.insert("LANG", run.lang);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(CARPET_PROGRAM_PATH, {"--help"});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString& part : run.says) {
            EXPECT_TRUE(out.contains(part))
                << run.lang << ": " << part.toStdString() << " missing in " << out.toStdString();
        }
    }
}

TEST(QtProgram, AnUnknownOptionIsRefusedWithoutOpeningTheWindow) {
    for (const QStringList& arguments :
         {QStringList{"--no-such-option"}, QStringList{"-platform", "offscreen", "--bogus"},
          QStringList{"picture.png", "stray"}}) {
        const std::string what = arguments.join(' ').toStdString();
        const Finished done = RunProgram(CARPET_PROGRAM_PATH, arguments);
        EXPECT_EQ(done.exit_code, 1) << what << ": " << done.err.toStdString();
        EXPECT_TRUE(done.err.contains(arguments.constLast()))
            << what << ": " << done.err.toStdString();
        EXPECT_TRUE(done.err.contains("--help")) << done.err.toStdString();
        EXPECT_TRUE(done.out.isEmpty()) << what;
    }
}

// Without a display the window says so in a line of its language, and does not abort.
TEST(QtProgram, WithoutADisplayItSaysSoInOneLine) {
    const struct {
        const char* lang;
        const char* says;
    } runs[] = {
        {"C.UTF-8", "carpet: no display was found"},
        {"de_DE.UTF-8", "carpet: keine Anzeige gefunden"},
        {"ja_JP.UTF-8", "carpet: \u30c7\u30a3\u30b9\u30d7\u30ec\u30a4"},
    };
    for (const auto& run : runs) {
        QProcessEnvironment environment = WithoutADisplay();
        environment.remove("LC_ALL");
        environment.insert("LANG", run.lang);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(CARPET_PROGRAM_PATH, QStringList{});
        ASSERT_TRUE(program.waitForFinished(30000)) << run.lang;
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << run.lang;
        EXPECT_EQ(program.exitCode(), 1) << run.lang << ": " << err.toStdString();
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(run.says)))
            << run.lang << ": " << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.endsWith('\n')) << err.toStdString();
    }
}

TEST(PainterCanvas, PaintsWhatTheRasterCanvasPaints) {
    QImage image(carpet::kAreaWidth, carpet::kAreaHeight, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    carpet::RasterCanvas expected;
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter, carpet::kButtonFace);
        for (const carpet::Rect& r : carpet_test::kOddRectangles) {
            canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
            expected.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
        }
    }
    EXPECT_EQ(carpet_test::CountDifferences(PixelsOf(image), expected.Pixels()), 0)
        << "pixels differ";
}

// The frame a paint box keeps from paint to paint, of another size or the same, leaves
// nothing of an earlier paint in a later one.
TEST(PainterCanvas, AKeptFrameShowsOnlyThisPaint) {
    const std::vector<std::vector<carpet::Rect>> paints = {
        {{1, 1, 406, 406}, {136, 136, 271, 271}},
        {{20, 30, 60, 50}},
        {{25, 35, 65, 55}},
        {{1, 1, 406, 406}},
    };
    QImage kept;
    for (std::size_t i = 0; i < paints.size(); ++i) {
        QImage through_kept(carpet::kAreaWidth, carpet::kAreaHeight, QImage::Format_RGB32);
        through_kept.fill(QColor(240, 240, 240));
        QImage own = through_kept;
        for (QImage* target : {&through_kept, &own}) {
            QPainter painter(target);
            PainterCanvas canvas(painter, carpet::kButtonFace, target == &own ? nullptr : &kept);
            for (const carpet::Rect& r : paints[i]) {
                canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
            }
        }
        EXPECT_EQ(carpet_test::CountDifferences(PixelsOf(through_kept), PixelsOf(own)), 0)
            << "paint " << i;
    }
}

// What lies outside the rectangles drawn is left to the painter's own content.
TEST(PainterCanvas, LeavesAloneWhatNoRectangleCovers) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 20, 30));
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter, carpet::Rgb(10, 20, 30));
        canvas.Rectangle(5, 5, 15, 15);
    }
    EXPECT_EQ(ToPixel(image.pixel(4, 4)), carpet::Rgb(10, 20, 30));
    EXPECT_EQ(ToPixel(image.pixel(30, 30)), carpet::Rgb(10, 20, 30));
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0)) << "opaque black outline";
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255)) << "opaque white inside";
}

// At a device pixel ratio of 2 the carpet is drawn again at that resolution, not scaled
// up: pure black and white with outlines one device pixel wide.
TEST(PainterCanvas, DrawsCrispLinesAtHigherPixelRatios) {
    QImage image(2 * carpet::kAreaWidth, 2 * carpet::kAreaHeight, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(QColor(240, 240, 240));
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter, carpet::kButtonFace);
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

// Export picture and Print.
class QtExportTest : public QtSaveTest {
  protected:
    // A dialog waited for that never came (refused before it) is waited for no more.
    void TearDown() override {
        *given_up_ = true;
        QTest::qWait(30);
    }

    struct Choice {
        int size;
        std::optional<int> depth;  // auto when none
        picture_export::Type type;
    };
    struct Proposed {
        QString size;
        QString depth;
        QString name;
    };

    // Ctrl+E, and the export dialog as a user drives it from the keyboard: the size typed
    // over the one proposed, Tab, the depth typed (or left at Auto), Tab, the type chosen
    // with the arrow keys, Enter; then the save dialog, where path is chosen (unless
    // path is empty: Cancel). What the dialogs proposed is told.
    void ExportThrough(const Choice& choice, const QString& path, Proposed* proposed) {
        auto dialog_done = std::make_shared<bool>(false);
        WhenShown([choice, proposed, dialog_done] {
            auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
            // Keys go where the focus is, once the dialog has it.
            if (dialog == nullptr || !dialog->isVisible() ||
                QApplication::activeWindow() != dialog || QApplication::focusWidget() == nullptr ||
                !dialog->isAncestorOf(QApplication::focusWidget())) {
                return false;
            }
            proposed->size = dialog->Size->text();
            proposed->depth = dialog->Depth->text();
            const auto type_and_enter = [dialog, choice] {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                const int wanted = static_cast<int>(choice.type);
                while (dialog->Type->currentIndex() != wanted) {
                    QTest::keyClick(dialog->Type, dialog->Type->currentIndex() < wanted
                                                      ? Qt::Key_Down
                                                      : Qt::Key_Up);
                }
                QTest::keyClick(dialog->Type, Qt::Key_Return);
            };
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QString::number(choice.size));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            if (choice.depth) {
                QTest::keyClicks(QApplication::focusWidget(), QString::number(*choice.depth));
            } else {
                // Down to the lowest value, Auto.
                while (dialog->Depth->value() > dialog->Depth->minimum()) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
                }
            }
            type_and_enter();
            *dialog_done = true;
            return true;
        });
        WhenShown([path, proposed, dialog_done, given_up = given_up_] {
            if (*given_up) {
                return true;
            }
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!*dialog_done || dialog == nullptr || !dialog->isVisible()) {
                return false;
            }
            proposed->name = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                SaveAs(*dialog, path);
            }
            return true;
        });
        Key(Qt::Key_E, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // carpet-render's output for these arguments.
    QByteArray Rendered(QStringList arguments, const QString& name) {
        const QString path = rendered_.filePath(name);
        arguments << "-o" << path;
        EXPECT_EQ(QProcess::execute(CARPET_RENDER_PATH, arguments), 0) << name.toStdString();
        return ReadAll(path);
    }

    QStringList Files() const {
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Whether Ctrl+key in the window opens a dialog; one that opens is closed again.
    bool CtrlOpensDialog(Qt::Key key) {
        auto opened = std::make_shared<bool>(false);
        auto over = std::make_shared<bool>(false);
        WhenShown([opened, over] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->isVisible()) {
                *opened = true;
                modal->close();
            }
            return *opened || *over;
        });
        Key(key, Qt::ControlModifier);
        QTest::qWait(100);
        *over = true;
        return *opened;
    }

    // The colour chooser that the next step opens, driven as a user does: Alt+H to its
    // HTML field, the colour typed over it, Enter. The colour it offered is told.
    static void WhenChooserShownType(const QString& typed, QString* offered) {
        WhenShown([typed, offered] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (chooser == nullptr || !chooser->isVisible() || !Activated(chooser)) {
                return false;
            }
            QTest::keyClick(chooser, Qt::Key_H, Qt::AltModifier);
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            *offered = field != nullptr ? field->text() : QStringLiteral("no HTML field");
            if (field != nullptr) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, typed);
                QTest::keyClick(field, Qt::Key_Return);
            }
            if (chooser->isVisible()) {
                chooser->reject();
            }
            return true;
        });
    }

    // The colour at the middle of a button's swatch.
    static std::string SwatchOf(const QPushButton* button) {
        const QImage swatch = button->icon().pixmap(button->iconSize()).toImage();
        return carpet::FormatColour(ToPixel(swatch.pixel(swatch.width() / 2, swatch.height() / 2)));
    }

    QTemporaryDir rendered_;
    std::shared_ptr<bool> given_up_ = std::make_shared<bool>(false);
};

// A PDF page rasterised by poppler without antialiasing, at dpi.
QImage Rasterised(const QString& pdf, int dpi) {
    const QString prefix = pdf + QStringLiteral(".page");
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-png",
                                 "-singlefile", pdf, prefix}),
              0);
    QImageReader reader(prefix + QStringLiteral(".png"));
    reader.setAllocationLimit(0);  // a page at a printer's resolution is large
    const QImage page = reader.read();
    EXPECT_FALSE(page.isNull()) << reader.errorString().toStdString();
    return page.convertToFormat(QImage::Format_RGB32);
}

// Each type at a size and depth typed into the dialog is the poster carpet-render draws
// for the same press, pixel for pixel, and names its recipe, which carpet-render draws
// again; the dialog offers what was chosen last, and the save dialog a name that says the
// pattern and the size.
TEST_F(QtExportTest, CtrlEExportsCarpetRendersPosterAtTheSizeAndDepthChosen) {
    using picture_export::Type;
    const struct {
        Choice choice;
        const char* depth_argument;
    } cases[] = {
        {{300, std::nullopt, Type::kPng}, "auto"},
        {{250, 3, Type::kPng}, "3"},
        {{200, std::nullopt, Type::kSvg}, "auto"},
        {{120, 4, Type::kPdf}, "4"},
    };
    QString last_size = QStringLiteral("4,096");
    QString last_depth = QStringLiteral("Auto");
    for (const auto& c : cases) {
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const carpet::NamedCarpet shown = *form_->Presses().Shown();
        const QString bits = QString::fromStdString(shown.pattern.ToBits());
        const QString suffix = picture_export::SuffixOf(c.choice.type);
        const QString size = QString::number(c.choice.size);
        const QString what = size + " " + suffix + " depth " + c.depth_argument;
        const QString path = folder_.filePath("exported." + suffix);
        Proposed proposed;
        ExportThrough(c.choice, path, &proposed);
        bool progress_shown = false;
        ASSERT_TRUE(WaitFor([&] {
            progress_shown |=
                form_->ExportProgress() != nullptr && form_->ExportProgress()->isVisible();
            return !form_->ExportRunning() && QFileInfo::exists(path);
        })) << what.toStdString();
        EXPECT_FALSE(progress_shown) << what.toStdString() << ": shown for a short export";
        EXPECT_EQ(proposed.size, last_size) << what.toStdString();
        EXPECT_EQ(proposed.depth, last_depth) << what.toStdString();
        EXPECT_EQ(proposed.name, "carpet-" + bits + "-" + size + "." + suffix)
            << what.toStdString();
        EXPECT_EQ(Files(), QStringList{"exported." + suffix}) << what.toStdString();
        last_size = QLocale().toString(c.choice.size);
        last_depth = c.choice.depth ? QString::number(*c.choice.depth) : QStringLiteral("Auto");

        const QStringList poster{"--seed",  QString::number(*shown.tick_count),
                                 "--size",  size,
                                 "--depth", c.depth_argument};
        const auto expected = PixelsOfPng(Rendered(poster, "expected.png"));
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.choice.size * c.choice.size));
        switch (c.choice.type) {
            case Type::kPng:
                EXPECT_EQ(CountDifferences(PixelsOfPng(ReadAll(path)), expected), 0)
                    << what.toStdString();
                break;
            case Type::kSvg: {
                // carpet-render's SVG, but for the program the recipe names.
                QByteArray svg = Rendered(poster, "expected.svg");
                svg.replace("carpet-render " CARPET_VERSION, "carpet " CARPET_VERSION);
                EXPECT_EQ(ReadAll(path), svg) << what.toStdString();
                break;
            }
            case Type::kPdf:
                EXPECT_EQ(CountDifferences(PixelsOf(Rasterised(path, 300)), expected), 0)
                    << what.toStdString();
                break;
        }
        if (c.choice.type != Type::kPdf) {
            EXPECT_EQ(
                CountDifferences(PixelsOfPng(Rendered({"--from", path}, "redrawn.png")), expected),
                0)
                << what.toStdString() << ": drawn again from its recipe";
        }
        QFile::remove(path);
        EXPECT_EQ(form_->focusWidget(), form_->Button1) << what.toStdString();
    }
}

// Cancel in either dialog writes nothing.
// A size typed out of range is refused when OK is pressed, with the Windows dialog's
// reason, and stays as typed to be mended; it is not turned into the last size (2) or
// cut to its first digits (65537). The arrows stay within the range.
TEST_F(QtExportTest, ASizeTypedOutOfRangeIsRefusedWithTheReason) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QString reason = Text(carpet::texts::Format(carpet::texts::Text::kExportSizeRefused,
                                                      {{"min", "3"}, {"max", "65,536"}}));
    struct Typed {
        QString text;
        QString shown;  // after Enter
        bool refused;
    };
    const std::vector<Typed> typed = {{"2", "2", true},
                                      {"65537", "65,537", true},
                                      {"0", "0", true},
                                      {"1000000", "1,000,000", true},
                                      {"65536", "65,536", false}};
    std::vector<std::string> said, shown;
    std::optional<int> chosen, up_from_most, down_from_least;
    QTimer box_closer;
    QObject::connect(&box_closer, &QTimer::timeout, [&said] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box != nullptr && box->isVisible()) {
            said.push_back(box->text().toStdString());
            box->close();
        }
    });
    box_closer.start(10);
    WhenShown([&] {
        auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() ||
            QApplication::focusWidget() != dialog->Size) {
            return false;
        }
        const auto type = [dialog](const QString& text) {
            QTest::keyClick(dialog->Size, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->Size, text);
        };
        type("65536");
        QTest::keyClick(dialog->Size, Qt::Key_Up);
        up_from_most = dialog->Size->value();
        type("3");
        QTest::keyClick(dialog->Size, Qt::Key_Down);
        down_from_least = dialog->Size->value();
        for (const Typed& t : typed) {
            type(t.text);
            QTest::keyClick(dialog->Size, Qt::Key_Return);
            if (t.refused) {
                shown.push_back(dialog->isVisible() ? dialog->Size->text().toStdString() : "gone");
            }
        }
        chosen = dialog->ChosenSize();
        return true;
    });
    WhenFileDialogShownCancel([&] { return chosen.has_value(); });
    Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return chosen.has_value(); }));
    std::vector<std::string> expected_shown;
    for (const Typed& t : typed) {
        if (t.refused) {
            expected_shown.push_back(t.shown.toStdString());
        }
    }
    EXPECT_EQ(shown, expected_shown);
    EXPECT_EQ(said, std::vector<std::string>(expected_shown.size(), reason.toStdString()));
    EXPECT_EQ(chosen, 65536);
    EXPECT_EQ(up_from_most, 65536);
    EXPECT_EQ(down_from_least, 3);
}

TEST_F(QtExportTest, CancellingTheDialogsExportsNothing) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    WhenShown([] {
        auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return false;
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
        return true;
    });
    Key(Qt::Key_E, Qt::ControlModifier);
    Proposed proposed;
    ExportThrough({64, std::nullopt, picture_export::Type::kPng}, QString(), &proposed);
    EXPECT_FALSE(proposed.name.isEmpty());
    EXPECT_FALSE(form_->ExportRunning());
    EXPECT_EQ(Files(), QStringList{});
}

// What the window remembers between runs, in a settings folder of the test's own: the
// export dialog's choices and the last folder come back in the next window, and a
// damaged settings file is read as the defaults.
class QtRememberedTest : public QtExportTest {
  protected:
    void SetUp() override {
        previous_config_ = qgetenv("XDG_CONFIG_HOME");
        had_config_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        OpenForm();
    }
    void TearDown() override {
        QtExportTest::TearDown();
        form_.reset();
        if (had_config_) {
            qputenv("XDG_CONFIG_HOME", previous_config_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }

    QString SettingsFile() const { return config_.filePath("carpet/carpet.ini"); }

    // A restart: this window closes and a new one opens.
    void Restart() {
        form_.reset();
        OpenForm();
    }

    struct Offered {
        QString size;
        QString depth;
        QString type;
        QString folder;
        std::string outline;  // the colour buttons' names
        std::string fill;
    };
    // What the export dialog and then the save dialog offer; both are cancelled. A press
    // first, unless told otherwise.
    Offered OfferedNow(bool press = true) {
        if (press) {
            QTest::mouseClick(form_->Button1, Qt::LeftButton);
        }
        auto offered = std::make_shared<std::optional<Offered>>();
        WhenShown([offered] {
            auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return false;
            }
            *offered = Offered{dialog->Size->text(),        dialog->Depth->text(),
                               dialog->Type->currentText(), QString(),
                               NameHeard(dialog->Outline),  NameHeard(dialog->Fill)};
            QTest::keyClick(dialog, Qt::Key_Escape);
            return true;
        });
        Key(Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(WaitFor([&] { return offered->has_value(); }));
        QString folder;
        ThroughDialog(Qt::Key_S, [&](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
        EXPECT_TRUE(WaitFor([&] { return !folder.isEmpty(); }));
        Offered result = offered->value_or(Offered{});
        result.folder = folder;
        return result;
    }

    QTemporaryDir config_;
    QByteArray previous_config_;
    bool had_config_ = false;
};

TEST_F(QtRememberedTest, TheExportChoiceAndTheLastFolderComeBackInTheNextRun) {
    const Offered first = OfferedNow();
    EXPECT_EQ(first.size, QStringLiteral("4,096"));
    EXPECT_EQ(first.depth, Tr(carpet::texts::Text::kAutoDepth));
    EXPECT_EQ(first.type, Tr(carpet::texts::Text::kPngFilter));
    EXPECT_EQ(first.folder, QDir::home().absolutePath());

    const QString elsewhere = folder_.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    Proposed proposed;
    ExportThrough({1234, 3, picture_export::Type::kSvg}, elsewhere + "/poster.svg", &proposed);
    ASSERT_TRUE(WaitFor(
        [&] { return !form_->ExportRunning() && QFileInfo::exists(elsewhere + "/poster.svg"); }));
    // The file says it as a user reads it.
    const QSettings file(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value("ExportSize").toString(), QStringLiteral("1234"));
    EXPECT_EQ(file.value("ExportDepth").toString(), QStringLiteral("3"));
    EXPECT_EQ(file.value("ExportType").toString(), QStringLiteral("svg"));
    EXPECT_EQ(file.value("LastFolder").toString(), elsewhere);

    Restart();
    const Offered again = OfferedNow();
    EXPECT_EQ(again.size, QStringLiteral("1,234"));
    EXPECT_EQ(again.depth, QStringLiteral("3"));
    EXPECT_EQ(again.type, Tr(carpet::texts::Text::kSvgFilter));
    EXPECT_EQ(again.folder, elsewhere);

    // Opening from another folder is remembered too.
    const QString third = folder_.filePath("third");
    ASSERT_TRUE(QDir().mkpath(third));
    ASSERT_TRUE(QFile::copy(elsewhere + "/poster.svg", third + "/two.svg"));
    ThroughDialog(Qt::Key_O, [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(third + "/two.svg");
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(WaitFor([this] { return form_->Presses().History().Size() == 2; }));
    Restart();
    EXPECT_EQ(OfferedNow().folder, third);
}

// The export's colours chosen with the keyboard: each button opens the colour chooser at
// its colour, Swap swaps them, and the buttons show and name what they hold. The same
// colour twice is refused with the reason, the dialog staying to be mended. The export is
// then carpet-render's poster in those colours, a PNG of those two alone, and the next
// dialog, in the next run too, offers them; the colours of a carpet pasted with its own
// come before them.
TEST_F(QtRememberedTest, TheColourButtonsChooseTheExportsColoursAndTheNextDialogOffersThem) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::NamedCarpet shown = *form_->Presses().Shown();
    // The buttons' names, then their swatches' colours.
    using Seen = std::array<std::string, 4>;
    const auto seen = [](const ExportDialog* dialog) {
        return Seen{NameHeard(dialog->Outline), NameHeard(dialog->Fill), SwatchOf(dialog->Outline),
                    SwatchOf(dialog->Fill)};
    };
    std::vector<Seen> steps;
    std::vector<QString> offered(3);
    QString refusal_title, refusal;
    std::string focus_after_refusal;
    bool done = false;
    WhenShown([&] {
        auto* dialog = dynamic_cast<ExportDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || QApplication::activeWindow() != dialog ||
            QApplication::focusWidget() != dialog->Size) {
            return false;
        }
        // An access key presses its button a moment later, as it shows the button going
        // down: each waits for what its button does.
        const auto choose = [dialog](Qt::Key access_key, const QString& typed, QString* was) {
            WhenChooserShownType(typed, was);
            ASSERT_TRUE(Activated(dialog));
            QTest::keyClick(dialog, access_key, Qt::AltModifier);
            ASSERT_TRUE(WaitFor(
                [&] { return !was->isEmpty() && QApplication::activeModalWidget() == dialog; }));
        };
        // OK, by Enter in the size field: Enter on a colour button presses that button.
        const auto ok = [dialog] {
            ASSERT_TRUE(Activated(dialog));
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            QTest::keyClick(dialog->Size, Qt::Key_Return);
        };
        steps.push_back(seen(dialog));
        choose(Qt::Key_U, "#1A2B3C", &offered[0]);
        steps.push_back(seen(dialog));
        choose(Qt::Key_F, "#1a2b3c", &offered[1]);
        steps.push_back(seen(dialog));
        WhenBoxShown(&refusal_title, &refusal);
        ok();
        focus_after_refusal = dialog->focusWidget() == dialog->Outline ? "outline" : "elsewhere";
        if (!dialog->isVisible()) {
            return true;
        }
        choose(Qt::Key_F, "#f0e0d0", &offered[2]);
        EXPECT_TRUE(Activated(dialog));
        const Seen before_swap = seen(dialog);
        QTest::keyClick(dialog, Qt::Key_W, Qt::AltModifier);
        EXPECT_TRUE(WaitFor([&] { return seen(dialog) != before_swap; }));
        steps.push_back(seen(dialog));
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(dialog->Size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->Size, "200");
        ok();
        done = true;
        return true;
    });
    const QString path = folder_.filePath("coloured.png");
    std::optional<bool> saved;
    WhenShown([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return false;
        }
        done ? SaveAs(*dialog, path) : dialog->reject();
        saved = done;
        return true;
    });
    Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved) << "the export dialog taken before its colours were";
    const Seen black_on_white{"Outline colour: #000000", "Fill colour: #ffffff", "#000000",
                              "#ffffff"};
    EXPECT_EQ(steps, (std::vector<Seen>{
                         black_on_white,
                         {"Outline colour: #1a2b3c", "Fill colour: #ffffff", "#1a2b3c", "#ffffff"},
                         {"Outline colour: #1a2b3c", "Fill colour: #1a2b3c", "#1a2b3c", "#1a2b3c"},
                         {"Outline colour: #f0e0d0", "Fill colour: #1a2b3c", "#f0e0d0", "#1a2b3c"},
                     }));
    // Each chooser starts at its button's colour.
    EXPECT_EQ(offered, (std::vector<QString>{"#000000", "#ffffff", "#1a2b3c"}));
    EXPECT_EQ(refusal_title, Tr(carpet::texts::Text::kExportDialogTitle));
    EXPECT_EQ(refusal.toStdString(), carpet::SameColoursRefusal(carpet::Rgb(0x1a, 0x2b, 0x3c)));
    EXPECT_EQ(focus_after_refusal, "outline");

    const QStringList poster{"--seed",    QString::number(*shown.tick_count),
                             "--size",    "200",
                             "--colours", "#f0e0d0,#1a2b3c"};
    const QByteArray expected = Rendered(poster, "expected.png");
    const QByteArray written = ReadAll(path);
    EXPECT_EQ(CountDifferences(PixelsOfPng(written), PixelsOfPng(expected)), 0);
    const auto palette = [](const QByteArray& png) {
        for (const auto& [type, data] : ChunksOf(png)) {
            if (type == "PLTE") {
                return QByteArray::fromStdString(data).toHex().toStdString();
            }
        }
        return std::string("none");
    };
    EXPECT_EQ(palette(written), palette(expected));
    EXPECT_EQ(palette(written).size(), 12u) << "two colours";
    EXPECT_EQ(CountDifferences(PixelsOfPng(Rendered({"--from", path}, "redrawn.png")),
                               PixelsOfPng(expected)),
              0)
        << "drawn again from its recipe";
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value("ExportColours").toString(),
              QStringLiteral("#f0e0d0,#1a2b3c"));

    EXPECT_EQ(OfferedNow().outline, "Outline colour: #f0e0d0") << "in this run";
    Restart();
    const Offered again = OfferedNow();
    EXPECT_EQ(again.outline, "Outline colour: #f0e0d0") << "in the next run";
    EXPECT_EQ(again.fill, "Fill colour: #1a2b3c") << "in the next run";

    QApplication::clipboard()->setText(
        "https://example.org/#pattern=110101011&colours=102030,405060");
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return form_->Presses().Shown()->colours.has_value(); }));
    const Offered pasted = OfferedNow(false);
    EXPECT_EQ(pasted.outline, "Outline colour: #102030") << "the pasted carpet's";
    EXPECT_EQ(pasted.fill, "Fill colour: #405060") << "the pasted carpet's";
}

TEST_F(QtRememberedTest, ADamagedSettingsFileIsReadAsTheDefaults) {
    const QString missing = folder_.filePath("gone");
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"sizes out of range and a relative folder",
         "[General]\nExportSize=70000\nExportDepth=65\nExportType=gif\nLastFolder=Pictures\n"},
        {"numbers past every integer",
         "[General]\nExportSize=99999999999999999999\nExportDepth=9999999999999\n"},
        {"negative and signed numbers", "[General]\nExportSize=-1000\nExportDepth=+3\n"},
        {"lists", "[General]\nExportSize=1000, 2000\nExportType=svg, pdf\nLastFolder=/a, /b\n"},
        {"typed values",
         "[General]\nExportSize=@Variant(\\0\\0\\0\\x2\\0\\0\\x3\\xe8)\n"
         "ExportDepth=@ByteArray(3)\nLastFolder=@Invalid()\n"},
        {"control characters", "[General]\nExportType=\\x1b[2Jsvg\nLastFolder=/tmp\\n/x\n"},
        {"a folder that is gone", "[General]\nLastFolder=" + missing.toUtf8() + "\n"},
        {"a huge value", "[General]\nLastFolder=/" + QByteArray(1 << 20, 'a') + "\n"},
        {"bytes that are no text", QByteArray("\xff\xfe\0\x01[General\x80\nExportSize=\xff", 24)},
        {"one colour twice", "[General]\nExportColours=\"#1a2b3c,#1A2B3C\"\n"},
        {"colours that are none", "[General]\nExportColours=\"#1a2b3g,red\"\n"},
        {"colours as a list", "[General]\nExportColours=#1a2b3c, #f0e0d0\n"},
        {"colours too long",
         "[General]\nExportColours=\"#1a2b3c,#f0e0d0" + QByteArray(1 << 16, '0') + "\"\n"},
    };
    for (const auto& c : cases) {
        QDir().mkpath(QFileInfo(SettingsFile()).absolutePath());
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.what;
        file.write(c.text);
        file.close();
        Restart();
        const Offered offered = OfferedNow();
        EXPECT_EQ(offered.size, QStringLiteral("4,096")) << c.what;
        EXPECT_EQ(offered.depth, Tr(carpet::texts::Text::kAutoDepth)) << c.what;
        EXPECT_EQ(offered.type, Tr(carpet::texts::Text::kPngFilter)) << c.what;
        EXPECT_EQ(offered.folder, QDir::home().absolutePath()) << c.what;
        EXPECT_EQ(offered.outline, "Outline colour: #000000") << c.what;
        EXPECT_EQ(offered.fill, "Fill colour: #ffffff") << c.what;
    }
}

// A large export shows its progress and can be cancelled, or stopped by closing the
// window, which asks nothing: either way no file is left, nor a temporary one. The window
// paints and answers meanwhile, but neither exports nor prints again until it ends.
TEST_F(QtExportTest, ALargeExportShowsProgressAndStopsLeavingNoFile) {
    const struct {
        const char* stop;
        bool by_closing;
    } ways[] = {{"Cancel", false}, {"closing the window", true}};
    for (const auto& way : ways) {
        OpenForm();
        // A poster PNG takes a fraction of a second on every core: an SVG of 19 million
        // squares (the carpet 111101111 nine levels deep) runs long enough to be stopped.
        QApplication::clipboard()->setText("111101111");
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(form_->Pattern().ToBits(), "111101111") << way.stop;
        const QString path = folder_.filePath("poster.svg");
        Proposed proposed;
        ExportThrough({65536, std::nullopt, picture_export::Type::kSvg}, path, &proposed);
        ASSERT_TRUE(WaitFor([this] {
            return form_->ExportProgress() != nullptr && form_->ExportProgress()->isVisible();
        })) << way.stop
            << ": no progress shown";
        // Meanwhile a press draws its carpet at once.
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const carpet::Pattern pressed = form_->Pattern();
        ExpectArea(&pressed, way.stop);
        // Neither another export nor printing is offered meanwhile, nor do their keys act.
        EXPECT_FALSE(form_->ExportAction->isEnabled()) << way.stop;
        EXPECT_FALSE(form_->PrintAction->isEnabled()) << way.stop;
        EXPECT_FALSE(CtrlOpensDialog(Qt::Key_E)) << way.stop << ": Ctrl+E";
        EXPECT_FALSE(CtrlOpensDialog(Qt::Key_P)) << way.stop << ": Ctrl+P";
        ASSERT_TRUE(WaitFor([this] { return form_->ExportProgress()->value() > 0; }))
            << way.stop << ": no progress told";
        EXPECT_TRUE(form_->ExportRunning()) << way.stop;
        if (way.by_closing) {
            Key(Qt::Key_W, Qt::ControlModifier);
            EXPECT_FALSE(form_->isVisible()) << way.stop;
        } else {
            auto* cancel = form_->ExportProgress()->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        EXPECT_TRUE(WaitFor([this] { return !form_->ExportRunning(); })) << way.stop;
        EXPECT_EQ(Files(), QStringList{}) << way.stop;
    }
}

// A file that cannot be written (cut short by the file-size limit, as by a full disk) is
// reported under the export's title with the system's reason, and nothing is left.
TEST_F(QtExportTest, AFailedExportIsReportedWithItsReasonAndLeavesNothing) {
    using picture_export::Type;
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const TinyFileLimit limit;
    for (const Choice& choice :
         {Choice{640, std::nullopt, Type::kPng}, Choice{200, std::nullopt, Type::kSvg},
          Choice{120, 4, Type::kPdf}}) {
        const QString suffix = picture_export::SuffixOf(choice.type);
        QString title, text;
        WhenBoxShown(&title, &text);
        const QString path = folder_.filePath("poster." + suffix);
        Proposed proposed;
        ExportThrough(choice, path, &proposed);
        ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); })) << suffix.toStdString();
        EXPECT_EQ(title, Tr(carpet::texts::Text::kExportFailedTitle)) << suffix.toStdString();
        EXPECT_EQ(text, Text(carpet::texts::Format(
                            carpet::texts::Text::kSaveFailedText,
                            {{"file", path.toStdString()}, {"reason", std::strerror(EFBIG)}})))
            << suffix.toStdString();
        EXPECT_FALSE(form_->ExportRunning()) << suffix.toStdString();
        EXPECT_EQ(Files(), QStringList{}) << suffix.toStdString();
    }
}

// A vector file that would list more squares than it holds here is refused with the
// count: before the save dialog when chosen in the export dialog, after it when typed as
// the name's suffix. Nothing is written.
TEST_F(QtExportTest, AVectorFileWithTooManySquaresIsRefused) {
    using picture_export::Type;
    // All nine on: eight to the power of the depth at the finest level.
    QApplication::clipboard()->setText("111111111");
    ASSERT_TRUE(WaitFor([this] { return form_->PasteAction->isEnabled(); }));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(form_->Presses().HasCarpet());
    const struct {
        Choice choice;
        const char* name;
        const char* limit;
        bool after_the_save_dialog;
    } cases[] = {
        {{65536, 9, Type::kPdf}, "big.pdf", "10,000,000", false},
        {{65536, 10, Type::kPng}, "big.svg", "50,000,000", true},
        {{65536, 9, Type::kSvg}, "big.PDF", "10,000,000", true},
    };
    for (const auto& c : cases) {
        QString title, text;
        WhenBoxShown(&title, &text);
        Proposed proposed;
        ExportThrough(c.choice, folder_.filePath(c.name), &proposed);
        ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); })) << c.name;
        EXPECT_EQ(title, Tr(carpet::texts::Text::kExportDialogTitle)) << c.name;
        EXPECT_TRUE(text.contains(c.limit)) << c.name << ": " << text.toStdString();
        EXPECT_EQ(!proposed.name.isEmpty(), c.after_the_save_dialog) << c.name;
        EXPECT_FALSE(form_->ExportRunning()) << c.name;
        EXPECT_EQ(Files(), QStringList{}) << c.name;
        // A save dialog waited for in vain is not taken for the next case's.
        *given_up_ = true;
        given_up_ = std::make_shared<bool>(false);
    }
}

// The suffix typed in the save dialog decides the type, in any case, over the one chosen
// in the export dialog; a name without one of ours gets the chosen one's.
TEST_F(QtExportTest, TheSuffixTypedDecidesTheType) {
    using picture_export::Type;
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const struct {
        Type chosen;
        const char* typed;
        const char* written;
        QByteArray starts;
    } cases[] = {
        {Type::kPng, "wrong.svg", "wrong.svg", "<?xml"},
        {Type::kSvg, "wrong.pdf", "wrong.pdf", "%PDF-"},
        {Type::kPdf, "wrong.PNG", "wrong.PNG", "\x89PNG\r\n"},
        {Type::kSvg, "plain", "plain.svg", "<?xml"},
        {Type::kPdf, "poster.jpg", "poster.jpg", "%PDF-"},
    };
    for (const auto& c : cases) {
        const QString path = folder_.filePath(c.written);
        Proposed proposed;
        ExportThrough({100, 2, c.chosen}, folder_.filePath(c.typed), &proposed);
        ASSERT_TRUE(WaitFor([&] { return !form_->ExportRunning() && QFileInfo::exists(path); }))
            << c.typed;
        EXPECT_TRUE(proposed.name.endsWith("." + picture_export::SuffixOf(c.chosen))) << c.typed;
        EXPECT_TRUE(ReadAll(path).startsWith(c.starts)) << c.typed;
        EXPECT_EQ(Files(), QStringList{c.written}) << c.typed;
        QFile::remove(path);
    }
}

// Exporting over a file asks first, under the export's title: No goes back to the save
// dialog and keeps the file, Yes replaces it.
TEST_F(QtExportTest, ExportingOverAFileAsksFirstUnderTheExportsTitle) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QString path = folder_.filePath("old.png");
    ASSERT_TRUE(WriteAll(path, "old"));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString title, question;
        bool done = false;
        WhenShown([&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (box != nullptr && box->isVisible()) {
                title = box->windowTitle();
                question = box->text();
                box->button(answer)->click();
                done = answer == QMessageBox::Yes;
            } else if (dialog != nullptr && dialog->isVisible() && !question.isEmpty()) {
                dialog->reject();  // shown again after No
                done = true;
            }
            return done;
        });
        Proposed proposed;
        ExportThrough({64, std::nullopt, picture_export::Type::kPng}, path, &proposed);
        ASSERT_TRUE(WaitFor([&] { return done && !form_->ExportRunning(); }));
        EXPECT_EQ(title, Tr(carpet::texts::Text::kExportDialogTitle));
        EXPECT_TRUE(question.contains("old.png")) << question.toStdString();
        if (answer == QMessageBox::No) {
            EXPECT_EQ(ReadAll(path), "old");
        } else {
            EXPECT_TRUE(ReadAll(path).startsWith("\x89PNG\r\n"));
        }
        EXPECT_EQ(Files(), QStringList{"old.png"});
    }
}

// Ctrl+P and the print dialog's Print, onto a PDF printer: the page rasterised by poppler
// at the printer's resolution holds carpet-render's picture of the printable area's
// shorter side, pixel for pixel, centred on that area, and nothing else.
TEST_F(QtExportTest, CtrlPPrintsTheCarpetCentredAndAsLargeAsFitsAtThePrintersResolution) {
    const struct {
        int dpi;
        QPageSize::PageSizeId page;
        QPageLayout::Orientation orientation;
        QMarginsF margins;  // in millimetres
    } printers[] = {
        {300, QPageSize::A5, QPageLayout::Portrait, QMarginsF(10, 15, 10, 20)},
        {600, QPageSize::Letter, QPageLayout::Landscape, QMarginsF(6.35, 6.35, 6.35, 6.35)},
    };
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::NamedCarpet shown = *form_->Presses().Shown();
    for (const auto& p : printers) {
        const QString path = folder_.filePath("printed.pdf");
        QFile::remove(path);
        QPrinter& printer = form_->Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(p.dpi);
        printer.setPageSize(QPageSize(p.page));
        printer.setPageOrientation(p.orientation);
        printer.setPageMargins(p.margins, QPageLayout::Millimeter);
        bool shown_dialog = false;
        WhenShown([&shown_dialog] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() ||
                QApplication::activeWindow() != dialog) {
                return false;
            }
            shown_dialog = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Print
            return true;
        });
        Key(Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return shown_dialog && QFileInfo(path).size() > 0; })) << p.dpi;
        const QImage page = Rasterised(path, p.dpi);
        const QRect printable = printer.pageLayout().paintRectPixels(p.dpi);
        const int side = std::min(printable.width(), printable.height());
        const QRect square(printable.left() + (printable.width() - side) / 2,
                           printable.top() + (printable.height() - side) / 2, side, side);
        ASSERT_TRUE(page.rect().contains(square))
            << p.dpi << ": page " << page.width() << "x" << page.height() << ", square at "
            << square.left() << "," << square.top() << " of " << side;
        const auto expected = PixelsOfPng(Rendered(
            {"--seed", QString::number(*shown.tick_count), "--size", QString::number(side)},
            "expected.png"));
        EXPECT_EQ(CountDifferences(PixelsOf(page.copy(square)), expected), 0) << p.dpi;
        // White all round it.
        long marked = 0;
        for (int y = 0; y < page.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                marked += !square.contains(x, y) && row[x] != qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        EXPECT_EQ(marked, 0) << p.dpi;
        EXPECT_EQ(form_->focusWidget(), form_->Button1) << p.dpi;
    }
}

// A link pasted with colours of its own: the window shows its carpet black on white, and
// keeps the colours for what leaves it, the export (carpet-render's poster in them,
// which --from draws again in them) and the print.
TEST_F(QtExportTest, APastedCarpetsColoursGoIntoItsExportAndItsPrint) {
    QApplication::clipboard()->setText(
        "https://example.org/#pattern=110101011&tick=5&colours=1A2B3C,f0e0d0");
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return form_->Presses().Shown() != nullptr; }));
    ASSERT_TRUE(form_->Presses().Shown()->colours);
    EXPECT_EQ(CountDifferences(PixelsOf(form_->Picture()),
                               PixelsOfPng(Rendered({"--pattern", "110101011"}, "window.png"))),
              0)
        << "the window shows it black on white";
    const QStringList coloured{"--pattern", "110101011", "--colours", "#1a2b3c,#f0e0d0"};

    const QString path = folder_.filePath("exported.png");
    Proposed proposed;
    ExportThrough({300, std::nullopt, picture_export::Type::kPng}, path, &proposed);
    ASSERT_TRUE(WaitFor([&] { return !form_->ExportRunning() && QFileInfo::exists(path); }));
    const auto expected = PixelsOfPng(Rendered(coloured + QStringList{"--size", "300"}, "e.png"));
    EXPECT_EQ(CountDifferences(PixelsOfPng(ReadAll(path)), expected), 0);
    EXPECT_EQ(CountDifferences(PixelsOfPng(Rendered({"--from", path}, "redrawn.png")), expected), 0)
        << "drawn again from its recipe";

    const QString printed = folder_.filePath("printed.pdf");
    QPrinter& printer = form_->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    bool shown_dialog = false;
    WhenShown([&shown_dialog] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || QApplication::activeWindow() != dialog) {
            return false;
        }
        shown_dialog = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Print
        return true;
    });
    Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return shown_dialog && QFileInfo(printed).size() > 0; }));
    const QImage page = Rasterised(printed, 300);
    const QRect printable = printer.pageLayout().paintRectPixels(300);
    const int side = std::min(printable.width(), printable.height());
    const QRect square(printable.left() + (printable.width() - side) / 2,
                       printable.top() + (printable.height() - side) / 2, side, side);
    ASSERT_TRUE(page.rect().contains(square));
    EXPECT_EQ(CountDifferences(
                  PixelsOf(page.copy(square)),
                  PixelsOfPng(Rendered(coloured + QStringList{"--size", QString::number(side)},
                                       "printed.png"))),
              0);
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
    qunsetenv("XDG_CONFIG_HOME");
    QApplication application(argc, argv);
    KeepStandardIcons();  // as the program does
    // The button face that carpet-render draws on, as a system's default.
    QPalette colours = QApplication::palette();
    colours.setColor(QPalette::Button, QColor(240, 240, 240));
    QApplication::setPalette(colours);
    return RUN_ALL_TESTS();
}
