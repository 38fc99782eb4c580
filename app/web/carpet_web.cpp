// The web page's side of the core: the press state and its history, the drawing area as
// RGBA for a canvas's ImageData, carpets named by links and opened from pictures, and the
// pictures the page saves.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/named_carpet.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/picture.hpp"
#include "carpet/press_state.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "palette_png.hpp"

namespace {

constexpr std::string_view kProgram = "carpet-web";

carpet::PressState presses;
// The drawing area as it shows, kept between calls: the page wraps it in an ImageData
// where it lies, without a copy.
std::vector<std::uint8_t> rgba;
std::string text;   // the last string handed out
std::string bytes;  // the last picture handed out
std::string error;  // why the last call failed
// The serial number of each entry of the history, oldest first. An entry keeps its
// number while older ones go beyond the history's limit, so that a browser history
// entry names the same carpet for as long as the page runs.
std::deque<std::uint32_t> serials;
std::uint32_t next_serial = 1;

void Redraw() {
    rgba = carpet::picture::ToRgba(presses.Picture(carpet::kButtonFace));
}

const char* Hand(std::string value) {
    text = std::move(value);
    return text.c_str();
}

// Shows a carpet as the core does (dropping the entries after the shown one and the
// oldest beyond the limit) and numbers the new entry.
template <typename ShowIt>
void Append(ShowIt show) {
    if (presses.HasCarpet()) {
        serials.resize(presses.History().ShownIndex() + 1);
    }
    show();
    serials.push_back(next_serial++);
    while (serials.size() > presses.History().Size()) {
        serials.pop_front();
    }
}

std::string_view View(const char* data, int size) {
    return {data, size > 0 ? static_cast<std::size_t>(size) : 0};
}

}  // namespace

extern "C" {

// The drawing area as it shows now, as RGBA rows at carpet_pixels(): the carpet on
// screen, or the bare button face before the first.
EMSCRIPTEN_KEEPALIVE void carpet_redraw() {
    Redraw();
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

// One press from a 32-bit millisecond count, drawn.
EMSCRIPTEN_KEEPALIVE void carpet_press(std::uint32_t tick_count) {
    Append([&] { presses.Press(tick_count); });
    Redraw();
}

// The previous or next carpet in history, drawn; 0 at the ends.
EMSCRIPTEN_KEEPALIVE int carpet_back() {
    if (!presses.Back()) {
        return 0;
    }
    Redraw();
    return 1;
}
EMSCRIPTEN_KEEPALIVE int carpet_forward() {
    if (!presses.Forward()) {
        return 0;
    }
    Redraw();
    return 1;
}
EMSCRIPTEN_KEEPALIVE int carpet_can_go_back() {
    return presses.CanGoBack() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int carpet_can_go_forward() {
    return presses.CanGoForward() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int carpet_has_picture() {
    return presses.HasCarpet() ? 1 : 0;
}
// The serial number of the entry on screen; 0 before the first.
EMSCRIPTEN_KEEPALIVE std::uint32_t carpet_shown_serial() {
    return presses.HasCarpet() ? serials[presses.History().ShownIndex()] : 0;
}
// Moves through history to the entry with this serial number, drawn; 0, and nothing
// moves, when history no longer holds it.
EMSCRIPTEN_KEEPALIVE int carpet_go_to_serial(std::uint32_t serial) {
    const auto found = std::lower_bound(serials.begin(), serials.end(), serial);
    if (found == serials.end() || *found != serial ||
        !presses.GoTo(static_cast<std::size_t>(found - serials.begin()))) {
        return 0;
    }
    Redraw();
    return 1;
}

// The carpet a text names (nine flags, a link or its fragment), shown and appended after
// the newest entry of history, so that none is dropped but the oldest beyond the limit:
// the browser's entries that name the others still find them. 0, with the reason at
// carpet_error(), when it names none.
EMSCRIPTEN_KEEPALIVE int carpet_show_text(const char* data, int size) {
    carpet::NamedCarpet carpet;
    if (!carpet::ParseCarpetText(View(data, size), &carpet, &error)) {
        return 0;
    }
    if (presses.HasCarpet()) {
        presses.GoTo(presses.History().Size() - 1);
    }
    Append([&] { presses.Show(carpet); });
    Redraw();
    return 1;
}

// How much of a file the page reads: the most a PNG picture may take. A file is read no
// further, so that any file, however large, is answered at once.
EMSCRIPTEN_KEEPALIVE double carpet_read_bound() {
    return static_cast<double>(carpet::recipe::kMaxWholeBytes);
}

// The carpet that a picture's recipe names, from the first size bytes of a file of
// file_size bytes, shown and appended to history; 0, with the reader's reason at
// carpet_error(), and nothing changed, when it names none. A reader that asks for more
// than the page read is told the file is too large.
EMSCRIPTEN_KEEPALIVE int carpet_open(const char* data, int size, double file_size) {
    const std::string_view read = View(data, size);
    const bool cut = file_size > static_cast<double>(read.size());
    carpet::recipe::ByteSource source = [read, cut, at = std::size_t{0}](
                                            char* buffer, std::size_t wanted,
                                            std::string* err) mutable -> std::ptrdiff_t {
        const std::size_t step = std::min(wanted, read.size() - at);
        if (step == 0 && cut) {
            *err = "the file is larger than the " +
                   std::to_string(carpet::recipe::kMaxWholeBytes >> 20) + " MiB a picture may take";
            return -1;
        }
        std::copy_n(read.data() + at, step, buffer);
        at += step;
        return static_cast<std::ptrdiff_t>(step);
    };
    carpet::NamedCarpet carpet;
    if (!carpet::recipe::ReadCarpet(source, carpet::recipe::ReadOptions{}, &carpet, &error)) {
        return 0;
    }
    Append([&] { presses.Show(carpet); });
    Redraw();
    return 1;
}

// The carpet on a clipboard, as both windows paste it: the recipe of its picture
// (picture_size 0 for none), else the carpet its text names; shown and appended to
// history. 0, with the reason at carpet_error(), and nothing changed, when it holds none.
EMSCRIPTEN_KEEPALIVE int carpet_paste(const char* picture, int picture_size, const char* data,
                                      int size) {
    carpet::NamedCarpet carpet;
    if (!carpet::recipe::ReadPastedCarpet(View(picture, picture_size), View(data, size),
                                          carpet::recipe::ReadOptions{}, &carpet, &error)) {
        return 0;
    }
    Append([&] { presses.Show(carpet); });
    Redraw();
    return 1;
}

// The language for the browser's, one a line, best first ("de-DE\nen"): the first with a
// catalogue, or English; the core's texts (the carpets' descriptions, the reasons a
// picture is refused) are in it from now on.
EMSCRIPTEN_KEEPALIVE const char* carpet_use_language(const char* data, int size) {
    std::vector<std::string> preferences;
    const std::string_view list = View(data, size);
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find('\n', at), list.size());
        preferences.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    const std::string_view language = carpet::texts::ChooseLanguage(preferences);
    carpet::texts::SetLanguage(language);
    return Hand(std::string(language));
}

EMSCRIPTEN_KEEPALIVE const char* carpet_error() {
    return error.c_str();
}

// The carpet on screen: its pattern as nine 0/1 flags, its link's fragment, the
// recipe's line for people, and the names a saved picture gets.
EMSCRIPTEN_KEEPALIVE const char* carpet_pattern() {
    return Hand(presses.Pattern().ToBits());
}
EMSCRIPTEN_KEEPALIVE const char* carpet_link_fragment() {
    return Hand(presses.HasCarpet() ? carpet::LinkFragment(*presses.Shown()) : std::string());
}
EMSCRIPTEN_KEEPALIVE const char* carpet_description() {
    return Hand(carpet::recipe::Description(presses.Pattern()));
}
EMSCRIPTEN_KEEPALIVE const char* carpet_file_name(int svg) {
    return Hand(carpet::picture::ProposedFileName(
        presses.Pattern(),
        svg ? carpet::picture::FileType::kSvg : carpet::picture::FileType::kPng));
}

// The picture of the carpet on screen with its recipe, at carpet_bytes_data(),
// carpet_bytes_size() bytes: the 2-bit palette PNG, or the SVG that carpet-render writes.
EMSCRIPTEN_KEEPALIVE void carpet_make_png() {
    bytes = web_png::EncodePalettePng(carpet::ToPaletteImage(presses.Picture(carpet::kButtonFace)),
                                      presses.Recipe(kProgram));
}
EMSCRIPTEN_KEEPALIVE void carpet_make_svg() {
    bytes = carpet::svg::Picture(presses.Pattern(), presses.Recipe(kProgram));
}
EMSCRIPTEN_KEEPALIVE const char* carpet_bytes_data() {
    return bytes.data();
}
EMSCRIPTEN_KEEPALIVE int carpet_bytes_size() {
    return static_cast<int>(bytes.size());
}
}
