#include "carpet/press_state.hpp"

#include "carpet/carpet.hpp"

namespace carpet {

void PressState::Press(std::uint32_t tick_count) {
    source_.SetSeed(tick_count);
    FillPattern(pattern_, source_);
    tick_count_ = tick_count;
    has_carpet_ = true;
}

void PressState::Press(std::uint32_t tick_count, Canvas& canvas) {
    Press(tick_count);
    DrawPicture(canvas, pattern_);
}

void PressState::Paint(Canvas& canvas) const {
    if (has_carpet_) {
        DrawPicture(canvas, pattern_);
    }
}

RasterCanvas PressState::Picture(Pixel background) const {
    RasterCanvas area(background);
    Paint(area);
    return area;
}

recipe::Entries PressState::Recipe(std::string_view program) const {
    return recipe::Describe(pattern_, tick_count_, recipe::Software(program));
}

}  // namespace carpet
