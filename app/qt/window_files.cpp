/*
 * Asks where a picture is to be written or read, and remembers the folder of the answer.
 * AskSavePath shows one file dialog again and again until a path is accepted, refused or
 * cancelled, with the question about replacing in between. Save builds on it and leaves the
 * writing to the caller's function, with a type drawn from the path and from the filter that
 * AskSavePath left in chosen_filter_. last_folder_ is read from the settings at the start and
 * stored again after each choice, so saving and opening share it.
 */
#include "window_files.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "modal_run.hpp"
#include "shown_text.hpp"
#include "stored_settings.hpp"

namespace {

using carpet::picture::FileType;
using carpet::texts::Text;

// Any type but SVG gets the PNG text. TypeOf compares the dialog's answer with this string, so it
// must be the very one the dialog was given.
QString FilterOf(FileType type) {
    return Tr(type == FileType::kSvg ? Text::kSvgFilter : Text::kPngFilter);
}

QString SuffixText(FileType type) {
    const std::string_view suffix = carpet::SuffixOf(type);
    return QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size()));
}

// A name's own suffix decides; without one of ours, the filter chosen in the dialog.
FileType TypeOf(const QString& path, const QString& chosen_filter) {
    // A filter other than SVG's, an empty one included, counts as PNG: "rug" saved under the SVG
    // filter is SVG, and "rug.svg" is SVG under either.
    constexpr FileType kOffered[] = {FileType::kPng, FileType::kSvg};
    return carpet::TypeForName(
        QFileInfo(path).fileName().toStdString(),
        chosen_filter == FilterOf(FileType::kSvg) ? FileType::kSvg : FileType::kPng, kOffered);
}

}  // namespace

WindowFiles::WindowFiles(QWidget* window, PictureOpener* opener)
    : window_(window),
      opener_(opener),
      last_folder_(QString::fromStdString(stored_settings::Read({}).folder)) {}

void WindowFiles::UseFolderOf(const QString& path) {
    // For /home/u/pics/rug.png this is /home/u/pics.
    last_folder_ = QFileInfo(path).absolutePath();
    // Kept for the next run too; a folder the file cannot keep is kept for this run alone.
    stored_settings::Write(carpet::StoredFolderOf(last_folder_.toStdString()));
}

QString WindowFiles::DialogFolder() const {
    // Looked at each time, since a remembered folder may have been removed or unmounted since.
    if (!last_folder_.isEmpty() && QFileInfo(last_folder_).isDir()) {
        return last_folder_;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

bool WindowFiles::ReplaceAllowed(const QString& path, Text title) {
    // Made at the first need and owned by the window; title and text are set anew for each
    // question.
    if (replace_box_ == nullptr) {
        replace_box_ = new QMessageBox(QMessageBox::Warning, QString(), QString(),
                                       QMessageBox::Yes | QMessageBox::No, window_);
        // Enter pressed in haste keeps the existing file.
        replace_box_->setDefaultButton(QMessageBox::No);
    }
    replace_box_->setWindowTitle(Tr(title));
    replace_box_->setText(
        Tr(Text::kReplaceQuestion, {{"file", QFileInfo(path).fileName().toStdString()}}));
    return RunModal(*replace_box_) == QMessageBox::Yes;
}

QString WindowFiles::AskSavePath(const SaveQuestion& question,
                                 const std::function<bool(const QString& path)>& refused) {
    QFileDialog dialog(window_, Tr(question.title),
                       QDir(DialogFolder()).filePath(question.proposed_name),
                       question.filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // value(0) gives an empty suffix for an empty list, where an index would be out of range.
    dialog.setDefaultSuffix(question.suffixes.value(0));
    // Asked here, with one box for the window's life.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Another type chosen: the name follows it, where it has one of the suffixes.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &question](const QString& filter) {
                         const qsizetype chosen = question.filters.indexOf(filter);
                         // indexOf gives -1 for a filter not in the list, and a filter may have no
                         // suffix to go with it.
                         if (chosen < 0 || chosen >= question.suffixes.size()) {
                             return;
                         }
                         const QString& suffix = question.suffixes[chosen];
                         dialog.setDefaultSuffix(suffix);
                         const QFileInfo name(dialog.selectedFiles().value(0));
                         // With png and svg known, choosing SVG turns "rug.v2.png" into
                         // "rug.v2.svg"; "rug.txt" keeps its name, as txt is not among the
                         // suffixes.
                         if (question.suffixes.contains(name.suffix().toLower())) {
                             dialog.selectFile(name.completeBaseName() + QLatin1Char('.') + suffix);
                         }
                     });
    // A No to replacing comes back here and opens the same dialog again; cancelling it ends the
    // loop.
    while (RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().constFirst();
        // Asked before the question about replacing, so nobody agrees to replace a file that will
        // not be written. A refusal ends the whole question.
        if (refused && refused(path)) {
            return QString();
        }
        if (!QFileInfo::exists(path) || ReplaceAllowed(path, question.title)) {
            // Folder and filter are kept only for a path accepted, not for one turned down.
            UseFolderOf(path);
            chosen_filter_ = dialog.selectedNameFilter();
            return path;
        }
    }
    return QString();
}

void WindowFiles::Save(const carpet::Pattern& pattern, const Writer& write) {
    const std::string proposed = carpet::picture::ProposedFileName(pattern, FileType::kPng);
    const QString path = AskSavePath({Text::kSaveDialogTitle,
                                      QString::fromStdString(proposed),
                                      {FilterOf(FileType::kPng), FilterOf(FileType::kSvg)},
                                      {SuffixText(FileType::kPng), SuffixText(FileType::kSvg)}});
    if (path.isEmpty()) {
        return;
    }
    QString error;
    // chosen_filter_ is fresh here, as a path that is not empty means AskSavePath has just set it.
    if (!write(path, TypeOf(path, chosen_filter_), &error)) {
        RunModal([&] {
            QMessageBox::warning(
                window_, Tr(Text::kSaveFailedTitle),
                Tr(Text::kSaveFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                           {"reason", error.toStdString()}}));
        });
    }
}

void WindowFiles::ChooseAndOpen() {
    const QString path = RunModal([this] {
        return QFileDialog::getOpenFileName(
            window_, Tr(Text::kOpenDialogTitle), DialogFolder(),
            QStringList{Tr(Text::kPictureFilter), FilterOf(FileType::kPng),
                        FilterOf(FileType::kSvg)}
                .join(QStringLiteral(";;")));
    });
    if (!path.isEmpty()) {
        // Kept before the picture is read, so even one that cannot be opened moves the starting
        // folder.
        UseFolderOf(path);
        Open(path);
    }
}
