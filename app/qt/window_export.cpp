#include "window_export.hpp"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <algorithm>
#include <limits>

#include "carpet/carpet.hpp"
#include "carpet/sized_picture.hpp"
#include "export_dialog.hpp"
#include "modal_run.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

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

}  // namespace

WindowExport::WindowExport(QWidget* window, WindowFiles* files, Shown shown,
                           std::function<void()> changed, std::function<void()> focus_back)
    : QObject(window),
      window_(window),
      files_(files),
      shown_(std::move(shown)),
      changed_(std::move(changed)),
      focus_back_(std::move(focus_back)),
      progress_timer_(new QTimer(this)) {
    connect(progress_timer_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

WindowExport::~WindowExport() {
    Stop();
}

bool WindowExport::Refused(const picture_export::Request& request) {
    const auto most = picture_export::SquareLimit(request.type);
    if (!most || carpet::SquareCount(request.carpet.pattern, *request.carpet.size,
                                     *request.carpet.depth, *most + 1) <= *most) {
        return false;
    }
    RunModal([&] {
        QMessageBox::warning(
            window_, Tr(Text::kExportDialogTitle),
            Tr(Text::kTooManySquares, {{"limit", carpet::texts::FormatCount(*most)}}));
    });
    return true;
}

void WindowExport::Ask() {
    if (shown_() == nullptr || Running()) {
        return;
    }
    ExportDialog choice(window_);
    if (RunModal(choice) != QDialog::Accepted || shown_() == nullptr) {
        return;
    }
    picture_export::Request request;
    request.carpet = *shown_();
    request.carpet.size = choice.ChosenSize();
    request.carpet.depth = choice.ChosenDepth().value_or(carpet::AutoDepth(choice.ChosenSize()));
    request.type = choice.ChosenType();
    if (Refused(request)) {
        return;  // before the save dialog
    }
    const Text filter = request.type == picture_export::Type::kSvg   ? Text::kSvgFilter
                        : request.type == picture_export::Type::kPdf ? Text::kPdfFilter
                                                                     : Text::kPngFilter;
    const picture_export::Type chosen_type = request.type;
    request.path = files_->AskSavePath({Text::kExportDialogTitle,
                                        picture_export::ProposedFileName(request),
                                        {Tr(filter)},
                                        {picture_export::SuffixOf(request.type)}},
                                       [&request, chosen_type, this](const QString& path) {
                                           // The suffix typed decides, as in Save picture as.
                                           request.type = ExportTypeOf(path, chosen_type);
                                           return request.type != chosen_type && Refused(request);
                                       });
    if (!request.path.isEmpty()) {
        Start(request);
    }
}

void WindowExport::Start(const picture_export::Request& request) {
    running_ = std::make_unique<Job>();
    changed_();
    picture_export::Progress* const progress = &running_->progress;
    running_->thread = std::thread([this, request, progress] {
        QString err;
        const bool written = picture_export::Write(request, progress, &err);
        // Back on the window's thread; dropped if the export has gone meanwhile.
        QMetaObject::invokeMethod(
            this, [this, written, path = request.path, err] { Finished(written, path, err); },
            Qt::QueuedConnection);
    });
    // With Qt's own Cancel button.
    progress_dialog_ = new QProgressDialog(window_);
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
    clock_.start();
    progress_timer_->start(50);
}

void WindowExport::ShowProgress() {
    if (!running_ || progress_dialog_ == nullptr) {
        return;
    }
    if (!progress_dialog_->isVisible()) {
        if (!clock_.hasExpired(500) || running_->progress.cancelled) {
            return;
        }
        progress_dialog_->show();
    }
    const std::uint64_t total = running_->progress.total;
    const std::uint64_t done = std::min(running_->progress.done.load(), total);
    progress_dialog_->setValue(total == 0 ? 0 : static_cast<int>(done * 1000 / total));
}

void WindowExport::Stop() {
    if (!running_) {
        return;
    }
    running_->progress.cancelled = true;
    running_->thread.join();
    running_.reset();
    progress_timer_->stop();
    delete progress_dialog_;
    progress_dialog_ = nullptr;
}

void WindowExport::Finished(bool written, const QString& path, const QString& err) {
    if (!running_) {
        return;  // stopped already
    }
    const bool cancelled = running_->progress.cancelled;
    Stop();
    changed_();
    if (!written && !cancelled) {
        RunModal([&] {
            QMessageBox::warning(
                window_, Tr(Text::kExportFailedTitle),
                Tr(Text::kSaveFailedText, {{"file", QDir::toNativeSeparators(path).toStdString()},
                                           {"reason", err.toStdString()}}));
        });
        focus_back_();
    }
}
