#pragma once

#include <string>
#include <vector>

#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recording_canvas.hpp"

namespace render {

// Each returns the whole file's bytes, so that nothing is written before all is known.
// RGB, or RGBA with every pixel opaque when with_alpha is set.
std::string EncodePng(const carpet::RasterCanvas& area, bool with_alpha = false);
std::string EncodeSvg(const std::vector<carpet::Rect>& rects, carpet::Pixel background, int width,
                      int height);
std::string FormatRects(const std::vector<carpet::Rect>& rects);
std::string FormatPatterns(const std::vector<carpet::Pattern>& patterns);

}  // namespace render
