#pragma once

#include <string>

#include "carpet/raster_canvas.hpp"
#include "carpet/recording_canvas.hpp"

namespace carpet {

// The program's icon: the classic carpet, every cell on but the centre, on white, as
// many levels deep as stay legible at this size.
RasterCanvas DrawIcon(int size);
// The same artwork as rectangles on a square of this size, for scalable pictures.
RecordingCanvas IconRectangles(int size);
// Those rectangles as an SVG picture of that size, one-pixel outlines on its pixel grid.
std::string IconSvg(int size);

}  // namespace carpet
