#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "carpet/named_carpet.hpp"
#include "picture_export.hpp"
#include "window_files.hpp"

// Export picture: asks the size, depth and type, then where, and exports the carpet on
// screen at that size on a thread of its own, with a progress bar and Cancel when it
// takes long. One export at a time.
class WindowExport final : public QObject {
  public:
    // The carpet on screen, none before the first.
    using Shown = std::function<const carpet::NamedCarpet*()>;

    // changed is told when an export starts and when it ends; focus_back, after a box
    // it showed once it had started.
    WindowExport(QWidget* window, WindowFiles* files, Shown shown, std::function<void()> changed,
                 std::function<void()> focus_back);
    // An export still running is stopped, and leaves no file.
    ~WindowExport() override;
    WindowExport(const WindowExport&) = delete;
    WindowExport& operator=(const WindowExport&) = delete;

    void Ask();
    bool Running() const { return running_ != nullptr; }
    // The progress bar of the export running, shown once it has run half a second.
    QProgressDialog* Progress() const { return progress_dialog_; }
    // Stops the export running, if any, and waits for its thread: it leaves no file.
    void Stop();

  private:
    // The job for a request; none, after a box that says why, for one refused.
    std::optional<carpet::exporting::Job> Checked(const carpet::exporting::Request& request);
    void Start(const picture_export::Request& request);
    void ShowProgress();
    void Finished(bool written, const QString& path, const QString& err);

    QWidget* const window_;
    WindowFiles* const files_;
    const Shown shown_;
    const std::function<void()> changed_;
    const std::function<void()> focus_back_;
    struct Job {
        picture_export::Progress progress;
        std::thread thread;
    };
    std::unique_ptr<Job> running_;
    QProgressDialog* progress_dialog_ = nullptr;
    QTimer* const progress_timer_;
    QElapsedTimer clock_;
};
