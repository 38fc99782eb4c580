// The Linux program's window on Qt's offscreen platform: geometry, focus, presses by
// mouse and keyboard, history, the picture's ways out and in, and what the drawing area
// shows, grabbed from the window.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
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
#include <QTranslator>
#include <QUrl>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/icon.hpp"
#include "carpet/picture.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "expected_area.hpp"
#include "form1.hpp"
#include "form1_layout.hpp"
#include "language.hpp"
#include "menu_contract.hpp"
#include "odd_rectangles.hpp"
#include "painter_canvas.hpp"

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

QString Tr(carpet::texts::Text text) {
    return Text(carpet::texts::Get(text));
}

// Waits for a condition, up to ten seconds.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        QTest::qWait(10);
    }
    return done();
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
    EXPECT_EQ(area->text(QAccessible::Description), description());
    EXPECT_TRUE(
        area->text(QAccessible::Description).contains(QString::fromStdString(first.ToBits())));
    // " square" also matches the plural: the empty pattern has one square.
    EXPECT_TRUE(
        area->text(QAccessible::Description)
            .contains(QString::number(carpet::RectangleCount(first.CountOn())) + " square"));
    // A carpet that differs from the first, then back to the first.
    do {
        QTest::qWait(3);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
    } while (form_->Pattern() == first);
    EXPECT_FALSE(
        area->text(QAccessible::Description).contains(QString::fromStdString(first.ToBits())));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area->text(QAccessible::Description), description());
    EXPECT_TRUE(
        area->text(QAccessible::Description).contains(QString::fromStdString(first.ToBits())));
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
    EXPECT_TRUE(report.startsWith(Text(carpet::texts::Format(
        carpet::texts::Text::kSaveFailedText, {{"file", path.toStdString()}, {"reason", ""}}))))
        << report.toStdString();
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});

    // Over an old file, as either type: it stays whole, and the reason is given.
    for (const FileType type : {FileType::kPng, FileType::kSvg}) {
        QString error;
        EXPECT_FALSE(form_->WritePicture(old_path, type, &error));
        EXPECT_FALSE(error.isEmpty());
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

TEST_F(QtOpenTest, APictureFromAnotherProgramShowsItsCarpet) {
    // An SVG from carpet-render, beside the PNGs the two windows saved.
    const QString svg = folder_.filePath("rendered.svg");
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--pattern", "010111010", "-o", svg}), 0);
    const carpet::NamedCarpet from_svg{*carpet::Pattern::FromBits("010111010"), std::nullopt};
    const QString fixtures = CARPET_FIXTURES;
    const struct {
        QString path;
        carpet::NamedCarpet names;
    } pictures[] = {
        {fixtures + "/saved-by-windows.png", NamedByPng(fixtures + "/saved-by-windows.png")},
        {fixtures + "/saved-by-linux.png", NamedByPng(fixtures + "/saved-by-linux.png")},
        {svg, from_svg},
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
            EXPECT_EQ(message, Text(carpet::texts::Format(
                                   carpet::texts::Text::kOpenFailedText,
                                   {{"file", path.toStdString()}, {"reason", reason}})))
                << what;
            EXPECT_EQ(*form_->Presses().Shown(), pressed) << what;
            EXPECT_EQ(form_->Presses().History().Size(), 1u) << what;
            ExpectArea(&pressed.pattern, what);
            QApplication::processEvents();
            EXPECT_EQ(form_->focusWidget(), form_->Button1) << what;
        }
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
        ASSERT_TRUE(WaitFor([&] { return form_->PasteAction->isEnabled() == c.names.has_value(); }))
            << c.held;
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

TEST_F(QtForm1Test, ContextMenuOffersEveryCommandAndGivesTheFocusBack) {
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
    QApplication::clipboard()->clear();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QTest::qWait(3);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const std::vector<std::string> expected = carpet_test::ExpectedWindowMenu(
        {.carpet_shown = true, .can_go_back = true, .can_go_forward = false});
    for (const Way& way : ways) {
        std::vector<std::string> items;
        WhenShown([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            for (const QAction* action : menu->actions()) {
                // The text as set, "&" and all: Qt underlines the letter after it.
                items.push_back(action->isSeparator()
                                    ? std::string("-")
                                    : (action->text() + "\t" + action->shortcut().toString() +
                                       (action->isEnabled() ? "" : " (disabled)"))
                                          .toStdString());
            }
            menu->close();
            return true;
        });
        way.open(*form_);
        WaitFor([&] { return !items.empty(); });
        EXPECT_EQ(items, expected) << way.name;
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
        if (qt_ != nullptr) {
            QCoreApplication::removeTranslator(qt_);
            delete qt_;
        }
        carpet::texts::SetLanguage("en");
        for (const auto& [name, value] : saved_) {
            value ? qputenv(name, *value) : qunsetenv(name);
        }
    }

    void StartIn(const std::vector<std::pair<const char*, const char*>>& variables) {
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
    const std::vector<std::string> german = {
        "Bild &kopieren",          "Bild &speichern unter\u2026", "-",
        "Bild \u00f6&ffnen\u2026", "Teppich &einf\u00fcgen",      "-",
        "&Vorheriger Teppich",     "&N\u00e4chster Teppich",      "-",
        "\u00dc&ber Carpet"};
    EXPECT_EQ(MenuItems(), german);
    const auto [title, button] = AboutBox();
    EXPECT_EQ(title, QString::fromUtf8("\u00dcber Carpet"));
    EXPECT_EQ(button, "OK");
    EXPECT_EQ(form_->PaintBox1->accessibleName(), "Teppich");
    EXPECT_EQ(form_->PaintBox1->accessibleDescription(),
              "Noch kein Teppich: Dr\u00fccken Sie Button1, um einen zu zeichnen");
    // Qt's own words in its boxes, from Qt's translations.
    QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.button(QMessageBox::No)->text(), "&Nein");
    // And the menu's shortcuts as German keyboards label them, as the other faces show them.
    EXPECT_EQ(form_->CopyAction->shortcut().toString(QKeySequence::NativeText),
              QString::fromStdString(carpet::texts::ShownShortcut("Ctrl+C")));
    EXPECT_EQ(carpet::texts::ShownShortcut("Ctrl+C"), "Strg+C");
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

// The program itself, run as a user runs it from a terminal.
TEST(QtProgram, HelpAndVersionAnswerWithoutADisplay) {
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"}) {
        bare.remove(name);
    }
    bare.insert("LC_ALL", "C.UTF-8");  // the English these lines expect
    const struct {
        QStringList arguments;
        int exit_code;
        QStringList says;  // on standard output
    } runs[] = {
        {{"--help"}, 0, {"Usage:", "--help", "--version", CARPET_HOMEPAGE_URL}},
        {{"-h"}, 0, {"Usage:"}},
        {{"--version"}, 0, {"carpet " CARPET_VERSION "\n"}},
        {{"-v"}, 0, {"carpet " CARPET_VERSION "\n"}},
    };
    for (const auto& run : runs) {
        QProcess program;
        program.setProcessEnvironment(bare);
        program.start(CARPET_PROGRAM_PATH, run.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_EQ(program.exitCode(), run.exit_code) << run.arguments.join(' ').toStdString();
        for (const QString& part : run.says) {
            EXPECT_TRUE(out.contains(part))
                << part.toStdString() << " missing in " << out.toStdString();
        }
    }
    // Within 80 columns.
    QProcess help;
    help.setProcessEnvironment(bare);
    help.start(CARPET_PROGRAM_PATH, {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    for (const QByteArray& line : help.readAllStandardOutput().split('\n')) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }
}

TEST(QtProgram, HelpIsInTheEnvironmentsLanguage) {
    const struct {
        const char* lang;
        QStringList says;
    } runs[] = {
        {"de_DE.UTF-8",
         {"Aufruf:", "Zeichnet einen zuf\u00e4lligen selbst\u00e4hnlichen Teppich",
          "Homepage: " CARPET_HOMEPAGE_URL}},
        {"zh_CN.UTF-8", {"\u5728\u7a97\u53e3\u4e2d\u7ed8\u5236"}},
        {"sv_SE.UTF-8", {"Usage:", "Draws a random self-similar carpet"}},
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
    QProcess program;
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(offscreen);
    program.start(CARPET_PROGRAM_PATH, {"--no-such-option"});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("no-such-option"));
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
    // The button face that carpet-render draws on, as a system's default.
    QPalette colours = QApplication::palette();
    colours.setColor(QPalette::Button, QColor(240, 240, 240));
    QApplication::setPalette(colours);
    return RUN_ALL_TESTS();
}
