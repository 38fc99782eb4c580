#include "form1.hpp"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardPaths>

#include "carpet/carpet.hpp"
#include "carpet/icon.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/recipe.hpp"
#include "form1_layout.hpp"

namespace {

void Place(QWidget& widget, const form1::Bounds& bounds) {
    widget.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

QImage ToImage(const carpet::RasterCanvas& area) {
    QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
    for (int y = 0; y < area.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.Width(); ++x) {
            row[x] = 0xFF000000u | area.At(x, y);
        }
    }
    return image;
}

// The icon theme's, where the program is installed; else the same artwork drawn here.
QIcon ProgramIcon() {
    QIcon drawn;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        drawn.addPixmap(QPixmap::fromImage(ToImage(carpet::DrawIcon(size))));
    }
    return QIcon::fromTheme(QStringLiteral(CARPET_APP_ID), drawn);
}

carpet::Pixel ToPixel(const QColor& colour) {
    return carpet::Rgb(static_cast<unsigned>(colour.red()), static_cast<unsigned>(colour.green()),
                       static_cast<unsigned>(colour.blue()));
}

}  // namespace

TForm1::TForm1()
    : Button1(new QPushButton(this)),
      PaintBox1(new TPaintBox(this)),
      CopyAction(new QAction(QString::fromUtf8(form1::kCopyCaption), this)),
      SaveAction(new QAction(QString::fromUtf8(form1::kSaveCaption), this)) {
    setWindowTitle(QString::fromLatin1(form1::kFormCaption));
    setWindowIcon(ProgramIcon());
    resize(form1::kForm.width, form1::kForm.height);
    move(form1::kForm.left, form1::kForm.top);
    // The background is the button face, as on Windows.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    Place(*PaintBox1, form1::kPaintBox);
    // The last carpet at every paint, so that it is never lost.
    PaintBox1->OnPaint = [this](carpet::Canvas& Canvas) { presses_.Paint(Canvas); };

    Place(*Button1, form1::kButton);
    Button1->setText(QString::fromLatin1(form1::kButtonCaption));
    Button1->setAutoDefault(true);  // Enter presses it while it has the focus
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Nothing to copy or save before the first press.
    CopyAction->setShortcut(QKeySequence::Copy);
    SaveAction->setShortcut(QKeySequence::Save);
    for (QAction* action : {CopyAction, SaveAction}) {
        action->setEnabled(false);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(CopyAction, &QAction::triggered, this, [this] { CopyPicture(); });
    connect(SaveAction, &QAction::triggered, this, [this] { SavePicture(); });
    // The menu key reaches contextMenuEvent; Shift+F10 opens the menu as it does.
    auto* menu_key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menu_key, &QShortcut::activated, this,
            [this] { ShowPictureMenu(PaintBox1->mapToGlobal(QPoint(0, 0))); });
}

void TForm1::Button1Click() {
    presses_.Press(carpet::TickCount());
    CopyAction->setEnabled(true);
    SaveAction->setEnabled(true);
    PaintBox1->repaint();
}

QImage TForm1::Pixels() const {
    return ToImage(presses_.Picture(ToPixel(palette().color(QPalette::Window))));
}

QImage TForm1::Picture() const {
    return WithRecipe(Pixels());
}

QImage TForm1::WithRecipe(QImage image) const {
    for (const auto& [key, value] : presses_.Recipe(form1::kProgramName)) {
        image.setText(QString::fromStdString(key), QString::fromStdString(value));
    }
    return image;
}

QByteArray TForm1::PictureAsPng() const {
    return PngOf(Pixels());
}

QByteArray TForm1::PngOf(const QImage& image) const {
    // Qt would write the longer values as compressed zTXt chunks; the core's chunk writer
    // adds them as plain tEXt, as the other programs do.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    std::string with_recipe, error;
    carpet::png_chunks::InsertText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        presses_.Recipe(form1::kProgramName), &with_recipe, &error);
    return QByteArray(with_recipe.data(), static_cast<qsizetype>(with_recipe.size()));
}

QString TForm1::WritePicture(const QString& path) const {
    // A temporary file beside the target, renamed into place when all is written.
    QSaveFile file(path);
    // Unbuffered: a failed write (a full disk) is seen at the write itself; Qt does not
    // report one that happens when its buffer is flushed at commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    const QByteArray bytes = PictureAsPng();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return QString();
}

void TForm1::CopyPicture() {
    if (!presses_.HasCarpet()) {
        return;
    }
    const QImage pixels = Pixels();  // drawn once for both formats
    auto* mime = new QMimeData;
    mime->setImageData(WithRecipe(pixels));
    mime->setData(QStringLiteral("image/png"), PngOf(pixels));
    QApplication::clipboard()->setMimeData(mime);
}

void TForm1::SavePicture() {
    if (!presses_.HasCarpet()) {
        return;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString proposed =
        QDir(pictures.isEmpty() ? QDir::homePath() : pictures)
            .filePath(
                QStringLiteral("carpet-%1.png").arg(QString::fromStdString(Pattern().ToBits())));
    const QString path =
        QFileDialog::getSaveFileName(this, QString::fromUtf8(form1::kSaveDialogTitle), proposed,
                                     QString::fromUtf8(form1::kPngFilter));
    if (!path.isEmpty()) {
        if (const QString error = WritePicture(path); !error.isEmpty()) {
            QMessageBox::warning(this, QString::fromUtf8(form1::kSaveDialogTitle),
                                 tr("The picture could not be saved to %1:\n%2")
                                     .arg(QDir::toNativeSeparators(path), error));
        }
    }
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
    ShowPictureMenu(at);
    event->accept();
}

void TForm1::ShowPictureMenu(const QPoint& global_position) {
    QMenu menu(this);
    menu.addAction(CopyAction);
    menu.addAction(SaveAction);
    menu.exec(global_position);
    Button1->setFocus();  // Space and Enter still press the button
}
