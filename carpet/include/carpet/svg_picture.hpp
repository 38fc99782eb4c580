#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "carpet/colours.hpp"
#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// Rectangles as an SVG picture that shows exactly the pixels the canvas paints: written
// in three parts so that a long run can stream its passes, or whole for one carpet.
namespace carpet::svg {

// The XML declaration, the <svg> element of this size and its background, and the group
// that outlines black and fills white.
std::string Header(int width, int height, Pixel background);
// The same with the recipe at the front, ahead of every rectangle, as every picture the
// programs write carries it: a reader learns what a large file holds from its first
// bytes, and a pipe need not be read to its end.
std::string Header(int width, int height, Pixel background, const recipe::Entries& entries);
// The same with the group outlining and filling in colours of their own.
std::string Header(int width, int height, Pixel background, const Colours& colours,
                   const recipe::Entries& entries);
// One Rectangle call, X1..X2-1 by Y1..Y2-1; nothing for an empty one. A square one pixel
// thin is all outline, painted in outline (the group's outline colour).
void AppendRectangle(std::string& out, std::int32_t X1, std::int32_t Y1, std::int32_t X2,
                     std::int32_t Y2, Pixel outline = kBlack);
// The end of the group, the recipe as the metadata's entries (none when empty), the end.
// The programs pass none: their recipe is in the header, where a reader finds it first.
std::string Footer(const recipe::Entries& entries);

// The drawing area with the carpet of pattern on the button face, its recipe first.
std::string Picture(const Pattern& pattern, const recipe::Entries& entries);

// Decimal text of x + 0.5, as "%.1f" would print it, without floating point.
std::string PixelCentre(std::int64_t x);
// Text escaped for an XML attribute or element.
std::string XmlText(std::string_view text);

}  // namespace carpet::svg
