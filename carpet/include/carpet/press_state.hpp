#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "carpet/canvas.hpp"
#include "carpet/history.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/random_source.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

namespace carpet {

// What the window's presses leave behind: the random source, which lives across presses
// as its remembered seed must, and the history of the carpets shown, the one on screen
// among them. Moving through history, and showing a carpet from a file, the clipboard or
// a link, never touch the random source: the next press draws what it would have drawn.
class PressState {
  public:
    // One press without drawing: re-seed from tick_count, fill a pattern, show it.
    void Press(std::uint32_t tick_count);
    // One press, drawn at once onto canvas.
    void Press(std::uint32_t tick_count, Canvas& canvas);
    // A carpet from elsewhere, shown and appended to history.
    void Show(const NamedCarpet& carpet);

    bool CanGoBack() const { return history_.CanGoBack(); }
    bool CanGoForward() const { return history_.CanGoForward(); }
    // The previous or next carpet in history; false at the ends.
    bool Back() { return history_.Back(); }
    bool Forward() { return history_.Forward(); }
    // The carpet at this place in history, counting from the oldest; false when none is.
    bool GoTo(std::size_t index) { return history_.GoTo(index); }

    // The carpet on screen again; nothing before the first.
    void Paint(Canvas& canvas) const;

    // The drawing area as it shows: the carpet on screen on the given background.
    RasterCanvas Picture(Pixel background) const;
    // What a saved or copied picture of the carpet on screen records, written by program.
    recipe::Entries Recipe(std::string_view program) const;

    bool HasCarpet() const { return history_.Shown() != nullptr; }
    // The carpet on screen; null before the first.
    const NamedCarpet* Shown() const { return history_.Shown(); }
    // The pattern on screen; all off before the first carpet.
    const carpet::Pattern& Pattern() const;
    // The tick count of the press that drew the carpet on screen, where one did.
    std::optional<std::uint32_t> TickCount() const;
    const carpet::History& History() const { return history_; }

  private:
    RandomSource source_;
    carpet::History history_;
};

}  // namespace carpet
