#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "carpet/byte_sink.hpp"
#include "carpet/canvas.hpp"
#include "carpet/colours.hpp"
#include "carpet/file_type.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// Exporting: the carpet on screen as a picture of a size of its own (a poster), in a file
// of one type. Every program checks a request here, with one set of limits and reasons,
// and writes it through one writer a type (this file's SVG, codec's PNG, pdf's PDF) while
// its own thread, worker or timer shows the progress and offers Cancel.
namespace carpet::exporting {

// The most squares a file that lists them may hold: more makes an SVG of gigabytes that
// no viewer opens, and a PDF page that no reader draws in reasonable time. A program that
// cannot stream the file to disk, and holds it in memory until it is saved, takes fewer.
inline constexpr std::uint64_t kMaxSvgSquares = 50'000'000;
inline constexpr std::uint64_t kMaxPdfSquares = 10'000'000;
inline constexpr std::uint64_t kMaxHeldSquares = 5'000'000;
// None for PNG, which is written a row at a time at any size.
std::optional<std::uint64_t> SquareLimit(FileType type, bool held_in_memory = false);

struct Request {
    // Its pattern and tick count; its size; its depth, or auto when none; its colours, or
    // black on white when none.
    NamedCarpet carpet;
    FileType type = FileType::kPng;
    // Whether the file is held in memory until it is saved (kMaxHeldSquares).
    bool held_in_memory = false;
};

// A request checked: what the writers take.
struct Job {
    NamedCarpet carpet;  // its size and depth both set, its colours none for black on white
    FileType type = FileType::kPng;
    std::uint64_t squares = 0;  // the squares a listing type lists; 0 for PNG

    std::int32_t Size() const { return *carpet.size; }
    std::int32_t Depth() const { return *carpet.depth; }
    // What a job's progress counts to: rows for PNG, squares otherwise.
    std::uint64_t Total() const;
};

// Whether a typed size is one a picture may have, and the reason given when it is not
// (the same in every dialog, its numbers grouped as the language groups them).
bool SizeInRange(std::int64_t size);
std::string SizeRefusal();

// The job for a request: the depth worked out where it is auto, and the size, the depth,
// the colours (two different ones) and the squares for the type checked. False, with the reason,
// for a request that no writer takes.
bool Check(const Request& request, Job* job, std::string* err);

// "carpet-<pattern>-<size>.<suffix>".
std::string ProposedFileName(const Job& job);
// The entries the file records, naming the program that wrote it.
recipe::Entries Recipe(const Job& job, std::string_view program);

// How far a write has come, of how much, and whether to stop: written on the writer's
// thread, read and cancelled from any other. A writer that sees Cancel stops at its next
// step and fails with an empty reason; the program then keeps no file.
class Progress {
  public:
    // Told on the writer's thread at every step, for a program that shows it there.
    std::function<void(std::uint64_t done, std::uint64_t total)> on_step;

    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
    std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
    // Done of Total as a whole number from 0 to scale.
    std::uint64_t Share(std::uint64_t scale) const;

    // For the writer.
    void Start(std::uint64_t total);
    // False once cancelled.
    bool Step(std::uint64_t done);

  private:
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> cancelled_{false};
};

// Hands each square on to target and counts it, telling progress (which may be null) every
// few thousand; once cancelled, passes the rest over.
class CountedSquares final : public Canvas {
  public:
    CountedSquares(Canvas& target, Progress* progress) : target_(target), progress_(progress) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;
    bool Stopped() const { return stopped_; }
    std::uint64_t Count() const { return count_; }

  private:
    Canvas& target_;
    Progress* progress_;
    std::uint64_t count_ = 0;
    bool stopped_ = false;
};

// Draws a picture's squares onto a canvas.
using DrawSquares = std::function<void(Canvas& canvas)>;

// An SVG of width x height on the background, the recipe at the front, then every square
// draw lists, streamed to the sink; progress (optional) counts squares. False, with the
// reason, when a write fails, or with none when cancelled.
bool WriteSvg(std::int32_t width, std::int32_t height, Pixel background,
              const recipe::Entries& recipe, const DrawSquares& draw, const ByteSink& sink,
              Progress* progress, std::string* err);
// The same with the squares in colours of their own.
bool WriteSvg(std::int32_t width, std::int32_t height, Pixel background, const Colours& colours,
              const recipe::Entries& recipe, const DrawSquares& draw, const ByteSink& sink,
              Progress* progress, std::string* err);
// The job's SVG.
bool WriteSvg(const Job& job, const recipe::Entries& recipe, const ByteSink& sink,
              Progress* progress, std::string* err);

}  // namespace carpet::exporting
