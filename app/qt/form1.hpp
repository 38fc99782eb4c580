#pragma once

#include <QAction>
#include <QByteArray>
#include <QImage>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>

#include "announcer.hpp"
#include "carpet/pattern.hpp"
#include "carpet/picture.hpp"
#include "carpet/press_state.hpp"
#include "carpet/texts.hpp"
#include "paint_box.hpp"
#include "picture_opener.hpp"
#include "wallpaper.hpp"
#include "window_export.hpp"
#include "window_files.hpp"
#include "window_print.hpp"

// The program's one window: the drawing area and the button that draws a new carpet.
// The drawing area's context menu and the shortcuts copy, save, open and paste carpets,
// move through the carpets shown in this run, and tell about the program.
class TForm1 final : public QWidget {
  public:
    TForm1();
    // An export still running is stopped, and leaves no file.
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    QPushButton* const Button1;
    TPaintBox* const PaintBox1;
    QAction* const CopyAction;
    QAction* const SaveAction;
    QAction* const OpenAction;
    QAction* const PasteAction;
    QAction* const PreviousAction;
    QAction* const NextAction;
    QAction* const AboutAction;
    QAction* const ExportAction;
    QAction* const PrintAction;
    QAction* const EditPatternAction;
    QAction* const WallpaperAction;
    // Tells screen readers of each new carpet.
    TAnnouncer* const Announcer;

    // One press: a fresh pattern from the tick count, painted at once.
    void Button1Click();

    // The pattern on screen; all off before the first carpet.
    const carpet::Pattern& Pattern() const { return presses_.Pattern(); }
    const carpet::PressState& Presses() const { return presses_; }

    // The drawing area as it shows, with the recipe as its text.
    QImage Picture() const;
    // The picture as the PNG every program writes, with its recipe.
    bool PictureAsPng(QByteArray* png, QString* err) const;
    // The picture as the SVG carpet-render writes, with its recipe.
    QByteArray PictureAsSvg() const;
    // The picture as a file of that type, written whole or not at all.
    bool WritePicture(const QString& path, carpet::picture::FileType type, QString* err) const;

    // Save picture as, Open picture, and the dialogs the export shares.
    WindowFiles& Files() { return *files_; }
    // Export picture, on a thread of its own.
    WindowExport& Export() { return *export_; }
    // Print.
    WindowPrint& Print() { return *print_; }

    bool ExportRunning() const { return export_->Running(); }
    QProgressDialog* ExportProgress() const { return export_->Progress(); }
    QPrinter& Printer() { return print_->Printer(); }
    // Draws the carpet on screen on the printer's page (WindowPrint::PrintOn).
    bool PrintOn(QPrinter& printer);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Everything that follows a change of the carpet on screen.
    void CarpetChanged();
    // What the first frame does not need, once it is painted: the icon theme's search.
    void FinishStartUp();
    void CopyPicture();
    void Opened(const QString& path, bool opened, const carpet::NamedCarpet& carpet,
                const QString& err);
    // The carpet on the clipboard, read from it now; what another program holds is
    // measured first, within a short wait.
    bool ClipboardCarpet(carpet::NamedCarpet* carpet, QString* err) const;
    void PasteCarpet();
    // Paste is offered while the clipboard may name a carpet; the menu looks closer.
    void ClipboardChanged();
    void GoBack();
    void GoForward();
    void ShowAbout();
    // Edit pattern: what OK chooses is shown as a new carpet, as a press shows one.
    void EditPattern();
    // The drawing area's menu; opened from the keyboard, with its first item selected.
    void ShowPictureMenu(const QPoint& global_position, bool from_keyboard);

    carpet::PressState presses_;
    PictureOpener* const opener_;
    const std::unique_ptr<WindowFiles> files_;
    WindowExport* const export_;
    const std::unique_ptr<WindowPrint> print_;
    DesktopBackground* const background_;
    bool started_ = false;
};
