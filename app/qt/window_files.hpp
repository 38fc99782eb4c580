#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/picture.hpp"
#include "carpet/texts.hpp"
#include "picture_opener.hpp"

// The window's files: Save picture as, Open picture and the dialogs they share with the
// export, which start in the folder last used (in this run or an earlier one: the
// settings file keeps it), and ask before a file is replaced.
class WindowFiles final {
  public:
    // The picture on screen as a file of that type, written whole or not at all.
    using Writer =
        std::function<bool(const QString& path, carpet::picture::FileType type, QString* err)>;

    // window owns the dialogs; opener reads the pictures chosen.
    WindowFiles(QWidget* window, PictureOpener* opener);
    WindowFiles(const WindowFiles&) = delete;
    WindowFiles& operator=(const WindowFiles&) = delete;

    // Asks where, then writes the carpet of this pattern there as the type the name or
    // the filter chosen says; says why when it cannot.
    void Save(const carpet::Pattern& pattern, const Writer& write);
    // Asks which picture, and opens it (off the window's thread).
    void ChooseAndOpen();
    // Opens the picture at path, off the window's thread.
    void Open(const QString& path) { opener_->Open(path); }

    // What the save dialog asks: filters[i]'s files end in suffixes[i], the first one
    // chosen at first.
    struct SaveQuestion {
        carpet::texts::Text title;
        QString proposed_name;
        QStringList filters;
        QStringList suffixes;
    };
    // The path chosen to save to, once its file may be replaced (asked under the title);
    // empty when cancelled, or when refused says no to a path chosen (after saying why).
    QString AskSavePath(const SaveQuestion& question,
                        const std::function<bool(const QString& path)>& refused = {});
    // Where the file dialogs start: the folder last used, in this run or an earlier one,
    // else the user's pictures, else home; never the working folder.
    QString DialogFolder() const;

  private:
    bool ReplaceAllowed(const QString& path, carpet::texts::Text title);
    // The next dialogs start in the folder of path, which a dialog chose.
    void UseFolderOf(const QString& path);

    QWidget* const window_;
    PictureOpener* const opener_;
    QString last_folder_;
    // The filter chosen with the last path.
    QString chosen_filter_;
    // One for the window's life.
    QMessageBox* replace_box_ = nullptr;
};
