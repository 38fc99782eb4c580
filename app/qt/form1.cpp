#include "form1.hpp"

#include "export_dialog.hpp"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "announcer.hpp"
#include "carpet/carpet.hpp"
#include "carpet/icon.hpp"
#include "carpet/menu_model.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "form1_layout.hpp"
#include "modal_run.hpp"
#include "pattern_dialog.hpp"
#include "picture_files.hpp"
#include "picture_opener.hpp"
#include "shown_text.hpp"
#include "x11_clipboard.hpp"

namespace {

// The longest the window waits for another program to tell what it holds on the
// clipboard; what it has not told by then is not fetched.
constexpr int kClipboardWaitMs = 500;

using carpet::menu::Command;
using carpet::picture::FileType;
using carpet::texts::Text;

void Place(QWidget& widget, const form1::Bounds& bounds) {
    widget.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

// The length is passed along because a string_view need not end in a null character.
QString Utf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QAction* NewAction(Command command, QObject* parent) {
    const carpet::menu::MenuItem& item = carpet::menu::WindowItem(command);
    auto* action = new QAction(Tr(item.caption), parent);
    QList<QKeySequence> keys;
    for (const std::string_view key : {item.shortcut, item.other_shortcut}) {
        if (!key.empty()) {
            keys << QKeySequence::fromString(Utf8(key), QKeySequence::PortableText);
        }
    }
    // The first is the one the menu shows.
    action->setShortcuts(keys);
    return action;
}

// The icon theme's, where the program is installed; else the same artwork drawn here.
QIcon ProgramIcon() {
    QIcon drawn;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        drawn.addPixmap(QPixmap::fromImage(picture_files::ToImage(carpet::DrawIcon(size))));
    }
    // The drawn icon is only the fallback, yet all six sizes are drawn before the theme is asked.
    // The one call comes from FinishStartUp, after the first frame.
    return QIcon::fromTheme(QStringLiteral(CARPET_APP_ID), drawn);
}

carpet::Pixel ToPixel(const QColor& colour) {
    return carpet::Rgb(static_cast<unsigned>(colour.red()), static_cast<unsigned>(colour.green()),
                       static_cast<unsigned>(colour.blue()));
}

// One local file, and nothing else, may be dropped.
QString DroppedFile(const QMimeData* data) {
    // The order of the tests matters: the first URL is read only once the list is known to hold
    // exactly one. Anything else, such as a web address or two files, gives an empty string, which
    // both drag handlers take as a refusal.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().constFirst().isLocalFile()) {
        return QString();
    }
    return data->urls().constFirst().toLocalFile();
}

// To assistive technology the window is a frame, as every program's main window is,
// rather than a filler.
QAccessibleInterface* FormAccessible(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<TForm1*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    // Null tells Qt that this factory does not serve the object, and it goes on to the other
    // factories.
    return nullptr;
}

}  // namespace

TForm1::TForm1()
    : Button1(new QPushButton(this)),
      PaintBox1(new TPaintBox(this)),
      CopyAction(NewAction(Command::kCopyPicture, this)),
      SaveAction(NewAction(Command::kSavePicture, this)),
      OpenAction(NewAction(Command::kOpenPicture, this)),
      PasteAction(NewAction(Command::kPasteCarpet, this)),
      PreviousAction(NewAction(Command::kPreviousCarpet, this)),
      NextAction(NewAction(Command::kNextCarpet, this)),
      AboutAction(NewAction(Command::kAbout, this)),
      ExportAction(NewAction(Command::kExportPicture, this)),
      PrintAction(NewAction(Command::kPrint, this)),
      EditPatternAction(NewAction(Command::kEditPattern, this)),
      WallpaperAction(NewAction(Command::kSetWallpaper, this)),
      Announcer(new TAnnouncer(this)),
      opener_(new PictureOpener(
          this, [this](const QString& path, bool opened, const carpet::NamedCarpet& carpet,
                       const QString& err) { Opened(path, opened, carpet, err); })),
      files_(std::make_unique<WindowFiles>(this, opener_)),
      export_(new WindowExport(
          this, files_.get(), [this] { return presses_.Shown(); }, [this] { CarpetChanged(); },
          [this] { Button1->setFocus(); })),
      print_(std::make_unique<WindowPrint>(this)),
      background_(new DesktopBackground(this)) {
    static const bool installed = [] {
        QAccessible::installFactory(FormAccessible);
        return true;
    }();
    static_cast<void>(installed);
    setWindowTitle(QString::fromLatin1(form1::kFormCaption));
    resize(form1::kForm.width, form1::kForm.height);
    move(form1::kForm.left, form1::kForm.top);
    // The background is the button face, as on Windows.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    Place(*PaintBox1, form1::kPaintBox);
    // The carpet on screen at every paint, so that it is never lost.
    PaintBox1->OnPaint = [this](carpet::Canvas& Canvas) { presses_.Paint(Canvas); };
    PaintBox1->setAccessibleName(Tr(Text::kAreaName));

    Place(*Button1, form1::kButton);
    Button1->setText(QString::fromLatin1(form1::kButtonCaption));
    Button1->setAutoDefault(true);  // Enter presses it while it has the focus
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    for (QAction* action :
         {CopyAction, SaveAction, OpenAction, PasteAction, PreviousAction, NextAction, AboutAction,
          ExportAction, PrintAction, EditPatternAction, WallpaperAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Until the clipboard has been looked at, there is nothing known to paste.
    PasteAction->setEnabled(false);
    connect(CopyAction, &QAction::triggered, this, [this] { CopyPicture(); });
    connect(SaveAction, &QAction::triggered, this, [this] {
        if (presses_.HasCarpet()) {
            files_->Save(Pattern(), [this](const QString& path, FileType type, QString* err) {
                return WritePicture(path, type, err);
            });
        }
        Button1->setFocus();
    });
    connect(OpenAction, &QAction::triggered, this, [this] {
        files_->ChooseAndOpen();
        Button1->setFocus();
    });
    connect(PasteAction, &QAction::triggered, this, [this] { PasteCarpet(); });
    connect(PreviousAction, &QAction::triggered, this, [this] { GoBack(); });
    connect(NextAction, &QAction::triggered, this, [this] { GoForward(); });
    connect(AboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
    connect(EditPatternAction, &QAction::triggered, this, [this] { EditPattern(); });
    connect(ExportAction, &QAction::triggered, this, [this] {
        export_->Ask();
        Button1->setFocus();
    });
    connect(PrintAction, &QAction::triggered, this, [this] {
        // Not beside an export.
        if (presses_.HasCarpet() && !export_->Running()) {
            // Starting from the colours the carpet keeps for what leaves the window.
            print_->Ask(Pattern(), presses_.Shown()->colours);
        }
        Button1->setFocus();
    });
    connect(WallpaperAction, &QAction::triggered, this, [this] {
        if (const carpet::NamedCarpet* shown = presses_.Shown()) {
            // In the colours an export would start from: the carpet's own, else the last
            // chosen.
            carpet::NamedCarpet background = *shown;
            background.colours =
                carpet::UnlessDefault(shown->colours.value_or(ExportDialog::LastChoice().colours));
            background_->Set(background);
        }
        Button1->setFocus();
    });
    setAcceptDrops(true);
    // The menu key reaches contextMenuEvent; Shift+F10 opens the menu as it does.
    auto* menu_key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menu_key, &QShortcut::activated, this,
            [this] { ShowPictureMenu(PaintBox1->mapToGlobal(QPoint(0, 0)), true); });
    // Closes the window, as GNOME and KDE programs do; the desktop's Quit first.
    QList<QKeySequence> close_keys = QKeySequence::keyBindings(QKeySequence::Quit);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        if (!close_keys.contains(key)) {
            close_keys << key;
        }
    }
    auto* close_key = new QShortcut(this);
    close_key->setKeys(close_keys);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);
    CarpetChanged();
}

void TForm1::Button1Click() {
    presses_.Press(carpet::TickCount());
    CarpetChanged();
}

void TForm1::GoBack() {
    // A false result leaves the window alone, so a key pressed with nothing further back does not
    // have the same carpet announced again.
    if (presses_.Back()) {
        CarpetChanged();
    }
}

void TForm1::GoForward() {
    if (presses_.Forward()) {
        CarpetChanged();
    }
}

void TForm1::CarpetChanged() {
    CopyAction->setEnabled(presses_.HasCarpet());
    SaveAction->setEnabled(presses_.HasCarpet());
    // One export at a time, and no printing beside it.
    ExportAction->setEnabled(presses_.HasCarpet() && !export_->Running());
    PrintAction->setEnabled(presses_.HasCarpet() && !export_->Running());
    WallpaperAction->setEnabled(presses_.HasCarpet());
    PreviousAction->setEnabled(presses_.CanGoBack());
    NextAction->setEnabled(presses_.CanGoForward());
    const QString description =
        presses_.HasCarpet()
            ? QString::fromStdString(carpet::recipe::Description(presses_.Pattern()))
            : Tr(Text::kEmptyAreaDescription);
    PaintBox1->setAccessibleDescription(description);
    if (presses_.HasCarpet()) {
        // The button keeps the focus, and a screen reader reads its description with it;
        // a change of it, Orca does not speak from Qt, so each new carpet is announced.
        Button1->setAccessibleDescription(description);
        Announcer->Announce(description);
    }
    PaintBox1->repaint();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The first paint starts the rest of the start-up. The flag is set before the timer, so that
    // later paints do not queue it again.
    if (!started_) {
        started_ = true;
        // Runs once this frame has gone to the screen.
        QTimer::singleShot(0, this, [this] { FinishStartUp(); });
    }
}

// Drawing the icon and looking at the clipboard here keeps both out of the time to the first
// frame. The clipboard is looked at once directly, because dataChanged reports only later changes.
void TForm1::FinishStartUp() {
    setWindowIcon(ProgramIcon());
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { ClipboardChanged(); });
    ClipboardChanged();
}

QImage TForm1::Picture() const {
    QImage image =
        picture_files::ToImage(presses_.Picture(ToPixel(palette().color(QPalette::Window))));
    // The recipe travels as text entries of the image, from the same pairs that PictureAsPng hands
    // to the encoder.
    for (const auto& [key, value] : presses_.Recipe(form1::kProgramName)) {
        image.setText(Utf8(key), Utf8(value));
    }
    return image;
}

bool TForm1::PictureAsPng(QByteArray* png, QString* err) const {
    return picture_files::EncodePng(presses_.Picture(ToPixel(palette().color(QPalette::Window))),
                                    presses_.Recipe(form1::kProgramName), png, err);
}

QByteArray TForm1::PictureAsSvg() const {
    const std::string svg = carpet::svg::Picture(Pattern(), presses_.Recipe(form1::kProgramName));
    return QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
}

// The whole picture is made in memory before the path is touched, so a failed encoding leaves an
// existing file as it was. Both steps that can fail report through err.
bool TForm1::WritePicture(const QString& path, FileType type, QString* err) const {
    QByteArray bytes;
    if (type == FileType::kSvg) {
        bytes = PictureAsSvg();
    } else if (!PictureAsPng(&bytes, err)) {
        return false;
    }
    return picture_files::WriteWhole(path, bytes, err);
}

void TForm1::CopyPicture() {
    if (!presses_.HasCarpet()) {
        return;
    }
    QByteArray png;
    QString error;
    auto* mime = new QMimeData;
    mime->setImageData(Picture());
    // Set explicitly, image/png holds the same bytes a save would write, not an encoding Qt makes
    // from the image on request. If encoding fails, the image alone is offered.
    if (PictureAsPng(&png, &error)) {
        mime->setData(QStringLiteral("image/png"), png);
    }
    // The clipboard takes ownership of mime, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void TForm1::Opened(const QString& path, bool opened, const carpet::NamedCarpet& carpet,
                    const QString& err) {
    if (opened) {
        presses_.Show(carpet);
        CarpetChanged();
    } else {
        RunModal([&] {
            QMessageBox::warning(
                this, Tr(Text::kOpenFailedTitle),
                Tr(Text::kOpenFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                           {"reason", err.toStdString()}}));
        });
    }
    Button1->setFocus();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here brings no drop event later.
    if (!DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The message box, if any, after the drag has ended.
    QTimer::singleShot(0, this, [this, path] { files_->Open(path); });
}

bool TForm1::ClipboardCarpet(carpet::NamedCarpet* carpet, QString* err) const {
    QClipboard* const clipboard = QApplication::clipboard();
    const QMimeData empty;
    const QMimeData* held = clipboard->mimeData();
    // Another program's content is measured before it is fetched, all of it within one
    // short wait; our own is at hand.
    picture_files::SizeOf size_of;
    if (!clipboard->ownsClipboard()) {
        size_of = [deadline = QDeadlineTimer(kClipboardWaitMs)](const QString& format,
                                                                std::uint64_t bound) {
            return X11ClipboardSize(format, bound, deadline);
        };
    }
    return picture_files::CarpetIn(held != nullptr ? *held : empty, carpet, err, size_of);
}

void TForm1::PasteCarpet() {
    // Offered when the menu opened or the shortcut came; the clipboard may have changed.
    carpet::NamedCarpet carpet;
    if (QString reason; ClipboardCarpet(&carpet, &reason)) {
        presses_.Show(carpet);
        CarpetChanged();
    } else {
        RunModal([&] { QMessageBox::warning(this, Tr(Text::kPasteFailedTitle), reason); });
    }
    Button1->setFocus();
}

void TForm1::ClipboardChanged() {
    // Only the formats: what another program holds may be large, and is fetched when
    // the menu opens or Ctrl+V asks for it.
    const QMimeData* held = QApplication::clipboard()->mimeData();
    // A yes from the formats is provisional; ShowPictureMenu settles it by reading the content.
    PasteAction->setEnabled(held != nullptr && picture_files::MayNameCarpet(*held));
}

void TForm1::EditPattern() {
    PatternDialog dialog(Pattern(), this);
    if (RunModal(dialog) == QDialog::Accepted) {
        presses_.Show(dialog.Chosen());
        CarpetChanged();
    }
    Button1->setFocus();
}

void TForm1::ShowAbout() {
    const QString home = QStringLiteral(CARPET_HOMEPAGE_URL);
    RunModal([this, &home] {
        QMessageBox::about(
            this, Tr(Text::kAboutTitle),
            QStringLiteral("<p><b>%1</b><br>%2</p><p>%3</p><p>%4<br>%5</p>"
                           "<p><a href=\"%6\">%6</a></p>")
                .arg(Tr(Text::kProgramTitle).toHtmlEscaped(),
                     Tr(Text::kVersionLine, {{"version", CARPET_VERSION}}).toHtmlEscaped(),
                     Tr(Text::kProgramSummary).toHtmlEscaped(),
                     Utf8(carpet::texts::CopyrightLine()).toHtmlEscaped(),
                     Tr(Text::kLicenceLine).toHtmlEscaped(), home.toHtmlEscaped()));
    });
    Button1->setFocus();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    // A right click counts in the drawing area only; the menu key anywhere.
    if (event->reason() == QContextMenuEvent::Mouse &&
        !PaintBox1->geometry().contains(event->pos())) {
        event->ignore();
        return;
    }
    // The mouse position was tested in the window's coordinates, but a menu opens in the screen's.
    // From the keyboard the menu opens at the drawing area's top left corner, whatever position
    // the event carries.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : PaintBox1->mapToGlobal(QPoint(0, 0));
    ShowPictureMenu(at, event->reason() != QContextMenuEvent::Mouse);
    event->accept();
}

void TForm1::ShowPictureMenu(const QPoint& global_position, bool from_keyboard) {
    carpet::NamedCarpet unused;
    QString no_carpet;
    PasteAction->setEnabled(ClipboardCarpet(&unused, &no_carpet));
    const std::pair<Command, QAction*> actions[] = {{Command::kCopyPicture, CopyAction},
                                                    {Command::kSavePicture, SaveAction},
                                                    {Command::kExportPicture, ExportAction},
                                                    {Command::kPrint, PrintAction},
                                                    {Command::kSetWallpaper, WallpaperAction},
                                                    {Command::kOpenPicture, OpenAction},
                                                    {Command::kPasteCarpet, PasteAction},
                                                    {Command::kEditPattern, EditPatternAction},
                                                    {Command::kPreviousCarpet, PreviousAction},
                                                    {Command::kNextCarpet, NextAction},
                                                    {Command::kAbout, AboutAction}};
    QMenu menu(this);
    // In the table's order, so that both windows' menus read the same.
    for (const carpet::menu::MenuItem& item : carpet::menu::WindowMenu()) {
        if (item.command == Command::kLine) {
            menu.addSeparator();
        }
        for (const auto& [command, action] : actions) {
            if (command == item.command) {
                menu.addAction(action);
            }
        }
    }
    if (from_keyboard) {
        // Its first item selected, so that a screen reader reads it at once, as menus
        // opened from the keyboard do.
        const QList<QAction*> items = menu.actions();
        const auto first = std::find_if(items.begin(), items.end(), [](const QAction* item) {
            return !item->isSeparator() && item->isEnabled();
        });
        if (first != items.end()) {
            QTimer::singleShot(0, &menu, [&menu, item = *first] { menu.setActiveAction(item); });
        }
    }
    RunModal([&menu, &global_position] { menu.exec(global_position); });
    Button1->setFocus();  // Space and Enter still press the button
}

TForm1::~TForm1() {
    export_->Stop();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing asks nothing: an export running stops and leaves no file.
    export_->Stop();
    QWidget::closeEvent(event);
}

bool TForm1::PrintOn(QPrinter& printer) {
    return presses_.HasCarpet() &&
           WindowPrint::PrintOn(printer, Pattern(), presses_.Shown()->ColoursOrDefault());
}
