#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "carpet/named_carpet.hpp"

// Reads picture files off the window's thread, one at a time, so that a large or slow
// file leaves the window painting and answering. The answer comes back on the thread
// that owns the opener; a read it no longer wants (replaced, or the opener gone) is
// cancelled and never answered.
class PictureOpener final : public QObject {
  public:
    using Done = std::function<void(const QString& path, bool opened,
                                    const carpet::NamedCarpet& carpet, const QString& err)>;

    PictureOpener(QObject* parent, Done done);
    ~PictureOpener() override;
    PictureOpener(const PictureOpener&) = delete;
    PictureOpener& operator=(const PictureOpener&) = delete;

    // Starts reading path, dropping a read under way.
    void Open(const QString& path);
    // A read is under way and has not been answered.
    bool Busy() const { return busy_; }

  private:
    void Stop();

    Done done_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    unsigned generation_ = 0;
    bool busy_ = false;
};
