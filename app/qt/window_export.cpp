/*
 * Carries an export from the user's choices to a finished file while the window stays usable. Ask
 * collects the choices and the path, and has the request checked before Start launches a worker
 * thread. The worker writes the file and queues Finished back to the window's thread, which joins
 * the worker and reports a failure. running_ marks an export under way and owns the Progress both
 * threads use; Stop is the one place that takes it all down, at a normal end as well as at
 * destruction.
 */
#include "window_export.hpp"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <algorithm>
#include <limits>

#include "carpet/export_job.hpp"
#include "export_dialog.hpp"
#include "modal_run.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// Export offers every type the window writes.
constexpr carpet::FileType kOffered[] = {carpet::FileType::kPng, carpet::FileType::kSvg,
                                         carpet::FileType::kPdf};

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
    // A std::thread destroyed while still joinable ends the program, and the worker uses this
    // object, so it is joined before any member goes.
    Stop();
}

std::optional<carpet::exporting::Job> WindowExport::Checked(
    const carpet::exporting::Request& request) {
    carpet::exporting::Job job;
    std::string reason;
    if (carpet::exporting::Check(request, &job, &reason)) {
        return job;
    }
    RunModal([&] {
        QMessageBox::warning(window_, Tr(Text::kExportDialogTitle), QString::fromStdString(reason));
    });
    return std::nullopt;
}

void WindowExport::Ask() {
    if (shown_() == nullptr || Running()) {
        return;
    }
    ExportDialog choice(window_, shown_()->colours);
    // Asked again because events are handled while the dialog is open, so the carpet may have
    // changed since.
    if (RunModal(choice) != QDialog::Accepted || shown_() == nullptr) {
        return;
    }
    carpet::exporting::Request asked;
    // A copy: what the window shows later does not alter the export.
    asked.carpet = *shown_();
    asked.carpet.size = choice.ChosenSize();
    asked.carpet.depth = choice.ChosenDepth();
    asked.type = choice.ChosenType();
    // None for black on white, so that such a file is what it always was.
    asked.carpet.colours =
        choice.ChosenColours().IsDefault() ? std::nullopt : std::optional(choice.ChosenColours());
    const std::optional<carpet::exporting::Job> chosen_job = Checked(asked);
    if (!chosen_job) {
        return;  // before the save dialog
    }
    std::optional<carpet::exporting::Job> job = chosen_job;
    const Text filter = asked.type == carpet::FileType::kSvg   ? Text::kSvgFilter
                        : asked.type == carpet::FileType::kPdf ? Text::kPdfFilter
                                                               : Text::kPngFilter;
    const QString path = files_->AskSavePath(
        {Text::kExportDialogTitle,
         picture_export::ProposedFileName(*chosen_job),
         {Tr(filter)},
         {picture_export::SuffixOf(asked.type)}},
        [&](const QString& chosen) {
            // The suffix typed decides, as in Save picture as.
            carpet::exporting::Request typed = asked;
            typed.type = carpet::TypeForName(QFileInfo(chosen).fileName().toStdString(), asked.type,
                                             kOffered);
            // With PNG asked, "rug.png" keeps the job already checked, while "rug.svg" is checked
            // anew as SVG. If that is refused, job is empty and the true returned makes
            // AskSavePath give up with an empty path.
            job = typed.type == asked.type ? chosen_job : Checked(typed);
            return !job;
        });
    if (!path.isEmpty() && job) {
        Start({*job, path});
    }
}

void WindowExport::Start(const picture_export::Request& request) {
    running_ = std::make_unique<Job>();
    // Told after running_ is set, so that Running() already says true to whoever asks from within.
    changed_();
    // Points into running_, and stays valid for the worker because Stop joins the thread before it
    // frees the Job.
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
    // The dialog must not close or reset itself at 1000: the worker may still be finishing, and
    // Stop removes the dialog.
    progress_dialog_->setAutoClose(false);
    progress_dialog_->setAutoReset(false);
    // Shown here, not by the dialog's own timer or estimate.
    progress_dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    progress_dialog_->hide();
    connect(progress_dialog_, &QProgressDialog::canceled, this, [progress] { progress->Cancel(); });
    // Shown once the export has run about half a second; kept up to date from then on.
    clock_.start();
    progress_timer_->start(50);
}

void WindowExport::ShowProgress() {
    if (!running_ || progress_dialog_ == nullptr) {
        return;
    }
    if (!progress_dialog_->isVisible()) {
        // An export done in 300 ms never shows the bar. Cancel hides the dialog while the worker
        // winds down, and without the second test the next tick would bring it back.
        if (!clock_.hasExpired(500) || running_->progress.Cancelled()) {
            return;
        }
        progress_dialog_->show();
    }
    // The share is asked in thousandths, to match the range set in Start.
    progress_dialog_->setValue(static_cast<int>(running_->progress.Share(1000)));
}

void WindowExport::Stop() {
    if (!running_) {
        return;
    }
    // The order matters: cancelling first keeps the join short, and only after the join may the
    // Progress be freed. With running_ empty, a Finished still queued returns at once.
    running_->progress.Cancel();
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
    // Read before Stop, which cancels the Progress itself and then frees it; asked afterwards, no
    // export could be told from a cancelled one.
    const bool cancelled = running_->progress.Cancelled();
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
