#pragma once

#include <cstdint>

#include "carpet/canvas.hpp"
#include "carpet/pattern.hpp"
#include "carpet/random_source.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

namespace carpet {

// What the window's presses leave behind: the random source, which lives across presses
// as its remembered seed must, the pattern of the last press (all off before the first)
// and its tick count, and whether a carpet has been drawn at all.
class PressState {
  public:
    // One press without drawing: re-seed from tick_count and fill the pattern.
    void Press(std::uint32_t tick_count);
    // One press, drawn at once onto canvas.
    void Press(std::uint32_t tick_count, Canvas& canvas);

    // The last press's carpet again; nothing before the first press.
    void Paint(Canvas& canvas) const;

    // The drawing area as it shows: the last carpet on the given background.
    RasterCanvas Picture(Pixel background) const;
    // What a saved or copied picture records, written by program.
    recipe::Entries Recipe(std::string_view program) const;

    bool HasCarpet() const { return has_carpet_; }
    const carpet::Pattern& Pattern() const { return pattern_; }
    // The tick count of the last press; 0 before the first.
    std::uint32_t LastTickCount() const { return tick_count_; }

  private:
    RandomSource source_;
    carpet::Pattern pattern_;
    std::uint32_t tick_count_ = 0;
    bool has_carpet_ = false;
};

}  // namespace carpet
