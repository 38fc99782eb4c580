/*
 * Runs ReadCarpetFile on a worker thread and posts the result to the opener's own thread. Each
 * Open first stops and joins the earlier worker, so one runs at a time.
 */
#include "picture_opener.hpp"

#include <utility>

#include "picture_files.hpp"

PictureOpener::PictureOpener(QObject* parent, Done done)
    : QObject(parent), done_(std::move(done)) {}

PictureOpener::~PictureOpener() {
    Stop();
}

void PictureOpener::Stop() {
    // Set before the join, which would otherwise wait for the whole read.
    if (cancelled_) {
        cancelled_->store(true);
    }
    if (worker_.joinable()) {
        worker_.join();  // a regular file's next piece comes at once, and the read ends there
    }
    cancelled_.reset();
    busy_ = false;
}

void PictureOpener::Open(const QString& path) {
    Stop();
    const unsigned generation = ++generation_;
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    busy_ = true;
    worker_ = std::thread([this, path, generation, cancelled = cancelled_] {
        carpet::NamedCarpet carpet;
        QString error;
        const bool opened = picture_files::ReadCarpetFile(path, &carpet, &error, cancelled.get());
        if (cancelled->load()) {
            return;
        }
        // Queued to this object: dropped with it if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, path, generation, opened, carpet, error] {
                // An answer may already be queued when Stop sets the flag: answer 1 is dropped
                // here once Open has made the generation 2.
                if (generation != generation_) {
                    return;
                }
                if (worker_.joinable()) {
                    worker_.join();
                }
                cancelled_.reset();
                busy_ = false;
                // Comes last, with the state already idle, so that it may call Open again.
                done_(path, opened, carpet, error);
            },
            Qt::QueuedConnection);
    });
}
