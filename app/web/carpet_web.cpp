// The web page's side of the core: the press state and its history, the drawing area as
// RGBA for a canvas's ImageData, carpets named by links and opened from pictures, the
// pattern editor, and the pictures the page saves.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/colours.hpp"
#include "carpet/export_job.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/pattern_editor.hpp"
#include "carpet/picture.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/poster_png_rows.hpp"
#include "carpet/press_state.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/screen_picture.hpp"
#include "carpet/sized_picture.hpp"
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
// The "Edit pattern" box's state while it is open, and the last preview handed out as
// RGBA for an ImageData.
carpet::PatternEditor editor;
std::vector<std::uint8_t> editor_rgba;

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

// An export's bytes handed to the worker's script as they are made, with how far it has
// got: the script keeps them, so the module holds one band's worth at a time.
EM_JS(void, TakeExportBytes, (const char* data, int size, double done, double total),
      { Module["onExportBytes"](HEAPU8.slice(data, data + size), done, total); });

// The page's script's deflate (Module.deflate), at its best compression: the window's
// picture is small.
EM_JS(int, ScriptDeflate, (const char* data, int size), {
    Module["deflated"] = Module["deflate"](HEAPU8.subarray(data, data + size), 9);
    return Module["deflated"].length;
});
EM_JS(void, TakeDeflated, (char* out), {
    HEAPU8.set(Module["deflated"], out);
    delete Module["deflated"];
});

std::string ScriptDeflated(std::string_view data) {
    std::string out(
        static_cast<std::size_t>(ScriptDeflate(data.data(), static_cast<int>(data.size()))), '\0');
    TakeDeflated(out.data());
    return out;
}

// A part of a poster's image data for the script to deflate, with where it starts in it.
EM_JS(void, TakeExportData, (const char* data, int size, double offset),
      { Module["onExportData"](HEAPU8.subarray(data, data + size), offset); });

// The image data of a poster's PNG in its frame (each row its filter byte and its pixels
// packed) from offset to end, handed to the script in parts: the bytes carpet-render
// deflates.
bool HandPngData(const carpet::PictureRows& picture, const carpet::PosterFrame& frame,
                 double offset, double end) {
    constexpr std::uint64_t kPartBytes = std::uint64_t{2} << 20;
    carpet::PosterPngRows image(picture, 1, frame);
    const std::uint64_t total = image.TotalBytes();
    const auto to = static_cast<std::uint64_t>(std::clamp(end, 0.0, static_cast<double>(total)));
    std::vector<std::uint8_t> part;
    for (auto at = static_cast<std::uint64_t>(std::clamp(offset, 0.0, static_cast<double>(total)));
         at < to; at += part.size()) {
        part.resize(static_cast<std::size_t>(std::min(kPartBytes, to - at)));
        image.Produce(0, at, part.size(), part.data());
        TakeExportData(reinterpret_cast<const char*>(part.data()), static_cast<int>(part.size()),
                       static_cast<double>(at));
    }
    return true;
}

bool ExportPngData(const carpet::exporting::Job& job, double offset, double end) {
    const carpet::PictureRows picture(job.carpet.pattern, job.Size(), job.Depth());
    return HandPngData(picture, carpet::SquareFrame(job.Size()), offset, end);
}

bool ExportSvg(const carpet::exporting::Job& job) {
    carpet::exporting::Progress progress;
    const carpet::ByteSink sink = [&progress](std::string_view part, std::string*) {
        TakeExportBytes(part.data(), static_cast<int>(part.size()),
                        static_cast<double>(progress.Done()),
                        static_cast<double>(progress.Total()));
        return true;
    };
    return carpet::exporting::WriteSvg(job, carpet::exporting::Recipe(job, kProgram), sink,
                                       &progress, &error);
}

// The printed picture as areas, not strokes: printing turns strokes thinner than a point
// into faint hairlines, where areas come out as the squares' exact pixels at any
// resolution. The squares leave white inside the outermost one and black on every
// outline, so it is a white square under every outline as a frame, its outer edge one way
// round and its inner edge the other, filled black together by the non-zero rule: a few
// paths that a browser reads far faster than a shape for each square.
class PrintedSvg final : public carpet::Canvas {
  public:
    // In colours of their own, the paper is the fill and the outlines are filled with the
    // outline; black on white is written as it always was.
    PrintedSvg(std::int32_t size, const carpet::Colours& colours, std::string* out)
        : out_(*out),
          outline_(colours.IsDefault()
                       ? std::string()
                       : " fill=\"" + carpet::FormatColour(colours.outline) + "\"") {
        const std::string side = std::to_string(size);
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" +
                side + "\" viewBox=\"0 0 " + side + " " + side +
                "\" shape-rendering=\"crispEdges\">\n<rect width=\"" + side + "\" height=\"" +
                side + "\" fill=\"" +
                (colours.IsDefault() ? std::string("#fff") : carpet::FormatColour(colours.fill)) +
                "\"/>\n";
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        const std::int32_t left = std::min(X1, X2);
        const std::int32_t top = std::min(Y1, Y2);
        const std::int32_t width = std::max(X1, X2) - left;
        const std::int32_t height = std::max(Y1, Y2) - top;
        if (width < 1 || height < 1) {
            return;
        }
        char edges[128];
        int length = std::snprintf(edges, sizeof edges, "M%d %dh%dv%dh%dz", static_cast<int>(left),
                                   static_cast<int>(top), static_cast<int>(width),
                                   static_cast<int>(height), static_cast<int>(-width));
        if (width > 2 && height > 2) {
            length += std::snprintf(edges + length, sizeof edges - static_cast<std::size_t>(length),
                                    "M%d %dv%dh%dv%dz", static_cast<int>(left + 1),
                                    static_cast<int>(top + 1), static_cast<int>(height - 2),
                                    static_cast<int>(width - 2), static_cast<int>(2 - height));
        }
        path_.append(edges, static_cast<std::size_t>(length));
        if (++squares_ == kSquaresPerPath) {
            Fill();
        }
    }
    void Finish() {
        Fill();
        out_ += "</svg>\n";
    }

  private:
    static constexpr int kSquaresPerPath = 1024;
    void Fill() {
        if (!path_.empty()) {
            out_ += "<path" + outline_ + " d=\"" + path_ + "\"/>\n";
            path_.clear();
        }
        squares_ = 0;
    }
    std::string& out_;
    std::string outline_;  // the paths' fill attribute, none for black
    std::string path_;
    int squares_ = 0;
};

// The job an export's text names, checked as every program checks one: the page holds
// the file in memory where the browser cannot stream it to disk, so it takes as few
// squares as that allows. False, with the reason at carpet_error(), for none.
bool ExportedJob(const char* data, int size, int svg, carpet::exporting::Job* job) {
    carpet::exporting::Request request;
    if (!carpet::ParseCarpetText(View(data, size), &request.carpet, &error)) {
        return false;
    }
    request.type = svg ? carpet::FileType::kSvg : carpet::FileType::kPng;
    request.held_in_memory = true;
    return carpet::exporting::Check(request, job, &error);
}

// The desktop background's picture of the carpet a text names, for a screen of width x
// height pixels: its square's size and depth are the screen's, whatever the text says.
bool ScreenPictureOf(const char* data, int size, int width, int height,
                     carpet::ScreenPicture* picture) {
    carpet::NamedCarpet carpet;
    if (!carpet::ParseCarpetText(View(data, size), &carpet, &error)) {
        return false;
    }
    carpet.size.reset();
    carpet.depth.reset();
    return carpet::MakeScreenPicture(carpet, width, height, picture, &error);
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

// How much of a file's front the page reads: what the reader pulls at most before it
// answers, the bytes of a whole picture and one block more, by which it knows that a
// poster goes on past them. A file is read no further, so that any file, however large,
// is answered at once.
EMSCRIPTEN_KEEPALIVE double carpet_read_bound() {
    constexpr std::uint64_t kReaderBlock = 64 << 10;
    return static_cast<double>(carpet::recipe::kMaxWholeBytes + kReaderBlock);
}
// How much of a large file's end the page reads as well, where the recipe of an SVG of
// more than the front's bytes may be.
EMSCRIPTEN_KEEPALIVE double carpet_tail_bound() {
    return static_cast<double>(carpet::recipe::kMaxTailBytes);
}

// The carpet that a picture's recipe names, from the first size bytes of a file (and,
// where the file is longer, its last tail_size, as carpet_tail_bound() asks), shown and
// appended to history; 0, with the reader's reason at carpet_error(), and nothing
// changed, when it names none. The reader reads them as it reads a file's two ends.
EMSCRIPTEN_KEEPALIVE int carpet_open(const char* data, int size, const char* tail, int tail_size,
                                     double /*file_size*/) {
    carpet::NamedCarpet carpet;
    if (!carpet::recipe::ReadCarpetFromEnds(View(data, size), View(tail, tail_size),
                                            carpet::recipe::ReadOptions{}, &carpet, &error)) {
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

// The pattern editor ("Edit pattern…"): opened on the pattern on screen (all off before
// the first carpet), its cells counted from 1 as the core counts them.
EMSCRIPTEN_KEEPALIVE void carpet_editor_open() {
    editor = carpet::PatternEditor(presses.Pattern());
}
// The pattern being edited as nine 0/1 flags.
EMSCRIPTEN_KEEPALIVE const char* carpet_editor_pattern() {
    return Hand(editor.Pattern().ToBits());
}
EMSCRIPTEN_KEEPALIVE void carpet_editor_toggle(int row, int column) {
    editor.Toggle({row, column});
}
// The cell that holds the focus, as row * 3 + column - 4: 0 to 8 in reading order.
EMSCRIPTEN_KEEPALIVE int carpet_editor_focus() {
    const carpet::PatternEditor::Cell focus = editor.Focus();
    return (focus.row - 1) * carpet::Pattern::kSide + focus.column - 1;
}
EMSCRIPTEN_KEEPALIVE void carpet_editor_set_focus(int row, int column) {
    editor.SetFocus({row, column});
}
// A key's move (PatternEditor::Move's order: up, down, left, right, Home, End); 0 where
// the focus stays.
EMSCRIPTEN_KEEPALIVE int carpet_editor_move(int move) {
    if (move < 0 || move > static_cast<int>(carpet::PatternEditor::Move::kRowEnd)) {
        return 0;
    }
    return editor.MoveFocus(static_cast<carpet::PatternEditor::Move>(move)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* carpet_editor_cell_name(int row, int column) {
    return Hand(editor.CellName({row, column}));
}
EMSCRIPTEN_KEEPALIVE const char* carpet_editor_neighbour_name(int index) {
    return Hand(editor.NeighbourName(index));
}
EMSCRIPTEN_KEEPALIVE const char* carpet_editor_description() {
    return Hand(editor.Description());
}
// A neighbour chosen: the pattern being edited from now on.
EMSCRIPTEN_KEEPALIVE void carpet_editor_choose_neighbour(int index) {
    if (index >= 0 && index < carpet::PatternEditor::kNeighbours) {
        editor.SetPattern(editor.Neighbour(index));
    }
}
// The preview of the pattern being edited (index -1) or of a neighbour, size x size, as
// RGBA rows at the pointer returned; no larger than a box shows.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* carpet_editor_preview(int index, int size) {
    constexpr int kMaxPreviewSize = 1024;
    const carpet::Pattern pattern = index < 0 ? editor.Pattern() : editor.Neighbour(index);
    editor_rgba = carpet::picture::ToRgba(carpet::PatternEditor::Preview(
        pattern, std::clamp(size, carpet::kMinPictureSize, kMaxPreviewSize)));
    return editor_rgba.data();
}
// OK: the pattern chosen shown as a new carpet, as a press shows one (the entries after
// the one on screen dropped), drawn; the random source untouched.
EMSCRIPTEN_KEEPALIVE void carpet_editor_ok() {
    Append([&] { presses.Show(editor.Chosen()); });
    Redraw();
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
                                      presses.Recipe(kProgram), ScriptDeflated);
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

// The colours the carpet on screen names, "#rrggbb,#rrggbb"; empty where it names none.
EMSCRIPTEN_KEEPALIVE const char* carpet_colours() {
    return Hand(presses.HasCarpet() && presses.Shown()->colours
                    ? carpet::FormatColours(*presses.Shown()->colours)
                    : std::string());
}

// Why the export dialog refuses these colours (each 0xrrggbb), as the windows say it;
// empty where it takes them.
EMSCRIPTEN_KEEPALIVE const char* carpet_colours_refusal(int outline, int fill) {
    return Hand(outline == fill ? carpet::SameColoursRefusal(static_cast<carpet::Pixel>(outline))
                                : std::string());
}

// The carpet on screen as an export names it, at this size and depth (0 for auto), in
// these colours (each 0xrrggbb), or in its own where outline is negative: the text the
// export's functions take.
EMSCRIPTEN_KEEPALIVE const char* carpet_export_text(int size, int depth, int outline, int fill) {
    if (!presses.HasCarpet()) {
        return Hand(std::string());
    }
    carpet::NamedCarpet carpet = *presses.Shown();
    carpet.size = size;
    carpet.depth = depth > 0 ? depth : carpet::AutoDepth(size);
    if (outline >= 0) {
        // None for black on white, so that its file is the one it always was.
        carpet.colours = carpet::UnlessDefault(
            {static_cast<carpet::Pixel>(outline), static_cast<carpet::Pixel>(fill)});
    }
    return Hand(carpet::LinkFragment(carpet));
}

// Why a size typed in the export dialog is refused, as the windows say it.
EMSCRIPTEN_KEEPALIVE const char* carpet_size_refusal() {
    return Hand(carpet::exporting::SizeRefusal());
}

// Whether the export a text names (carpet_export_text) can be made as an SVG or a PNG,
// before the page asks where it goes: 0, with the reason at carpet_error(), when not. Its
// file's proposed name at carpet_export_file_name().
EMSCRIPTEN_KEEPALIVE int carpet_export_check(const char* data, int size, int svg) {
    carpet::exporting::Job job;
    if (!ExportedJob(data, size, svg, &job)) {
        return 0;
    }
    text = carpet::exporting::ProposedFileName(job);
    return 1;
}
EMSCRIPTEN_KEEPALIVE const char* carpet_export_file_name() {
    return text.c_str();
}

// In the export's worker: the SVG of the carpet a text names, with its size and depth and
// its recipe, handed to Module.onExportBytes as it is made. 0, with the reason at
// carpet_error(), when there is none to make.
EMSCRIPTEN_KEEPALIVE int carpet_export_svg(const char* data, int size) {
    carpet::exporting::Job job;
    return ExportedJob(data, size, 1, &job) && ExportSvg(job) ? 1 : 0;
}

// The PNG's head (up to its image data) at carpet_bytes_data(); 0, with the reason, as
// carpet_export_svg.
EMSCRIPTEN_KEEPALIVE int carpet_export_png_head(const char* data, int size) {
    carpet::exporting::Job job;
    if (!ExportedJob(data, size, 0, &job)) {
        return 0;
    }
    const carpet::Colours colours = job.carpet.ColoursOrDefault();
    bytes = carpet::PosterPngHead(static_cast<std::uint32_t>(job.Size()),
                                  carpet::exporting::Recipe(job, kProgram),
                                  {colours.outline, colours.fill});
    return 1;
}

// How the workers deflate a PNG's rows, as every other program does: zlib's level (0), then
// the search that deflateTune sets: good length (1), lazy match (2), nice length (3) and
// chain (4).
EMSCRIPTEN_KEEPALIVE int carpet_png_deflate(int which) {
    const carpet::PosterDeflate& deflate = carpet::kPosterDeflate;
    const int values[] = {deflate.level, deflate.good_length, deflate.max_lazy, deflate.nice_length,
                          deflate.max_chain};
    return which >= 0 && which < 5 ? values[which] : 0;
}

// How the image data is cut for the workers, as every program cuts it: the chunks' size
// for data of total bytes, and the IDAT chunks' size.
EMSCRIPTEN_KEEPALIVE double carpet_png_chunk_bytes(double total) {
    return static_cast<double>(carpet::DeflateChunkBytes(static_cast<std::uint64_t>(total)));
}
EMSCRIPTEN_KEEPALIVE double carpet_png_idat_bytes() {
    return static_cast<double>(carpet::kPosterIdatBytes);
}

// In a worker: the PNG's image data from offset to end, handed to Module.onExportData a
// part at a time. 0, with the reason, as carpet_export_svg.
EMSCRIPTEN_KEEPALIVE int carpet_export_png_data(const char* data, int size, double offset,
                                                double end) {
    carpet::exporting::Job job;
    return ExportedJob(data, size, 0, &job) && ExportPngData(job, offset, end) ? 1 : 0;
}

// Download for this screen: the picture a desktop background of width x height pixels
// shows, of the carpet a text names (carpet_export_text), made as the export's PNG is.
// Whether there is one, its file's name at carpet_export_file_name(); 0, with the reason at
// carpet_error(), when not.
EMSCRIPTEN_KEEPALIVE int carpet_screen_check(const char* data, int size, int width, int height) {
    carpet::ScreenPicture picture;
    if (!ScreenPictureOf(data, size, width, height, &picture)) {
        return 0;
    }
    text = carpet::ScreenPictureFileName(picture);
    return 1;
}

// Its PNG's head at carpet_bytes_data(), as carpet_export_png_head.
EMSCRIPTEN_KEEPALIVE int carpet_screen_png_head(const char* data, int size, int width, int height) {
    carpet::ScreenPicture picture;
    if (!ScreenPictureOf(data, size, width, height, &picture)) {
        return 0;
    }
    bytes = carpet::PosterPngHead(picture.frame, carpet::ScreenPictureRecipe(picture, kProgram),
                                  picture.colours);
    return 1;
}

// In a worker: its image data from offset to end, as carpet_export_png_data.
EMSCRIPTEN_KEEPALIVE int carpet_screen_png_data(const char* data, int size, int width, int height,
                                                double offset, double end) {
    carpet::ScreenPicture picture;
    if (!ScreenPictureOf(data, size, width, height, &picture)) {
        return 0;
    }
    const carpet::PictureRows rows(picture.carpet.pattern, *picture.carpet.size,
                                   *picture.carpet.depth);
    return HandPngData(rows, picture.frame, offset, end) ? 1 : 0;
}

// The carpet on screen for the printer, size x size at depth auto, in the colours given
// as 0xrrggbb, at carpet_bytes_data().
EMSCRIPTEN_KEEPALIVE void carpet_make_print_svg(int size, int outline, int fill) {
    size = std::clamp(size, carpet::kMinPictureSize, carpet::kMaxPictureSize);
    bytes.clear();
    const auto colour = [](int value) { return static_cast<carpet::Pixel>(value) & 0xFFFFFFu; };
    PrintedSvg svg(size, carpet::Colours{colour(outline), colour(fill)}, &bytes);
    if (presses.HasCarpet()) {
        carpet::DrawSizedPicture(svg, presses.Pattern(), size, carpet::AutoDepth(size));
    }
    svg.Finish();
}
}
