// The web page's side of the core: the press state, the drawing area as RGBA for a
// canvas's ImageData, and the recipe's text chunks added to the browser's PNG.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "carpet/png_chunks.hpp"
#include "carpet/press_state.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

namespace {

carpet::PressState presses;
carpet::Pixel background = carpet::kButtonFace;
std::vector<std::uint8_t> rgba;
std::string bits;
std::string png_with_recipe;

}  // namespace

extern "C" {

// The page's button-face colour, behind the carpet.
EMSCRIPTEN_KEEPALIVE void carpet_set_background(unsigned red, unsigned green, unsigned blue) {
    background = carpet::Rgb(red, green, blue);
}

// One press from a 32-bit millisecond count; the drawing area's pixels follow, as RGBA
// rows of 560 x 485, at carpet_pixels().
EMSCRIPTEN_KEEPALIVE void carpet_press(std::uint32_t tick_count) {
    presses.Press(tick_count);
    const carpet::RasterCanvas area = presses.Picture(background);
    rgba.resize(area.Pixels().size() * 4);
    std::uint8_t* out = rgba.data();
    for (const carpet::Pixel pixel : area.Pixels()) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
    }
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* carpet_pixels() {
    return rgba.data();
}
EMSCRIPTEN_KEEPALIVE int carpet_width() {
    return carpet::kAreaWidth;
}
EMSCRIPTEN_KEEPALIVE int carpet_height() {
    return carpet::kAreaHeight;
}
EMSCRIPTEN_KEEPALIVE int carpet_has_picture() {
    return presses.HasCarpet() ? 1 : 0;
}

// The last press's pattern: nine 0/1 flags, row by row.
EMSCRIPTEN_KEEPALIVE const char* carpet_pattern() {
    bits = presses.Pattern().ToBits();
    return bits.c_str();
}

// The PNG at png, of size bytes, with the recipe's text chunks before its image data;
// the result is at carpet_png_data(), carpet_png_size() bytes (0 when png is no PNG).
EMSCRIPTEN_KEEPALIVE void carpet_add_recipe(const char* png, int size) {
    std::string error;
    png_with_recipe.clear();
    carpet::png_chunks::InsertText(std::string_view(png, static_cast<std::size_t>(size)),
                                   presses.Recipe("carpet-web"), &png_with_recipe, &error);
}
EMSCRIPTEN_KEEPALIVE const char* carpet_png_data() {
    return png_with_recipe.data();
}
EMSCRIPTEN_KEEPALIVE int carpet_png_size() {
    return static_cast<int>(png_with_recipe.size());
}
}
