// Edit pattern in the Linux window on a real X server (xvfb-run), driven by keys typed
// through XTEST: the grid's arrows and Space, the neighbours, Enter and Escape, and the
// carpet OK shows, pixel for pixel what carpet-render draws for its pattern.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/pattern_editor.hpp"
#include "carpet/recipe.hpp"
#include "carpet/texts.hpp"
#include "driven_app.hpp"
#include "form1.hpp"
#include "pattern_dialog.hpp"
#include "picture_files.hpp"
#include "x11_keys.hpp"

namespace {

using carpet::Pattern;
using carpet::PatternEditor;

using driven_app::WaitFor;

QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

class QtPatternDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "no X server (run under xvfb-run)";
        }
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        Focus(form_.get());
    }

    // The window's input focus on the server, as a window manager would give it.
    static void Focus(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(WaitFor([window] {
            return QApplication::activePopupWidget() == nullptr &&
                   QGuiApplication::focusWindow() == window->windowHandle();
        }));
    }

    // Keys typed on the server, each group one chord: {{"Control_L", "m"}, {"space"}}.
    static void Type(const std::vector<std::vector<std::string>>& chords) {
        for (const auto& chord : chords) {
            std::string err;
            ASSERT_TRUE(x11_keys::Chord(chord, &err)) << err;
            QTest::qWait(20);
            QApplication::processEvents();
        }
    }

    // Ctrl+M in the window, then act on the dialog once it has the keyboard. The dialog
    // runs modally within the key's handling, so act runs from its loop.
    void WhileOpen(const std::function<void(PatternDialog*)>& act) {
        bool acted = false;
        auto* timer = new QTimer(form_.get());
        QObject::connect(timer, &QTimer::timeout, [timer, &act, &acted] {
            auto* dialog = dynamic_cast<PatternDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            timer->stop();
            Focus(dialog);
            act(dialog);
            acted = true;
            if (QApplication::activeModalWidget() == dialog) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        timer->start(10);
        Focus(form_.get());
        Type({{"Control_L", "m"}});
        EXPECT_TRUE(WaitFor([&acted] { return acted; }, 60000)) << "no dialog opened";
        timer->stop();
        delete timer;
    }

    // Keys typed into the open dialog, the last of which closes it.
    static void TypeAndClose(const std::vector<std::vector<std::string>>& chords) {
        Type(chords);
        EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    }

    // The drawing area's pixels as the window shows them.
    QImage Shown() const { return Rgb(form_->grab(form_->PaintBox1->geometry()).toImage()); }

    // carpet-render's drawing area for this pattern.
    QImage Rendered(const Pattern& pattern) {
        const QString path = QDir(folder_.path()).filePath(QStringLiteral("rendered.png"));
        EXPECT_EQ(
            QProcess::execute(CARPET_RENDER_PATH,
                              {"--pattern", QString::fromStdString(pattern.ToBits()), "-o", path}),
            0);
        return Rgb(QImage(path));
    }

    static int CellWithFocus(const PatternDialog& dialog) {
        for (int i = 0; i < Pattern::kCells; ++i) {
            if (dialog.Cells[static_cast<std::size_t>(i)]->hasFocus()) {
                return i;
            }
        }
        return -1;
    }

    static void ExpectShowsEditor(const PatternDialog& dialog, const std::string& when) {
        const PatternEditor& editor = dialog.Editor();
        for (int i = 0; i < Pattern::kCells; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const PatternEditor::Cell cell = PatternEditor::NeighbourCell(i);
            EXPECT_EQ(dialog.Cells[at]->isChecked(), editor.Pattern()(cell.row, cell.column))
                << when << ", cell " << i;
            EXPECT_EQ(dialog.Cells[at]->accessibleName().toStdString(), editor.CellName(cell))
                << when << ", cell " << i;
            EXPECT_EQ(dialog.Neighbours[at]->accessibleName().toStdString(),
                      editor.NeighbourName(i))
                << when << ", neighbour " << i;
            // No label speaks over a button's own name.
            for (QWidget* button : {static_cast<QWidget*>(dialog.Cells[at]),
                                    static_cast<QWidget*>(dialog.Neighbours[at])}) {
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->text(QAccessible::Name), button->accessibleName()) << when;
                EXPECT_TRUE(face->relations(QAccessible::Label).isEmpty())
                    << when << ", button " << i << " is labelled by another";
            }
        }
        EXPECT_EQ(Rgb(dialog.Preview->pixmap().toImage()),
                  Rgb(picture_files::ToImage(editor.Preview(PatternDialog::kPreviewSize))))
            << when << ": the preview is the carpet being edited";
        EXPECT_EQ(dialog.Preview->accessibleDescription().toStdString(), editor.Description())
            << when;
    }

    std::unique_ptr<TForm1> form_;
    QTemporaryDir folder_;
};

// Arrows move the focus and stop at the edges, Space toggles the cell focused, each cell
// is named as the core names it and announced when it changes, and Enter shows the carpet
// as a new entry in history that Ctrl+Z leaves again; no tick count names it.
TEST_F(QtPatternDialogTest, KeysEditTheCellsAndEnterShowsTheCarpetCarpetRenderDraws) {
    Type({{"space"}});  // a press of Button1
    ASSERT_TRUE(form_->Presses().HasCarpet());
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    Pattern expected = pressed.pattern;
    expected(2, 2) = !expected(2, 2);
    expected(2, 3) = !expected(2, 3);

    WhileOpen([&](PatternDialog* dialog) {
        EXPECT_EQ(dialog->Editor().Pattern(), pressed.pattern) << "it starts from the screen";
        EXPECT_EQ(CellWithFocus(*dialog), 0);
        ExpectShowsEditor(*dialog, "opened");
        struct Step {
            std::vector<std::string> keys;
            int focus;  // the cell holding the focus after it
        };
        const Step steps[] = {
            {{"Left"}, 0}, {{"Up"}, 0},    {{"Right"}, 1}, {{"Down"}, 4},
            {{"End"}, 5},  {{"Right"}, 5}, {{"Home"}, 3},  {{"Down"}, 6},
            {{"Down"}, 6}, {{"Up"}, 3},    {{"Right"}, 4},
        };
        for (const Step& step : steps) {
            Type({step.keys});
            EXPECT_EQ(CellWithFocus(*dialog), step.focus) << step.keys[0];
        }
        EXPECT_EQ(dialog->Editor().Pattern(), pressed.pattern) << "moving toggles nothing";
        Type({{"space"}, {"Right"}, {"space"}});
        EXPECT_EQ(dialog->Editor().Pattern(), expected);
        ExpectShowsEditor(*dialog, "after two toggles");
        EXPECT_EQ(dialog->Announcer->accessibleName().toStdString(),
                  dialog->Editor().CellName({2, 3}))
            << "the cell switched last is told";
        TypeAndClose({{"Return"}});
    });
    const carpet::NamedCarpet* shown = form_->Presses().Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pattern, expected);
    EXPECT_EQ(shown->tick_count, std::nullopt);
    EXPECT_EQ(carpet::LinkFragment(*shown), "pattern=" + expected.ToBits());
    EXPECT_EQ(Shown(), Rendered(expected)) << "pixels differ from carpet-render's";
    EXPECT_EQ(form_->PaintBox1->accessibleDescription().toStdString(),
              carpet::recipe::Description(expected));

    Focus(form_.get());
    Type({{"Control_L", "z"}});
    ASSERT_NE(form_->Presses().Shown(), nullptr);
    EXPECT_EQ(*form_->Presses().Shown(), pressed) << "Ctrl+Z brings back the press";
    EXPECT_EQ(Shown(), Rendered(pressed.pattern));
}

// Escape, after a toggle, changes nothing: the carpet, the history, the pixels.
TEST_F(QtPatternDialogTest, EscapeChangesNothing) {
    Type({{"space"}});
    const carpet::NamedCarpet pressed = *form_->Presses().Shown();
    const QImage before = Shown();
    WhileOpen([&](PatternDialog* dialog) {
        Type({{"space"}, {"Down"}, {"space"}});
        EXPECT_NE(dialog->Editor().Pattern(), pressed.pattern);
        TypeAndClose({{"Escape"}});
    });
    EXPECT_EQ(*form_->Presses().Shown(), pressed);
    EXPECT_FALSE(form_->Presses().CanGoBack());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(form_->focusWidget(), form_->Button1);
}

// Before the first press the grid starts all off; the neighbours are reached by Tab or by
// their label's key, and one chosen with Space is the pattern being edited.
TEST_F(QtPatternDialogTest, ANeighbourChosenIsThePatternBeingEdited) {
    Pattern expected;
    WhileOpen([&](PatternDialog* dialog) {
        EXPECT_EQ(dialog->Editor().Pattern(), Pattern());
        Type({{"Tab"}});
        EXPECT_TRUE(dialog->Neighbours[0]->hasFocus()) << "the grid is one stop of Tab";
        Type({{"Tab"}, {"Tab"}, {"Tab"}, {"Tab"}, {"space"}});  // the centre's
        EXPECT_EQ(dialog->Editor().Pattern().ToBits(), "000010000");
        ExpectShowsEditor(*dialog, "the centre's neighbour");
        EXPECT_EQ(dialog->Announcer->accessibleName().toStdString(),
                  dialog->Editor().Description());
        Type({{"Alt_L", "n"}, {"space"}});  // the top left one's
        EXPECT_EQ(dialog->Editor().Pattern().ToBits(), "100010000");
        Type({{"Alt_L", "p"}});
        EXPECT_EQ(CellWithFocus(*dialog), 0) << "the label's key reaches the grid";
        expected = dialog->Editor().Pattern();
        TypeAndClose({{"Return"}});
    });
    ASSERT_NE(form_->Presses().Shown(), nullptr);
    EXPECT_EQ(form_->Presses().Shown()->pattern, expected);
    EXPECT_EQ(Shown(), Rendered(expected));
}

// In the language set: the box's title, its labels and every cell's and neighbour's name.
TEST_F(QtPatternDialogTest, TheDialogSpeaksTheLanguageSet) {
    const struct {
        const char* language;
        const char* title;
        const char* centre;  // the centre cell's name, on
    } cases[] = {
        {"en", "Edit pattern", "row 2, column 2, on"},
        {"de", "Muster bearbeiten", "Zeile 2, Spalte 2, an"},
    };
    // English again however the test ends.
    const struct EnglishAfter {
        ~EnglishAfter() { carpet::texts::SetLanguage("en"); }
    } english_after;
    for (const auto& c : cases) {
        ASSERT_TRUE(carpet::texts::SetLanguage(c.language));
        PatternDialog dialog(*Pattern::FromBits("010111010"), form_.get());
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dialog.Cells[4]->accessibleName().toStdString(), c.centre);
        EXPECT_EQ(dialog.Buttons->button(QDialogButtonBox::Cancel)->text().toStdString(),
                  carpet::texts::Get(carpet::texts::Text::kCancelButton));
        ExpectShowsEditor(dialog, c.language);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return driven_app::RunDialogTests(argc, argv);
}
