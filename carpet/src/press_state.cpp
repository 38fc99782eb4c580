/*
 * Keeps carpets in a history and gives out the shown one as a pattern, a picture or a recipe.
 * Press makes a new carpet from a tick count, Show takes a ready one, and both push it, so the
 * const methods work from the history alone.
 */
#include "carpet/press_state.hpp"

#include "carpet/carpet.hpp"

namespace carpet {

namespace {

constexpr carpet::Pattern kAllOff;

}  // namespace

void PressState::Press(std::uint32_t tick_count) {
    // The source is seeded before FillPattern gets it, and the same number is kept beside the
    // pattern for the recipe.
    source_.SetSeed(tick_count);
    carpet::Pattern pattern;
    FillPattern(pattern, source_);
    history_.Push(NamedCarpet{pattern, tick_count});
}

void PressState::Press(std::uint32_t tick_count, Canvas& canvas) {
    Press(tick_count);
    DrawPicture(canvas, Pattern());
}

void PressState::Show(const NamedCarpet& carpet) {
    history_.Push(carpet);
}

void PressState::Paint(Canvas& canvas) const {
    if (HasCarpet()) {
        DrawPicture(canvas, Pattern());
    }
}

// Returned by reference, so without a carpet it needs kAllOff, which outlives the call, and not a
// temporary. Recipe then describes that pattern, without a tick count.
const carpet::Pattern& PressState::Pattern() const {
    return HasCarpet() ? history_.Shown()->pattern : kAllOff;
}

std::optional<std::uint32_t> PressState::TickCount() const {
    return HasCarpet() ? history_.Shown()->tick_count : std::nullopt;
}

RasterCanvas PressState::Picture(Pixel background) const {
    RasterCanvas area(background);
    Paint(area);
    return area;
}

recipe::Entries PressState::Recipe(std::string_view program) const {
    return recipe::Describe(Pattern(), TickCount(), recipe::Software(program));
}

}  // namespace carpet
