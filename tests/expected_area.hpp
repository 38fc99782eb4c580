#pragma once

#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"

namespace carpet_test {

// The drawing area as the raster canvas has it: the background, and the carpet of
// pattern on it when there is one.
inline carpet::RasterCanvas ExpectedArea(carpet::Pixel background, const carpet::Pattern* pattern) {
    carpet::RasterCanvas area(background);
    if (pattern != nullptr) {
        carpet::DrawPicture(area, *pattern);
    }
    return area;
}

// How many pixels differ, for messages that say how far off a picture is; -1 when the
// sizes differ.
inline long CountDifferences(const std::vector<carpet::Pixel>& a,
                             const std::vector<carpet::Pixel>& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    long count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

}  // namespace carpet_test
