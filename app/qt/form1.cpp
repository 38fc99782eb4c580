#include "form1.hpp"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPrintDialog>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "announcer.hpp"
#include "carpet/carpet.hpp"
#include "carpet/icon.hpp"
#include "carpet/menu_model.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "export_dialog.hpp"
#include "form1_layout.hpp"
#include "picture_files.hpp"
#include "picture_opener.hpp"
#include "shown_text.hpp"
#include "x11_clipboard.hpp"
#include "x11_requests.hpp"

namespace {

using carpet::menu::Command;
using carpet::picture::FileType;
using carpet::texts::Text;

void Place(QWidget& widget, const form1::Bounds& bounds) {
    widget.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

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
    return QIcon::fromTheme(QStringLiteral(CARPET_APP_ID), drawn);
}

carpet::Pixel ToPixel(const QColor& colour) {
    return carpet::Rgb(static_cast<unsigned>(colour.red()), static_cast<unsigned>(colour.green()),
                       static_cast<unsigned>(colour.blue()));
}

QString FilterOf(FileType type) {
    return Tr(type == FileType::kSvg ? Text::kSvgFilter : Text::kPngFilter);
}

QString SuffixOf(FileType type) {
    return type == FileType::kSvg ? QStringLiteral("svg") : QStringLiteral("png");
}

// A name's own suffix decides; without one of ours, the filter chosen in the dialog.
FileType TypeOf(const QString& path, const QString& chosen_filter) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == SuffixOf(FileType::kSvg)) {
        return FileType::kSvg;
    }
    if (suffix == SuffixOf(FileType::kPng)) {
        return FileType::kPng;
    }
    return chosen_filter == FilterOf(FileType::kSvg) ? FileType::kSvg : FileType::kPng;
}

// An exported picture's type: its name's own suffix where it is one of ours, else the
// type chosen.
picture_export::Type ExportTypeOf(const QString& path, picture_export::Type chosen) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const picture_export::Type type :
         {picture_export::Type::kPng, picture_export::Type::kSvg, picture_export::Type::kPdf}) {
        if (suffix == picture_export::SuffixOf(type)) {
            return type;
        }
    }
    return chosen;
}

// One local file, and nothing else, may be dropped.
QString DroppedFile(const QMimeData* data) {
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
      Announcer(new TAnnouncer(this)),
      progress_timer_(new QTimer(this)),
      opener_(new PictureOpener(
          this, [this](const QString& path, bool opened, const carpet::NamedCarpet& carpet,
                       const QString& err) { Opened(path, opened, carpet, err); })) {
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

    for (QAction* action : {CopyAction, SaveAction, OpenAction, PasteAction, PreviousAction,
                            NextAction, AboutAction, ExportAction, PrintAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Until the clipboard has been looked at, there is nothing known to paste.
    PasteAction->setEnabled(false);
    connect(CopyAction, &QAction::triggered, this, [this] { CopyPicture(); });
    connect(SaveAction, &QAction::triggered, this, [this] { SavePicture(); });
    connect(OpenAction, &QAction::triggered, this, [this] { ChoosePicture(); });
    connect(PasteAction, &QAction::triggered, this, [this] { PasteCarpet(); });
    connect(PreviousAction, &QAction::triggered, this, [this] { GoBack(); });
    connect(NextAction, &QAction::triggered, this, [this] { GoForward(); });
    connect(AboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
    connect(ExportAction, &QAction::triggered, this, [this] { ExportPicture(); });
    connect(PrintAction, &QAction::triggered, this, [this] { PrintPicture(); });
    connect(progress_timer_, &QTimer::timeout, this, [this] { ShowExportProgress(); });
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
    ExportAction->setEnabled(presses_.HasCarpet() && !export_);
    PrintAction->setEnabled(presses_.HasCarpet() && !export_);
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
    if (!started_) {
        started_ = true;
        // Runs once this frame has gone to the screen.
        QTimer::singleShot(0, this, [this] { FinishStartUp(); });
    }
}

void TForm1::FinishStartUp() {
    setWindowIcon(ProgramIcon());
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { ClipboardChanged(); });
    ClipboardChanged();
}

QImage TForm1::Picture() const {
    QImage image =
        picture_files::ToImage(presses_.Picture(ToPixel(palette().color(QPalette::Window))));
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

bool TForm1::WritePicture(const QString& path, FileType type, QString* err) const {
    QByteArray bytes;
    if (type == FileType::kSvg) {
        bytes = PictureAsSvg();
    } else if (!PictureAsPng(&bytes, err)) {
        return false;
    }
    return picture_files::WriteWhole(path, bytes, err);
}

QString TForm1::DialogFolder() const {
    if (!last_folder_.isEmpty() && QFileInfo(last_folder_).isDir()) {
        return last_folder_;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

void TForm1::CopyPicture() {
    if (!presses_.HasCarpet()) {
        return;
    }
    QByteArray png;
    QString error;
    auto* mime = new QMimeData;
    mime->setImageData(Picture());
    if (PictureAsPng(&png, &error)) {
        mime->setData(QStringLiteral("image/png"), png);
    }
    QApplication::clipboard()->setMimeData(mime);
}

bool TForm1::ReplaceAllowed(const QString& path, Text title) {
    if (replace_box_ == nullptr) {
        replace_box_ = new QMessageBox(QMessageBox::Warning, QString(), QString(),
                                       QMessageBox::Yes | QMessageBox::No, this);
        replace_box_->setDefaultButton(QMessageBox::No);
    }
    replace_box_->setWindowTitle(Tr(title));
    replace_box_->setText(
        Tr(Text::kReplaceQuestion, {{"file", QFileInfo(path).fileName().toStdString()}}));
    return replace_box_->exec() == QMessageBox::Yes;
}

void TForm1::SavePicture() {
    if (!presses_.HasCarpet()) {
        return;
    }
    const carpet::Pattern pattern = Pattern();
    const auto proposed = [&pattern](FileType type) {
        return Utf8(carpet::picture::ProposedFileName(pattern, type));
    };
    QFileDialog dialog(this, Tr(Text::kSaveDialogTitle),
                       QDir(DialogFolder()).filePath(proposed(FileType::kPng)),
                       FilterOf(FileType::kPng) + QStringLiteral(";;") + FilterOf(FileType::kSvg));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(SuffixOf(FileType::kPng));
    // Another type chosen: the name follows it, where it has one of ours.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const FileType type = TypeOf(QString(), filter);
        dialog.setDefaultSuffix(SuffixOf(type));
        const QFileInfo name(dialog.selectedFiles().value(0));
        const QString suffix = name.suffix().toLower();
        if (suffix == SuffixOf(FileType::kPng) || suffix == SuffixOf(FileType::kSvg)) {
            dialog.selectFile(name.completeBaseName() + QLatin1Char('.') + SuffixOf(type));
        }
    });
    // The window asks before replacing a file, with one box for its life: the dialog's
    // own question would leave a new icon in Qt's pixmap cache at every save.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString path;
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path = dialog.selectedFiles().constFirst();
        if (!QFileInfo::exists(path) || ReplaceAllowed(path, Text::kSaveDialogTitle)) {
            break;
        }
        path.clear();
    }
    if (!path.isEmpty()) {
        last_folder_ = QFileInfo(path).absolutePath();
        QString error;
        if (!WritePicture(path, TypeOf(path, dialog.selectedNameFilter()), &error)) {
            QMessageBox::warning(
                this, Tr(Text::kSaveFailedTitle),
                Tr(Text::kSaveFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                           {"reason", error.toStdString()}}));
        }
    }
    ForgetSentX11Requests();
    Button1->setFocus();
}

bool TForm1::OpenPicture(const QString& path, QString* err) {
    carpet::NamedCarpet carpet;
    if (!picture_files::ReadCarpetFile(path, &carpet, err)) {
        return false;
    }
    presses_.Show(carpet);
    CarpetChanged();
    return true;
}

void TForm1::OpenOrSayWhy(const QString& path) {
    opener_->Open(path);
}

void TForm1::Opened(const QString& path, bool opened, const carpet::NamedCarpet& carpet,
                    const QString& err) {
    if (opened) {
        presses_.Show(carpet);
        CarpetChanged();
    } else {
        QMessageBox::warning(
            this, Tr(Text::kOpenFailedTitle),
            Tr(Text::kOpenFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                       {"reason", err.toStdString()}}));
        ForgetSentX11Requests();
    }
    Button1->setFocus();
}

void TForm1::ChoosePicture() {
    const QString path = QFileDialog::getOpenFileName(
        this, Tr(Text::kOpenDialogTitle), DialogFolder(),
        QStringList{Tr(Text::kPictureFilter), FilterOf(FileType::kPng), FilterOf(FileType::kSvg)}
            .join(QStringLiteral(";;")));
    if (!path.isEmpty()) {
        last_folder_ = QFileInfo(path).absolutePath();
        OpenOrSayWhy(path);
    }
    ForgetSentX11Requests();
    Button1->setFocus();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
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
    QTimer::singleShot(0, this, [this, path] { OpenOrSayWhy(path); });
}

bool TForm1::ClipboardCarpet(carpet::NamedCarpet* carpet) const {
    QString unused;
    QClipboard* const clipboard = QApplication::clipboard();
    const QMimeData* held = clipboard->mimeData();
    // Another program's content is measured before it is fetched; our own is at hand.
    const picture_files::SizeOf size_of =
        clipboard->ownsClipboard() ? picture_files::SizeOf() : X11ClipboardSize;
    return held != nullptr && picture_files::CarpetIn(*held, carpet, &unused, size_of);
}

void TForm1::PasteCarpet() {
    carpet::NamedCarpet carpet;
    if (ClipboardCarpet(&carpet)) {
        presses_.Show(carpet);
        CarpetChanged();
    }
}

void TForm1::ClipboardChanged() {
    // Only the formats: what another program holds may be large, and is fetched when
    // the menu opens or Ctrl+V asks for it.
    const QMimeData* held = QApplication::clipboard()->mimeData();
    PasteAction->setEnabled(held != nullptr && picture_files::MayNameCarpet(*held));
}

void TForm1::ShowAbout() {
    const QString home = QStringLiteral(CARPET_HOMEPAGE_URL);
    QMessageBox::about(
        this, Tr(Text::kAboutTitle),
        QStringLiteral("<p><b>%1</b><br>%2</p><p>%3</p><p>%4<br>%5</p>"
                       "<p><a href=\"%6\">%6</a></p>")
            .arg(Tr(Text::kProgramTitle).toHtmlEscaped(),
                 Tr(Text::kVersionLine, {{"version", CARPET_VERSION}}).toHtmlEscaped(),
                 Tr(Text::kProgramSummary).toHtmlEscaped(),
                 Utf8(carpet::texts::CopyrightLine()).toHtmlEscaped(),
                 Tr(Text::kLicenceLine).toHtmlEscaped(), home.toHtmlEscaped()));
    ForgetSentX11Requests();
    Button1->setFocus();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    // A right click counts in the drawing area only; the menu key anywhere.
    if (event->reason() == QContextMenuEvent::Mouse &&
        !PaintBox1->geometry().contains(event->pos())) {
        event->ignore();
        return;
    }
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : PaintBox1->mapToGlobal(QPoint(0, 0));
    ShowPictureMenu(at, event->reason() != QContextMenuEvent::Mouse);
    event->accept();
}

void TForm1::ShowPictureMenu(const QPoint& global_position, bool from_keyboard) {
    carpet::NamedCarpet unused;
    PasteAction->setEnabled(ClipboardCarpet(&unused));
    const std::pair<Command, QAction*> actions[] = {{Command::kCopyPicture, CopyAction},
                                                    {Command::kSavePicture, SaveAction},
                                                    {Command::kExportPicture, ExportAction},
                                                    {Command::kPrint, PrintAction},
                                                    {Command::kOpenPicture, OpenAction},
                                                    {Command::kPasteCarpet, PasteAction},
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
    menu.exec(global_position);
    ForgetSentX11Requests();
    Button1->setFocus();  // Space and Enter still press the button
}

TForm1::~TForm1() {
    StopExport();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing asks nothing: an export running stops and leaves no file.
    StopExport();
    QWidget::closeEvent(event);
}

void TForm1::ExportPicture() {
    if (!presses_.HasCarpet() || export_) {
        return;
    }
    ExportDialog choice(this);
    const bool chosen = choice.exec() == QDialog::Accepted;
    ForgetSentX11Requests();
    if (!chosen || !presses_.HasCarpet()) {
        Button1->setFocus();
        return;
    }
    picture_export::Request request;
    request.carpet = *presses_.Shown();
    request.carpet.size = choice.ChosenSize();
    request.carpet.depth = choice.ChosenDepth().value_or(carpet::AutoDepth(choice.ChosenSize()));
    request.type = choice.ChosenType();
    // A vector file lists every square: one that would list too many is refused.
    const auto refused = [this](const picture_export::Request& asked) {
        const auto most = picture_export::SquareLimit(asked.type);
        if (!most || carpet::SquareCount(asked.carpet.pattern, *asked.carpet.size,
                                         *asked.carpet.depth, *most + 1) <= *most) {
            return false;
        }
        QMessageBox::warning(
            this, Tr(Text::kExportDialogTitle),
            Tr(Text::kTooManySquares, {{"limit", carpet::texts::FormatCount(*most)}}));
        ForgetSentX11Requests();
        Button1->setFocus();
        return true;
    };
    if (refused(request)) {
        return;  // before the save dialog
    }
    const Text filter = request.type == picture_export::Type::kSvg   ? Text::kSvgFilter
                        : request.type == picture_export::Type::kPdf ? Text::kPdfFilter
                                                                     : Text::kPngFilter;
    QFileDialog dialog(this, Tr(Text::kExportDialogTitle),
                       QDir(DialogFolder()).filePath(picture_export::ProposedFileName(request)),
                       Tr(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(picture_export::SuffixOf(request.type));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const picture_export::Type chosen_type = request.type;
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().constFirst();
        // The suffix typed decides, as in Save picture as.
        request.type = ExportTypeOf(path, chosen_type);
        if (request.type != chosen_type && refused(request)) {
            return;
        }
        if (!QFileInfo::exists(path) || ReplaceAllowed(path, Text::kExportDialogTitle)) {
            request.path = path;
            break;
        }
    }
    ForgetSentX11Requests();
    Button1->setFocus();
    if (!request.path.isEmpty()) {
        last_folder_ = QFileInfo(request.path).absolutePath();
        StartExport(request);
    }
}

void TForm1::StartExport(const picture_export::Request& request) {
    export_ = std::make_unique<RunningExport>();
    ExportAction->setEnabled(false);
    PrintAction->setEnabled(false);
    picture_export::Progress* const progress = &export_->progress;
    export_->thread = std::thread([this, request, progress] {
        QString err;
        const bool written = picture_export::Write(request, progress, &err);
        // Back on the window's thread; dropped if the window has gone meanwhile.
        QMetaObject::invokeMethod(
            this, [this, written, path = request.path, err] { ExportFinished(written, path, err); },
            Qt::QueuedConnection);
    });
    // With Qt's own Cancel button.
    progress_dialog_ = new QProgressDialog(this);
    progress_dialog_->setLabelText(Tr(
        Text::kExportProgressText, {{"file", QFileInfo(request.path).fileName().toStdString()}}));
    progress_dialog_->setRange(0, 1000);
    progress_dialog_->setWindowTitle(Tr(Text::kExportDialogTitle));
    progress_dialog_->setAutoClose(false);
    progress_dialog_->setAutoReset(false);
    // Shown here, not by the dialog's own timer or estimate.
    progress_dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    progress_dialog_->hide();
    connect(progress_dialog_, &QProgressDialog::canceled, this,
            [progress] { progress->cancelled = true; });
    // Shown once the export has run about half a second; kept up to date from then on.
    export_clock_.start();
    progress_timer_->start(50);
}

void TForm1::ShowExportProgress() {
    if (!export_ || progress_dialog_ == nullptr) {
        return;
    }
    if (!progress_dialog_->isVisible()) {
        if (!export_clock_.hasExpired(500) || export_->progress.cancelled) {
            return;
        }
        progress_dialog_->show();
    }
    const std::uint64_t total = export_->progress.total;
    const std::uint64_t done = std::min(export_->progress.done.load(), total);
    progress_dialog_->setValue(total == 0 ? 0 : static_cast<int>(done * 1000 / total));
}

void TForm1::StopExport() {
    if (!export_) {
        return;
    }
    export_->progress.cancelled = true;
    export_->thread.join();
    export_.reset();
    progress_timer_->stop();
    delete progress_dialog_;
    progress_dialog_ = nullptr;
}

void TForm1::ExportFinished(bool written, const QString& path, const QString& err) {
    if (!export_) {
        return;  // stopped already
    }
    const bool cancelled = export_->progress.cancelled;
    StopExport();
    CarpetChanged();
    if (!written && !cancelled) {
        QMessageBox::warning(
            this, Tr(Text::kExportFailedTitle),
            Tr(Text::kSaveFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                       {"reason", err.toStdString()}}));
        ForgetSentX11Requests();
        Button1->setFocus();
    }
}

QPrinter& TForm1::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void TForm1::PrintPicture() {
    if (!presses_.HasCarpet() || export_) {
        return;
    }
    QPrintDialog dialog(&Printer(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    ForgetSentX11Requests();
    if (chosen && !PrintOn(Printer())) {
        QMessageBox::warning(
            this, Tr(Text::kPrintFailedTitle),
            Tr(Text::kPrintFailedText,
               {{"reason", std::string(carpet::texts::Get(Text::kPrinterRefused))}}));
        ForgetSentX11Requests();
    }
    Button1->setFocus();
}

namespace {

// A square on the page as two fills, black and then white inside its outline: on a
// printer the outline stays one of its own pixels wide, exactly where the window's is.
class PageCanvas final : public carpet::Canvas {
  public:
    PageCanvas(QPainter& painter, QPoint origin) : painter_(painter), origin_(origin) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        const QRect covered = QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)),
                                    QPoint(std::max(X1, X2) - 1, std::max(Y1, Y2) - 1))
                                  .translated(origin_);
        if (covered.isEmpty()) {
            return;
        }
        painter_.fillRect(covered, Qt::black);
        if (covered.width() > 2 && covered.height() > 2) {
            painter_.fillRect(covered.adjusted(1, 1, -1, -1), Qt::white);
        }
    }

  private:
    QPainter& painter_;
    QPoint origin_;
};

}  // namespace

bool TForm1::PrintOn(QPrinter& printer) {
    QPainter painter;
    if (!presses_.HasCarpet() || !painter.begin(&printer)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // The painter's origin is the printable area's corner, in the printer's pixels.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const int side = std::clamp(std::min(printable.width(), printable.height()),
                                carpet::kMinPictureSize, carpet::kMaxPictureSize);
    PageCanvas page(painter,
                    QPoint((printable.width() - side) / 2, (printable.height() - side) / 2));
    carpet::DrawSizedPicture(page, Pattern(), side, carpet::AutoDepth(side));
    return painter.end();
}
