#pragma once

namespace carpet {

// The drawing area's size in pixels: every shell's drawing area, the raster canvas and
// every picture written are this large.
inline constexpr int kAreaWidth = 560;
inline constexpr int kAreaHeight = 485;

}  // namespace carpet
