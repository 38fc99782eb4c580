#pragma once

#include <QAction>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <thread>

#include "announcer.hpp"
#include "carpet/pattern.hpp"
#include "carpet/picture.hpp"
#include "carpet/press_state.hpp"
#include "carpet/texts.hpp"
#include "paint_box.hpp"
#include "picture_export.hpp"
#include "picture_opener.hpp"

// The program's one window: the drawing area and the button that draws a new carpet.
// The drawing area's context menu and the shortcuts copy, save, open and paste carpets,
// move through the carpets shown in this run, and tell about the program.
class TForm1 final : public QWidget {
  public:
    TForm1();
    // An export still running is stopped, and leaves no file.
    ~TForm1() override;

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
    // Shows the carpet that the picture file's recipe names, appended to history; false,
    // with the reader's reason, and nothing changes, when it names none.
    bool OpenPicture(const QString& path, QString* err);

    // Asks the size, depth and type, then where, and exports the carpet on screen at
    // that size on a thread of its own, with a progress bar and Cancel when it takes long.
    void ExportPicture();
    bool ExportRunning() const { return export_ != nullptr; }
    // The progress bar of the export running, shown once it has run half a second.
    QProgressDialog* ExportProgress() const { return progress_dialog_; }
    // The printer the print dialog sets up, kept for the window's life as its settings.
    QPrinter& Printer();
    void PrintPicture();
    // Draws the carpet on screen on the printer's page: centred on the printable area,
    // square and as large as fits, at the printer's resolution with depth auto for it.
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
    // Where the file dialogs start: the folder last used in this run, else the user's
    // pictures, else home; never the working folder.
    QString DialogFolder() const;
    void CopyPicture();
    // Asks whether the file at path may be replaced, under the title of the dialog that
    // chose it.
    bool ReplaceAllowed(const QString& path, carpet::texts::Text title);
    void SavePicture();
    void ChoosePicture();
    // Reads the picture off this thread, then shows its carpet or says why in a message
    // box (Opened); the window paints and answers meanwhile.
    void OpenOrSayWhy(const QString& path);
    void Opened(const QString& path, bool opened, const carpet::NamedCarpet& carpet,
                const QString& err);
    // The carpet on the clipboard, read from it now.
    bool ClipboardCarpet(carpet::NamedCarpet* carpet) const;
    void PasteCarpet();
    // Paste is offered while the clipboard may name a carpet; the menu looks closer.
    void ClipboardChanged();
    void GoBack();
    void GoForward();
    void ShowAbout();
    // The drawing area's menu; opened from the keyboard, with its first item selected.
    void ShowPictureMenu(const QPoint& global_position, bool from_keyboard);

    void StartExport(const picture_export::Request& request);
    void ShowExportProgress();
    void ExportFinished(bool written, const QString& path, const QString& err);
    // Stops the export running, if any, and waits for its thread: it leaves no file.
    void StopExport();

    carpet::PressState presses_;
    struct RunningExport {
        picture_export::Progress progress;
        std::thread thread;
    };
    std::unique_ptr<RunningExport> export_;
    QProgressDialog* progress_dialog_ = nullptr;
    QTimer* const progress_timer_;
    QElapsedTimer export_clock_;
    std::unique_ptr<QPrinter> printer_;
    PictureOpener* const opener_;
    QString last_folder_;
    QMessageBox* replace_box_ = nullptr;
    bool started_ = false;
};
