/*
 * Keeps one line on a terminal up to date while a long render runs. Tell records each report and
 * passes only some of them to Write, which rewrites the line in place. If a line was shown, the
 * destructor writes the last report, even one held back, and ends the line.
 */
#include "progress_line.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "carpet/texts.hpp"

namespace render {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kBetweenLines = std::chrono::milliseconds(250);

}  // namespace

ProgressLine::ProgressLine(int fd, Unit unit) : fd_(fd), unit_(unit) {}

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
    // Reports at 0.9, 1.1, 1.2 and 1.4 s print twice, at 1.1 and 1.4 s: the first comes too early,
    // the third only 0.1 s after the second.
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
    const double percent = total == 0 ? 100.0 : 100.0 * done_count / static_cast<double>(total);
    // The average since the start, not the current speed: 3000 rows after 2 s give 1500.
    const auto rate =
        static_cast<std::uint64_t>(std::llround(seconds > 0 ? done_count / seconds : 0.0));
    char percent_digits[8];
    std::snprintf(percent_digits, sizeof percent_digits, "%3.0f", percent);
    using carpet::texts::Text;
    const Text text =
        unit_ == Unit::kRows ? Text::kRenderProgressRows : Text::kRenderProgressSquares;
    // The return goes back to the line's start, and the two spaces cover up to two characters left
    // by a longer line.
    const std::string line =
        "\rcarpet-render: " +
        carpet::texts::Fill(
            carpet::texts::Get(text,
                               static_cast<long>(std::min<std::uint64_t>(rate, 1'000'000'000))),
            {{"percent", percent_digits}, {"count", carpet::texts::FormatCount(rate)}}) +
        "  ";
    // A progress line that cannot be shown changes nothing about the render.
    [[maybe_unused]] const ssize_t ignored = ::write(fd_, line.data(), line.size());
}

}  // namespace render
