#pragma once

#include <chrono>
#include <cstdint>

namespace render {

// A line on a terminal that tells how far a long render has come, written over itself:
// nothing for the first second, so that a short run prints nothing, then at most a few
// times a second, and a last time when the render ends.
class ProgressLine {
  public:
    // What is counted: a picture's rows or a vector picture's squares.
    enum class Unit { kRows, kSquares };
    // fd: the terminal.
    ProgressLine(int fd, Unit unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Tell(std::uint64_t done, std::uint64_t total);

  private:
    using Clock = std::chrono::steady_clock;
    void Write(std::uint64_t done, std::uint64_t total);

    int fd_;
    Unit unit_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point last_shown_{};
    bool shown_ = false;
    std::uint64_t last_done_ = 0;
    std::uint64_t last_total_ = 0;
};

}  // namespace render
