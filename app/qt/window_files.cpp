#include "window_files.hpp"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QIdentityProxyModel>
#include <QStandardPaths>
#include <map>
#include <utility>

#include "modal_run.hpp"
#include "shown_text.hpp"

namespace {

using carpet::picture::FileType;
using carpet::texts::Text;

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

// The dialog's file list as Qt's model gives it, but for the blank image that aligns its
// header: the model makes a new one at every paint, which Qt's pixmap cache then keeps
// as a new icon (bench/qt_save_memory.cpp). The first is given each time.
class SteadyHeader final : public QIdentityProxyModel {
  public:
    explicit SteadyHeader(QObject* parent) : QIdentityProxyModel(parent) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DecorationRole) {
            return QIdentityProxyModel::headerData(section, orientation, role);
        }
        QVariant& kept = decorations_[{section, orientation}];
        if (!kept.isValid()) {
            kept = QIdentityProxyModel::headerData(section, orientation, role);
        }
        return kept;
    }

  private:
    mutable std::map<std::pair<int, Qt::Orientation>, QVariant> decorations_;
};

// A dialog of the window's, made once for its life.
QFileDialog* NewFileDialog(QWidget* window) {
    auto* dialog = new QFileDialog(window);
    dialog->setProxyModel(new SteadyHeader(dialog));
    return dialog;
}

// A dialog shown again keeps nothing of the last choice chosen: a file still selected in
// its list would be taken in place of a name typed.
void ForgetLastChoice(QFileDialog& dialog) {
    for (QAbstractItemView* list : dialog.findChildren<QAbstractItemView*>()) {
        list->clearSelection();
    }
}

}  // namespace

WindowFiles::WindowFiles(QWidget* window, PictureOpener* opener)
    : window_(window), opener_(opener) {}

QString WindowFiles::DialogFolder() const {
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
    if (replace_box_ == nullptr) {
        replace_box_ = new QMessageBox(QMessageBox::Warning, QString(), QString(),
                                       QMessageBox::Yes | QMessageBox::No, window_);
        replace_box_->setDefaultButton(QMessageBox::No);
    }
    replace_box_->setWindowTitle(Tr(title));
    replace_box_->setText(
        Tr(Text::kReplaceQuestion, {{"file", QFileInfo(path).fileName().toStdString()}}));
    return RunModal(*replace_box_) == QMessageBox::Yes;
}

QFileDialog& WindowFiles::SaveDialog() {
    if (save_dialog_ == nullptr) {
        save_dialog_ = NewFileDialog(window_);
        save_dialog_->setAcceptMode(QFileDialog::AcceptSave);
        // Asked here, with one box for the window's life, as the dialog's own question
        // would leave a new icon in Qt's pixmap cache at every save.
        save_dialog_->setOption(QFileDialog::DontConfirmOverwrite);
        // Another type chosen: the name follows it, where it has one of the suffixes.
        QObject::connect(
            save_dialog_, &QFileDialog::filterSelected, save_dialog_,
            [this](const QString& filter) {
                const qsizetype chosen = asked_.filters.indexOf(filter);
                if (chosen < 0 || chosen >= asked_.suffixes.size()) {
                    return;
                }
                const QString& suffix = asked_.suffixes[chosen];
                save_dialog_->setDefaultSuffix(suffix);
                const QFileInfo name(save_dialog_->selectedFiles().value(0));
                if (asked_.suffixes.contains(name.suffix().toLower())) {
                    save_dialog_->selectFile(name.completeBaseName() + QLatin1Char('.') + suffix);
                }
            });
    }
    return *save_dialog_;
}

QString WindowFiles::AskSavePath(const SaveQuestion& question,
                                 const std::function<bool(const QString& path)>& refused) {
    QFileDialog& dialog = SaveDialog();
    asked_ = question;
    dialog.setWindowTitle(Tr(question.title));
    // The filter first: choosing one changes the suffix of the name shown.
    dialog.setNameFilters(question.filters);
    dialog.selectNameFilter(question.filters.value(0));
    dialog.setDefaultSuffix(question.suffixes.value(0));
    dialog.setDirectory(DialogFolder());
    ForgetLastChoice(dialog);
    dialog.selectFile(question.proposed_name);
    while (RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().constFirst();
        if (refused && refused(path)) {
            return QString();
        }
        if (!QFileInfo::exists(path) || ReplaceAllowed(path, question.title)) {
            last_folder_ = QFileInfo(path).absolutePath();
            return path;
        }
    }
    return QString();
}

QString WindowFiles::ChosenFilter() const {
    return save_dialog_ != nullptr ? save_dialog_->selectedNameFilter() : QString();
}

void WindowFiles::Save(const carpet::Pattern& pattern, const Writer& write) {
    const std::string proposed = carpet::picture::ProposedFileName(pattern, FileType::kPng);
    const QString path = AskSavePath({Text::kSaveDialogTitle,
                                      QString::fromStdString(proposed),
                                      {FilterOf(FileType::kPng), FilterOf(FileType::kSvg)},
                                      {SuffixOf(FileType::kPng), SuffixOf(FileType::kSvg)}});
    if (path.isEmpty()) {
        return;
    }
    QString error;
    if (!write(path, TypeOf(path, ChosenFilter()), &error)) {
        RunModal([&] {
            QMessageBox::warning(
                window_, Tr(Text::kSaveFailedTitle),
                Tr(Text::kSaveFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                           {"reason", error.toStdString()}}));
        });
    }
}

void WindowFiles::ChooseAndOpen() {
    if (open_dialog_ == nullptr) {
        open_dialog_ = NewFileDialog(window_);
        open_dialog_->setWindowTitle(Tr(Text::kOpenDialogTitle));
        open_dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        open_dialog_->setFileMode(QFileDialog::ExistingFile);
        open_dialog_->setNameFilters(
            {Tr(Text::kPictureFilter), FilterOf(FileType::kPng), FilterOf(FileType::kSvg)});
    }
    open_dialog_->selectNameFilter(Tr(Text::kPictureFilter));
    open_dialog_->setDirectory(DialogFolder());
    ForgetLastChoice(*open_dialog_);
    open_dialog_->selectFile(QString());
    if (RunModal(*open_dialog_) != QDialog::Accepted || open_dialog_->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = open_dialog_->selectedFiles().constFirst();
    last_folder_ = QFileInfo(path).absolutePath();
    Open(path);
}
