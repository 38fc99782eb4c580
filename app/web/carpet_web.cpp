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

#include "carpet/named_carpet.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/pattern_editor.hpp"
#include "carpet/picture.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/press_state.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recipe_reader.hpp"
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

// Bytes gathered up to this much before they go to the script.
constexpr std::size_t kExportBlock = 1 << 20;
// A band of rows of about this many pixels, drawn at a time.
constexpr std::int64_t kBandPixels = std::int64_t{2} << 20;
// An SVG lists every square; one of more than this many would not fit a browser's memory.
constexpr std::uint64_t kMaxExportedSquares = 5'000'000;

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

class ExportedSvg final : public carpet::Canvas {
  public:
    ExportedSvg(std::string header, double total) : out_(std::move(header)), total_(total) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        carpet::svg::AppendRectangle(out_, X1, Y1, X2, Y2);
        ++squares_;
        if (out_.size() >= kExportBlock) {
            Hand();
        }
    }
    void Finish() {
        out_ += carpet::svg::Footer({});
        Hand();
    }

  private:
    void Hand() {
        TakeExportBytes(out_.data(), static_cast<int>(out_.size()), squares_, total_);
        out_.clear();
    }
    std::string out_;
    double total_;
    double squares_ = 0;
};

// A poster shows no background (its outermost square is its edge), so its PNG is one bit
// a pixel: palette entry 0 black, 1 white, eight pixels a byte, the leftmost highest. The
// page's script deflates the rows with a well-kept deflate and frames them; this makes
// the head and the rows.
std::string PosterPngHead(std::int32_t size, const carpet::recipe::Entries& recipe) {
    std::string header;
    carpet::png_chunks::PutU32(header, static_cast<std::uint32_t>(size));
    carpet::png_chunks::PutU32(header, static_cast<std::uint32_t>(size));
    header += std::string_view("\x01\x03\x00\x00\x00", 5);  // 1 bit, palette, no interlace
    std::string palette;
    for (const carpet::Pixel colour : {carpet::kBlack, carpet::kWhite}) {
        palette += static_cast<char>((colour >> 16) & 0xFFu);
        palette += static_cast<char>((colour >> 8) & 0xFFu);
        palette += static_cast<char>(colour & 0xFFu);
    }
    std::string head(carpet::png_chunks::kSignature);
    head += carpet::png_chunks::Chunk("IHDR", header);
    head += carpet::png_chunks::Chunk("PLTE", palette);
    head += carpet::png_chunks::TextChunks(recipe);
    return head;
}

// A band's rows for the script to deflate, with the picture's row its first one is.
EM_JS(void, TakeExportRows, (const char* data, int size, int first_row, int rows),
      { Module["onExportRows"](HEAPU8.subarray(data, data + size), first_row, rows); });

// The poster's rows first_row to end_row - 1 as its PNG holds them, each its filter byte
// and its pixels packed, a band at a time: the bytes carpet-render writes for them, the
// row above the first drawn too for its filter.
bool ExportPngRows(const carpet::NamedCarpet& carpet, std::int32_t first_row,
                   std::int32_t end_row) {
    const std::int32_t size = *carpet.size;
    const auto rows_per_band =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(kBandPixels / size, 1, size));
    const auto width = static_cast<std::size_t>(size);
    const std::size_t stride = (width + 7) / 8;
    std::vector<std::uint8_t> packed(stride);
    std::vector<std::uint8_t> above(stride);
    bool has_above = false;
    std::vector<std::uint8_t> rows;
    return carpet::DrawPictureRowsInBands(
        carpet.pattern, size, *carpet.depth, rows_per_band, std::max(0, first_row - 1), end_row,
        [&](const carpet::RasterCanvas& band, std::int32_t band_first, std::int32_t band_rows) {
            rows.clear();
            const std::uint8_t* indices = band.Indices().data();
            for (std::int32_t y = 0; y < band_rows; ++y) {
                carpet::PackBilevelRow(indices + width * static_cast<std::size_t>(y), width,
                                       packed.data());
                if (band_first + y >= first_row) {
                    rows.resize(rows.size() + stride + 1);
                    carpet::FilterPosterRow(packed.data(), has_above ? above.data() : nullptr,
                                            stride, rows.data() + rows.size() - stride - 1);
                }
                above.swap(packed);
                has_above = true;
            }
            const auto taken = static_cast<int>(rows.size() / (stride + 1));
            if (taken > 0) {
                TakeExportRows(reinterpret_cast<const char*>(rows.data()),
                               static_cast<int>(rows.size()), band_first + band_rows - taken,
                               taken);
            }
            return true;
        });
}

bool ExportSvg(const carpet::NamedCarpet& carpet, const carpet::recipe::Entries& recipe) {
    const std::int32_t size = *carpet.size;
    const std::uint64_t squares =
        carpet::SquareCount(carpet.pattern, size, *carpet.depth, kMaxExportedSquares + 1);
    if (squares > kMaxExportedSquares) {
        error = carpet::texts::Format(carpet::texts::Text::kTooManySquares,
                                      {{"limit", carpet::texts::FormatCount(kMaxExportedSquares)}});
        return false;
    }
    ExportedSvg svg(carpet::svg::Header(size, size, carpet::kButtonFace, recipe),
                    static_cast<double>(squares));
    carpet::DrawSizedPicture(svg, carpet.pattern, size, *carpet.depth);
    svg.Finish();
    return true;
}

// The printed picture as areas, not strokes: printing turns strokes thinner than a point
// into faint hairlines, where areas come out as the squares' exact pixels at any
// resolution. The squares leave white inside the outermost one and black on every
// outline, so it is a white square under every outline as a frame, its outer edge one way
// round and its inner edge the other, filled black together by the non-zero rule: a few
// paths that a browser reads far faster than a shape for each square.
class PrintedSvg final : public carpet::Canvas {
  public:
    PrintedSvg(std::int32_t size, std::string* out) : out_(*out) {
        const std::string side = std::to_string(size);
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" +
                side + "\" viewBox=\"0 0 " + side + " " + side +
                "\" shape-rendering=\"crispEdges\">\n<rect width=\"" + side + "\" height=\"" +
                side + "\" fill=\"#fff\"/>\n";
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
            out_ += "<path d=\"" + path_ + "\"/>\n";
            path_.clear();
        }
        squares_ = 0;
    }
    std::string& out_;
    std::string path_;
    int squares_ = 0;
};

// The carpet an export's text names, with its size and depth; false, with the reason at
// carpet_error(), for none.
bool ExportedCarpet(const char* data, int size, carpet::NamedCarpet* carpet) {
    if (!carpet::ParseCarpetText(View(data, size), carpet, &error)) {
        return false;
    }
    // Never shown: the page's text always names both (carpet_export_text).
    if (!carpet->size || !carpet->depth) {
        error = carpet::texts::Get(carpet::texts::Text::kExportNoSize);
        return false;
    }
    return true;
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

// The carpet on screen as an export names it, at this size and depth (0 for auto): the
// text the export's functions take.
EMSCRIPTEN_KEEPALIVE const char* carpet_export_text(int size, int depth) {
    if (!presses.HasCarpet()) {
        return Hand(std::string());
    }
    carpet::NamedCarpet carpet = *presses.Shown();
    carpet.size = std::clamp(size, carpet::kMinPictureSize, carpet::kMaxPictureSize);
    carpet.depth = depth > 0 ? std::clamp(depth, carpet::kMinDepth, carpet::kMaxDepth)
                             : carpet::AutoDepth(*carpet.size);
    return Hand(carpet::LinkFragment(carpet));
}

// In the export's worker: the SVG of the carpet a text names, with its size and depth and
// its recipe, handed to Module.onExportBytes as it is made. 0, with the reason at
// carpet_error(), when there is none to make.
EMSCRIPTEN_KEEPALIVE int carpet_export_svg(const char* data, int size) {
    carpet::NamedCarpet carpet;
    return ExportedCarpet(data, size, &carpet) &&
                   ExportSvg(carpet,
                             carpet::recipe::Describe(carpet, carpet::recipe::Software(kProgram)))
               ? 1
               : 0;
}

// The PNG's head (up to its image data) at carpet_bytes_data(); 0, with the reason, as
// carpet_export_svg.
EMSCRIPTEN_KEEPALIVE int carpet_export_png_head(const char* data, int size) {
    carpet::NamedCarpet carpet;
    if (!ExportedCarpet(data, size, &carpet)) {
        return 0;
    }
    bytes = PosterPngHead(*carpet.size,
                          carpet::recipe::Describe(carpet, carpet::recipe::Software(kProgram)));
    return 1;
}

// In a worker: the PNG's rows first_row to end_row - 1, handed to Module.onExportRows a
// band at a time. 0, with the reason, as carpet_export_svg.
EMSCRIPTEN_KEEPALIVE int carpet_export_png_rows(const char* data, int size, int first_row,
                                                int end_row) {
    carpet::NamedCarpet carpet;
    return ExportedCarpet(data, size, &carpet) && ExportPngRows(carpet, first_row, end_row) ? 1 : 0;
}

// The carpet on screen for the printer, size x size at depth auto, at carpet_bytes_data().
EMSCRIPTEN_KEEPALIVE void carpet_make_print_svg(int size) {
    size = std::clamp(size, carpet::kMinPictureSize, carpet::kMaxPictureSize);
    bytes.clear();
    PrintedSvg svg(size, &bytes);
    if (presses.HasCarpet()) {
        carpet::DrawSizedPicture(svg, presses.Pattern(), size, carpet::AutoDepth(size));
    }
    svg.Finish();
}
}
