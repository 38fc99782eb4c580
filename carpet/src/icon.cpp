/*
 * Draws one fixed pattern, every cell on but the middle, as pixels, as recorded rectangles or as
 * SVG text. The SVG replays the recorded rectangles, so all three forms share the same pattern,
 * levels and corners.
 */
#include "carpet/icon.hpp"

#include "carpet/carpet.hpp"
#include "carpet/svg_picture.hpp"

namespace carpet {

namespace {

constexpr unsigned kIconMask = 0x1EF;  // 111 101 111

// Each level divides the side by three: 128 with four levels ends in squares of about 4.7 pixels,
// 48 with three in about 5.3.
int IconLevels(int size) {
    return size >= 128 ? 4 : size >= 48 ? 3 : 2;
}

}  // namespace

RasterCanvas DrawIcon(int size) {
    RasterCanvas area(kWhite, size, size);
    DrawCarpet(area, Pattern::FromMask(kIconMask), IconLevels(size), 0.0, 0.0, size, size);
    return area;
}

RecordingCanvas IconRectangles(int size) {
    RecordingCanvas canvas;
    DrawCarpet(canvas, Pattern::FromMask(kIconMask), IconLevels(size), 0.0, 0.0, size, size);
    return canvas;
}

std::string IconSvg(int size) {
    std::string svg = svg::Header(size, size, kWhite);
    const RecordingCanvas artwork = IconRectangles(size);
    for (const Rect& r : artwork.Rects()) {
        svg::AppendRectangle(svg, r.X1, r.Y1, r.X2, r.Y2);
    }
    return svg + svg::Footer({});
}

}  // namespace carpet
