// The Linux window's print dialog on a real X server (xvfb-run), driven by keys typed
// through XTEST: its Colours page reached from the keyboard, the colours chosen through
// its buttons and the colour chooser, swapped, refused when the same, printed onto a PDF
// file whose page poppler rasterises to compare with carpet-render, and remembered.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "carpet/colours.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/texts.hpp"
#include "driven_app.hpp"
#include "export_dialog.hpp"
#include "form1.hpp"
#include "window_print.hpp"
#include "x11_keys.hpp"

namespace {

using carpet::texts::Text;

using driven_app::WaitFor;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What a screen reader hears for a widget.
std::string NameHeard(QWidget* widget) {
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(widget);
    return heard != nullptr ? heard->text(QAccessible::Name).toStdString() : std::string();
}

// The window's input focus on the server, as a window manager would give it.
bool Focus(QWidget* window) {
    window->activateWindow();
    return WaitFor([window] {
        return QApplication::activePopupWidget() == nullptr &&
               QGuiApplication::focusWindow() == window->windowHandle();
    });
}

// Keys typed on the server, each group one chord: {{"Control_L", "p"}, {"Return"}}.
void Type(const std::vector<std::vector<std::string>>& chords) {
    for (const auto& chord : chords) {
        std::string err;
        ASSERT_TRUE(x11_keys::Chord(chord, &err)) << err;
        QTest::qWait(20);
    }
}

// Text typed key by key: digits, lower-case letters and '#'.
void TypeText(const std::string& text) {
    for (const char c : text) {
        Type({c == '#' ? std::vector<std::string>{"Shift_L", "numbersign"}
                       : std::vector<std::string>{std::string(1, c)}});
    }
}

// The keys of a button's access key, Alt and its letter.
std::vector<std::string> AccessKey(const QAbstractButton* button) {
    const QKeyCombination key = QKeySequence::mnemonic(button->text())[0];
    EXPECT_TRUE(key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        << button->text().toStdString() << " has no letter key";
    return {"Alt_L", std::string(1, static_cast<char>('a' + (key.key() - Qt::Key_A)))};
}

// Runs act on the modal window of type T once it shows, from a timer within the window's
// own loop, after giving it the input focus. Tells when act has run.
template <class T>
std::shared_ptr<bool> WhenShown(std::function<void(T*)> act) {
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), done] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        EXPECT_TRUE(Focus(window));
        act(window);
        *done = true;
    });
    timer->start(10);
    return done;
}

// The colour chooser that the next step opens, driven as a user does: Alt+H to its HTML
// field, the colour typed over it, Enter; or Escape, when typed is empty. The colour it
// offered is told.
std::shared_ptr<bool> WhenChooserShownType(const std::string& typed, QString* offered) {
    return WhenShown<QColorDialog>([typed, offered](QColorDialog* chooser) {
        Type({{"Alt_L", "h"}});
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        *offered = field != nullptr ? field->text() : QStringLiteral("no HTML field");
        if (typed.empty()) {
            Type({{"Escape"}});
        } else {
            Type({{"Control_L", "a"}});
            TypeText(typed);
            Type({{"Return"}});
        }
        EXPECT_TRUE(WaitFor([chooser] { return !chooser->isVisible(); }));
    });
}

// The tabs of the print dialog's options, the colours page among them.
QTabWidget* TabsOf(const PrintDialog* dialog) {
    for (QWidget* up = dialog->ColoursPage->parentWidget(); up != nullptr;
         up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
            return tabs;
        }
    }
    return nullptr;
}

// The Colours page reached from the keyboard: the dialog's options shown by their
// button's access key, Tab to the tabs, the arrow to the page, and Tab into it.
void OpenColoursPage(PrintDialog* dialog) {
    QTabWidget* tabs = TabsOf(dialog);
    ASSERT_NE(tabs, nullptr) << "the colours page is no tab";
    if (!tabs->isVisible()) {
        QPushButton* options = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().contains(QStringLiteral("Options"))) {
                options = button;
            }
        }
        ASSERT_NE(options, nullptr) << "no Options button";
        Type({AccessKey(options)});
        ASSERT_TRUE(WaitFor([tabs] { return tabs->isVisible(); })) << "the options stay hidden";
    }
    for (int tries = 0; tries < 60 && QApplication::focusWidget() != tabs->tabBar(); ++tries) {
        Type({{"Tab"}});
    }
    ASSERT_EQ(QApplication::focusWidget(), tabs->tabBar()) << "Tab never reaches the tabs";
    for (int tries = 0; tries < tabs->count() && tabs->currentWidget() != dialog->ColoursPage;
         ++tries) {
        Type({{"Right"}});
    }
    ASSERT_EQ(tabs->currentWidget(), dialog->ColoursPage);
    Type({{"Tab"}});
    ASSERT_EQ(QApplication::focusWidget(), dialog->ColourRow->Outline);
}

// How a button is pressed: by its access key, or by Tab to it and Space. Qt's own
// "Output &file:" takes the fill button's access key too, where Alt+F goes to each in
// turn.
enum class Press { kAccessKey, kTabAndSpace };

void PressButton(PrintDialog* dialog, QAbstractButton* button, Press press) {
    if (press == Press::kAccessKey) {
        Type({AccessKey(button)});
        return;
    }
    for (int tries = 0; tries < 60 && QApplication::focusWidget() != button; ++tries) {
        Type({{"Tab"}});
    }
    ASSERT_EQ(QApplication::focusWidget(), button) << "Tab never reaches it";
    ASSERT_TRUE(dialog->isAncestorOf(button));
    Type({{"space"}});
}

// A colour chosen through a colour button and the chooser it opens; the colour the
// chooser offered is told.
QString Choose(PrintDialog* dialog, QPushButton* button, const std::string& typed,
               Press press = Press::kAccessKey) {
    QString offered;
    const auto chosen = WhenChooserShownType(typed, &offered);
    PressButton(dialog, button, press);
    EXPECT_TRUE(WaitFor([&] { return *chosen && QApplication::activeModalWidget() == dialog; }))
        << "no chooser, or it stayed open";
    // Back to the dialog, as a window manager gives the focus back.
    EXPECT_TRUE(Focus(dialog));
    return offered;
}

// Print pressed by its access key.
void PressPrint(PrintDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    Type({AccessKey(buttons->button(QDialogButtonBox::Ok))});
}

// A PDF page rasterised by poppler without antialiasing, at dpi.
QImage Rasterised(const QString& pdf, int dpi) {
    const QString prefix = pdf + QStringLiteral(".page");
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-png",
                                 "-singlefile", pdf, prefix}),
              0);
    QImageReader reader(prefix + QStringLiteral(".png"));
    reader.setAllocationLimit(0);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The pixels that differ between two pictures of one size; all of them for two sizes.
long Differences(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) {
        return static_cast<long>(
            std::max(one.width() * one.height(), other.width() * other.height()));
    }
    long differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

class QtPrintDialogTest : public testing::Test {
  protected:
    static constexpr int kDpi = 150;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "no X server (run under xvfb-run)";
        }
        // Settings of its own, which a restart reads again.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        OpenForm();
    }
    void TearDown() override {
        form_.reset();
        qunsetenv("XDG_CONFIG_HOME");
        carpet::texts::SetLanguage("en");
    }

    // A new window, shown, with a carpet pressed by Space, and its printer a PDF file.
    void OpenForm() {
        form_.reset();
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        ASSERT_TRUE(Focus(form_.get()));
        Type({{"space"}});
        ASSERT_TRUE(form_->Presses().HasCarpet());
        QPrinter& printer = form_->Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Printed());
        printer.setResolution(kDpi);
        printer.setPageSize(QPageSize(QPageSize::A6));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(8, 12, 8, 16), QPageLayout::Millimeter);
    }

    QString Printed() const { return QDir(folder_.path()).filePath(QStringLiteral("printed.pdf")); }

    // Ctrl+P in the window, then act on the print dialog once it has the keyboard.
    void WhilePrintDialogOpen(const std::function<void(PrintDialog*)>& act) {
        const auto done = WhenShown<PrintDialog>([&act](PrintDialog* dialog) {
            act(dialog);
            if (QApplication::activeModalWidget() == dialog) {
                ADD_FAILURE() << "the print dialog is still open";
                dialog->reject();
            }
        });
        ASSERT_TRUE(Focus(form_.get()));
        Type({{"Control_L", "p"}});
        EXPECT_TRUE(WaitFor([done] { return *done; }, 60000)) << "no print dialog opened";
    }

    // The colour buttons' names, then their swatches' colours.
    using Seen = std::vector<std::string>;
    static Seen SeenOn(const ColourButtons* row) {
        const auto swatch = [](const QPushButton* button) {
            const QImage image = button->icon().pixmap(button->iconSize()).toImage();
            const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
            return carpet::FormatColour(carpet::Rgb(qRed(middle), qGreen(middle), qBlue(middle)));
        };
        return {NameHeard(row->Outline), NameHeard(row->Fill), swatch(row->Outline),
                swatch(row->Fill)};
    }

    // What the export dialog that Ctrl+E opens offers, the colour buttons' names; it is
    // cancelled.
    std::vector<std::string> ExportOffers() {
        std::vector<std::string> offered;
        const auto done = WhenShown<ExportDialog>([&offered](ExportDialog* dialog) {
            offered = {NameHeard(dialog->Outline), NameHeard(dialog->Fill)};
            Type({{"Escape"}});
        });
        EXPECT_TRUE(Focus(form_.get()));
        Type({{"Control_L", "e"}});
        EXPECT_TRUE(WaitFor([done] { return *done && !QApplication::activeModalWidget(); }));
        return offered;
    }

    QString StoredColours() const {
        return QSettings(config_.filePath(QStringLiteral("carpet/carpet.ini")),
                         QSettings::IniFormat)
            .value(QStringLiteral("ExportColours"))
            .toString();
    }

    std::unique_ptr<TForm1> form_;
    QTemporaryDir folder_;
    QTemporaryDir config_;
};

// The colours page, titled from the catalogue, starts black on white; each button opens
// the chooser at its colour, Swap swaps them, and the same colour twice is refused with
// the reason, printing nothing and the dialog staying to be mended. Print then prints
// the page in the colours chosen, carpet-render's picture in them on white, and keeps
// them: the settings file says them and the next print and export dialogs offer them,
// in the next run too. Cancel keeps nothing.
TEST_F(QtPrintDialogTest, TheColoursChosenOnTheirPageArePrintedAndOfferedNext) {
    const carpet::NamedCarpet shown = *form_->Presses().Shown();
    std::vector<Seen> steps;
    std::vector<QString> offered;
    QString tab_title, refusal;
    bool printed_when_refused = true;
    std::string focus_after_refusal;
    WhilePrintDialogOpen([&](PrintDialog* dialog) {
        QTabWidget* tabs = TabsOf(dialog);
        ASSERT_NE(tabs, nullptr);
        tab_title = tabs->tabText(tabs->indexOf(dialog->ColoursPage));
        OpenColoursPage(dialog);
        ColourButtons* row = dialog->ColourRow;
        steps.push_back(SeenOn(row));
        offered.push_back(Choose(dialog, row->Outline, "#1a2b3c"));
        steps.push_back(SeenOn(row));
        offered.push_back(Choose(dialog, row->Fill, "#1a2b3c", Press::kTabAndSpace));
        steps.push_back(SeenOn(row));

        const auto refused = WhenShown<QMessageBox>([&refusal](QMessageBox* box) {
            refusal = box->text();
            Type({{"Return"}});
        });
        PressPrint(dialog);
        ASSERT_TRUE(WaitFor([&] {
            return *refused && QApplication::activeModalWidget() == dialog;
        })) << "no refusal, or the dialog closed";
        ASSERT_TRUE(Focus(dialog));
        printed_when_refused = QFileInfo::exists(Printed());
        focus_after_refusal = QApplication::focusWidget() == row->Outline ? "outline" : "elsewhere";

        offered.push_back(Choose(dialog, row->Fill, "#f0e0d0", Press::kTabAndSpace));
        steps.push_back(SeenOn(row));
        const Seen before_swap = SeenOn(row);
        Type({AccessKey(row->Swap)});
        EXPECT_TRUE(WaitFor([&] { return SeenOn(row) != before_swap; }));
        steps.push_back(SeenOn(row));
        PressPrint(dialog);
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
    });
    EXPECT_EQ(tab_title, FromUtf8(carpet::texts::Get(Text::kPrintColoursPage)));
    EXPECT_EQ(steps, (std::vector<Seen>{
                         {"Outline colour: #000000", "Fill colour: #ffffff", "#000000", "#ffffff"},
                         {"Outline colour: #1a2b3c", "Fill colour: #ffffff", "#1a2b3c", "#ffffff"},
                         {"Outline colour: #1a2b3c", "Fill colour: #1a2b3c", "#1a2b3c", "#1a2b3c"},
                         {"Outline colour: #1a2b3c", "Fill colour: #f0e0d0", "#1a2b3c", "#f0e0d0"},
                         {"Outline colour: #f0e0d0", "Fill colour: #1a2b3c", "#f0e0d0", "#1a2b3c"},
                     }));
    // Each chooser starts at its button's colour.
    EXPECT_EQ(offered, (std::vector<QString>{"#000000", "#ffffff", "#1a2b3c"}));
    EXPECT_EQ(refusal.toStdString(), carpet::SameColoursRefusal(carpet::Rgb(0x1a, 0x2b, 0x3c)));
    EXPECT_FALSE(printed_when_refused);
    EXPECT_EQ(focus_after_refusal, "outline");

    // The page: carpet-render's picture of the printable area's shorter side in the colours
    // chosen, centred on that area, and white all round it.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(Printed()).size() > 0; }));
    const QImage page = Rasterised(Printed(), kDpi);
    const QRect printable = form_->Printer().pageLayout().paintRectPixels(kDpi);
    const int side = std::min(printable.width(), printable.height());
    const QRect square(printable.left() + (printable.width() - side) / 2,
                       printable.top() + (printable.height() - side) / 2, side, side);
    ASSERT_TRUE(page.rect().contains(square));
    const QString rendered = QDir(folder_.path()).filePath(QStringLiteral("rendered.png"));
    ASSERT_EQ(QProcess::execute(CARPET_RENDER_PATH, {"--seed", QString::number(*shown.tick_count),
                                                     "--size", QString::number(side), "--colours",
                                                     "#f0e0d0,#1a2b3c", "-o", rendered}),
              0);
    const QImage expected = QImage(rendered).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Differences(page.copy(square), expected), 0) << "the square printed";
    long marked = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            marked += !square.contains(x, y) && page.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_EQ(marked, 0) << "marks outside the square";
    EXPECT_EQ(StoredColours(), QStringLiteral("#f0e0d0,#1a2b3c"));

    // The next dialog offers them; Cancel after another choice prints and keeps nothing.
    ASSERT_TRUE(QFile::remove(Printed()));
    Seen next;
    WhilePrintDialogOpen([&](PrintDialog* dialog) {
        next = SeenOn(dialog->ColourRow);
        OpenColoursPage(dialog);
        Choose(dialog, dialog->ColourRow->Outline, "#102030");
        Type({{"Escape"}});
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
    });
    EXPECT_EQ(next,
              (Seen{"Outline colour: #f0e0d0", "Fill colour: #1a2b3c", "#f0e0d0", "#1a2b3c"}));
    QTest::qWait(100);
    EXPECT_FALSE(QFileInfo::exists(Printed())) << "printed on Cancel";
    EXPECT_EQ(StoredColours(), QStringLiteral("#f0e0d0,#1a2b3c")) << "kept on Cancel";
    EXPECT_EQ(ExportOffers(),
              (std::vector<std::string>{"Outline colour: #f0e0d0", "Fill colour: #1a2b3c"}))
        << "the next export";

    OpenForm();
    Seen after_restart;
    WhilePrintDialogOpen([&](PrintDialog* dialog) {
        after_restart = SeenOn(dialog->ColourRow);
        Type({{"Escape"}});
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
    });
    EXPECT_EQ(after_restart,
              (Seen{"Outline colour: #f0e0d0", "Fill colour: #1a2b3c", "#f0e0d0", "#1a2b3c"}))
        << "in the next run";
}

// In German the page's title, the buttons' captions with their access keys and the names
// a screen reader hears come from the German catalogue.
TEST_F(QtPrintDialogTest, ThePageAndItsButtonsSpeakTheLanguageShown) {
    ASSERT_TRUE(carpet::texts::SetLanguage("de"));
    OpenForm();
    QString tab_title;
    std::vector<QString> captions;
    Seen seen;
    QString offered;
    WhilePrintDialogOpen([&](PrintDialog* dialog) {
        QTabWidget* tabs = TabsOf(dialog);
        ASSERT_NE(tabs, nullptr);
        tab_title = tabs->tabText(tabs->indexOf(dialog->ColoursPage));
        ColourButtons* row = dialog->ColourRow;
        captions = {row->Outline->text(), row->Fill->text(), row->Swap->text()};
        seen = SeenOn(row);
        OpenColoursPage(dialog);
        offered = Choose(dialog, row->Outline, "");
        Type({{"Escape"}});
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
    });
    const auto german = [](Text text) { return FromUtf8(carpet::texts::Get("de", text)); };
    EXPECT_EQ(tab_title, german(Text::kPrintColoursPage));
    EXPECT_NE(tab_title, FromUtf8(carpet::texts::Get("en", Text::kPrintColoursPage)));
    EXPECT_EQ(captions, (std::vector<QString>{german(Text::kOutlineColourButton),
                                              german(Text::kFillColourButton),
                                              german(Text::kSwapColoursButton)}));
    EXPECT_EQ(seen, (Seen{"Umrissfarbe: #000000", "Füllfarbe: #ffffff", "#000000", "#ffffff"}));
    EXPECT_EQ(offered, QStringLiteral("#000000")) << "the German access key opens the chooser";
}

}  // namespace

int main(int argc, char** argv) {
    return driven_app::RunDialogTests(argc, argv);
}
