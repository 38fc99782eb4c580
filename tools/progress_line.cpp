/*
 * Throttles progress reports onto a single terminal line. Tell records each count but passes on to
 * Write only those that come late enough after construction and after the line shown before; the
 * destructor draws the last count again and ends the line, provided one was ever shown.
 */
#include "progress_line.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace render {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kBetweenLines = std::chrono::milliseconds(250);

}  // namespace

ProgressLine::ProgressLine(int fd, std::string unit) : fd_(fd), unit_(std::move(unit)) {}

ProgressLine::~ProgressLine() {
    if (shown_) {
        Write(last_done_, last_total_);
        [[maybe_unused]] const ssize_t ignored = ::write(fd_, "\n", 1);
    }
}

void ProgressLine::Tell(std::uint64_t done, std::uint64_t total) {
    last_done_ = done;
    last_total_ = total;
    const Clock::time_point now = Clock::now();
    if (now - started_ < kQuietStart || (shown_ && now - last_shown_ < kBetweenLines)) {
        return;
    }
    last_shown_ = now;
    shown_ = true;
    Write(done, total);
}

void ProgressLine::Write(std::uint64_t done, std::uint64_t total) {
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    const auto done_count = static_cast<double>(done);
    // A total of zero counts as complete, so nothing is divided by it; 50 of 200 gives 25.
    const double percent = total == 0 ? 100.0 : 100.0 * done_count / static_cast<double>(total);
    char line[160];
    // The carriage return restarts the line in place, and the two trailing blanks cover digits
    // left from a slightly longer line.
    const int length = std::snprintf(
        line, sizeof line, "\rcarpet-render: %3.0f%% of %s done, %.0f %s a second  ", percent,
        unit_.c_str(), seconds > 0 ? done_count / seconds : 0.0, unit_.c_str());
    if (length > 0) {
        // A progress line that cannot be shown changes nothing about the render.
        [[maybe_unused]] const ssize_t ignored = ::write(
            fd_, line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line));
    }
}

}  // namespace render
