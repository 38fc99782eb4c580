// make-site: writes the web page's files from the constants the windows are built from,
// so the page cannot drift from them.
//   make-site SOURCE_DIR SITE_DIR SINGLE_FILE PAGE_SCRIPT
// SOURCE_DIR holds the templates (index.html.in, manifest.webmanifest.in, sw.js.in);
// SITE_DIR already holds the module, carpet.js; PAGE_SCRIPT is the page's script as it is
// served (page.js minified). It writes the site (index.html, page.js, the manifest, the
// service worker, the icons) and SINGLE_FILE, the page with its script, module and icons
// inline.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "carpet/icon.hpp"
#include "carpet/menu_model.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"  // XmlText
#include "carpet/texts.hpp"
#include "form1_layout.hpp"
#include "palette_png.hpp"
#include "site_values.hpp"

namespace {

// The page around the window's area: a neutral grey, darker than the button face.
constexpr carpet::Pixel kPageBackground = carpet::Rgb(0x6d, 0x6d, 0x6d);
// And in the system's dark mode: dark, so that the window is the brightest thing there.
constexpr carpet::Pixel kDarkPageBackground = carpet::Rgb(0x20, 0x20, 0x20);
// The head links in MakeSite write sizes="32x32" by hand, so a change here needs the same change
// there.
constexpr int kFaviconSize = 32;
// The first entry doubles as the apple-touch-icon, so the order matters: with 192 in front, the
// page links icon-192.png.
constexpr int kAppIconSizes[] = {192, 512};
constexpr int kMaskableIconSize = 512;
// The size in this name is typed out, so it has to change along with kMaskableIconSize. The name
// must also differ from what IconName gives for 512, icon-512.png, because both icons are entries
// of the same map in MakeSite.
constexpr char kMaskableIconName[] = "icon-maskable-512.png";
constexpr int kSvgIconSize = 256;

using web_site::Fill;
using web_site::Values;

// Binary mode keeps the bytes as they are on disk, which matters for checksums and for scripts
// copied through unchanged. If the file cannot be opened, *bytes is left alone and *err names the
// path.
bool ReadWhole(const std::string& path, std::string* bytes, std::string* err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

bool WriteWhole(const std::string& path, const std::string& bytes, std::string* err) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check at the end is enough, because a stream that failed to open or to write stays
    // failed: flush then reports the earlier failure as well as its own. An existing file has been
    // emptied by then.
    if (!out.flush()) {
        *err = "cannot write " + path;
        return false;
    }
    return true;
}

// Each three bytes become one 24-bit group, cut into four digits of six bits, highest first; a
// short last group is padded with '='. "Man" gives TWFu. "M" alone is 0x4D0000, whose first two
// digits are 19 (T) and 16 (Q), so it gives TQ==. Empty input gives an empty string.
std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // The cast to std::uint8_t comes first because char may be signed: a byte such as 0xFF
        // would otherwise widen to a negative number and set bits outside its own eight.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        // The third digit carries bits of the second byte and the fourth those of the third byte,
        // so each becomes '=' when its byte does not exist.
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

std::string CssColour(carpet::Pixel pixel) {
    // Room for '#', six digits and the terminating zero. The mask below holds the number to 24
    // bits, so it cannot print more than six digits, and %06x keeps leading zeros: 0x00000a
    // becomes #00000a.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(pixel & 0xFFFFFFu));
    return text;
}

// Node's zlib, at its best compression, as the icons are made once.
EM_JS(int, NodeDeflate, (const char* data, int size), {
    Module["deflated"] =
        require("zlib").deflateSync(HEAPU8.subarray(data, data + size), {level : 9});
    return Module["deflated"].length;
});
// Second half of the pair: copies the bytes NodeDeflate left in Module["deflated"] to out and
// drops them. It needs a NodeDeflate call just before it, and out must have room for the length
// that call returned.
EM_JS(void, TakeDeflated, (char* out), {
    HEAPU8.set(Module["deflated"], out);
    delete Module["deflated"];
});

// The compressed size is known only after compressing, so this takes two steps: NodeDeflate keeps
// its result on the JavaScript side and returns the length, then TakeDeflated copies it into a
// string of exactly that length. Nothing may call NodeDeflate in between, as there is a single
// slot for the result.
std::string Deflated(std::string_view bytes) {
    std::string out(
        static_cast<std::size_t>(NodeDeflate(bytes.data(), static_cast<int>(bytes.size()))), '\0');
    TakeDeflated(out.data());
    return out;
}

// The drawn icon is reduced to a palette image before encoding, and Deflated is handed to the
// encoder so that Node's zlib does the compression.
std::string IconPng(int size) {
    return web_png::EncodePalettePng(carpet::ToPaletteImage(carpet::DrawIcon(size)), {}, Deflated);
}

// The icon for launchers that cut their own shape out of it: the artwork inside the
// circle that every mask keeps (four fifths of the size across), on the window's colour
// out to the edges.
std::string MaskableIconPng(int size) {
    // The factor 7/10 is just below 1/√2, the side of a square inscribed in a circle of diameter
    // 1. The divisions round down from left to right: for 512 the circle is 409 across and the
    // artwork 286, with a diagonal of about 404.5, so its corners stay inside.
    const int artwork = size * 4 / 5 * 7 / 10;  // a square whose corners stay in the circle
    // For 512 this is (512 - 286) / 2 = 113, which leaves an equal margin on both sides.
    const int offset = (size - artwork) / 2;
    carpet::RasterCanvas area(carpet::kButtonFace, size, size);
    const carpet::RecordingCanvas rectangles = carpet::IconRectangles(artwork);
    // The rectangles are recorded in the artwork's own coordinates, so both corners of each are
    // moved by the same offset to centre it.
    for (const carpet::Rect& r : rectangles.Rects()) {
        area.Rectangle(r.X1 + offset, r.Y1 + offset, r.X2 + offset, r.Y2 + offset);
    }
    return web_png::EncodePalettePng(carpet::ToPaletteImage(area), {}, Deflated);
}

// Both the map of files and the links in the page take their names from here, which keeps a link
// and the file it points to the same: 32 gives icon-32.png.
std::string IconName(int size) {
    return "icon-" + std::to_string(size) + ".png";
}

using carpet::menu::Command;
using carpet::texts::Text;

// Escapes plain text for use in the page's markup and attribute values. Text that is already
// markup must not pass through again, or its ampersands would be escaped twice.
std::string Html(std::string_view text) {
    return carpet::svg::XmlText(std::string(text));
}

// Looks the text up in the current language, so the result depends on the last SetLanguage call.
// PageTexts puts English back for this reason.
std::string Html(Text text) {
    return Html(carpet::texts::Get(text));
}

// A JSON string, for the page's table of texts.
std::string Json(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '<') {
            json += "\\u003c";  // never "</script" inside the page
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// The caption with its access key underlined, as the windows' menus show it.
std::string CaptionHtml(std::string_view caption) {
    // Walks from one '&' to the next, with at as the first character not yet written. For "Save
    // &As" the mark is 5: "Save " is written, then <u>A</u>, at becomes 7 and the rest, "s",
    // follows after the loop. A doubled "&&" stands for one plain ampersand without underline. An
    // '&' at the very end marks nothing, ends the loop and is written as text.
    std::string html;
    std::size_t at = 0;
    for (std::size_t mark = caption.find('&');
         mark != std::string_view::npos && mark + 1 < caption.size();
         mark = caption.find('&', at)) {
        html += Html(caption.substr(at, mark - at));
        // The pieces are escaped one by one, and not the finished string, because the <u> tags
        // have to survive. The marked letter is taken as a single byte.
        const std::string letter = Html(caption.substr(mark + 1, 1));
        html += caption[mark + 1] == '&' ? letter : "<u>" + letter + "</u>";
        // Skips the mark and its letter together, so the second half of "&&" is not read as a new
        // mark.
        at = mark + 2;
    }
    return html + Html(caption.substr(std::min(at, caption.size())));
}

// The attributes that tell the page's script an item's keys.
std::string KeysAttributes(std::string_view caption, const carpet::menu::MenuItem* item) {
    std::string attributes;
    // AccessKey returns 0 for a caption without a marked letter; the attribute is then left out.
    if (const char key = carpet::texts::AccessKey(caption); key != 0) {
        attributes += " data-access-key=\"" + Html(std::string(1, key)) + "\"";
    }
    // Without a first shortcut neither shortcut attribute is written, and other_shortcut is not
    // looked at.
    if (item->shortcut.empty()) {
        return attributes;
    }
    // One attribute holds both shortcuts, parted by a space, in the spelling of the menu table;
    // the ARIA attribute below holds the same keys in another spelling.
    std::string shortcuts(item->shortcut);
    if (!item->other_shortcut.empty()) {
        shortcuts += " " + std::string(item->other_shortcut);
    }
    // ARIA names the keys as the DOM's KeyboardEvent does.
    std::string aria;
    for (const std::string_view shortcut : {item->shortcut, item->other_shortcut}) {
        carpet::menu::Chord chord;
        std::string unused;
        // An empty second shortcut is skipped here. So is one that does not parse, which then
        // still stands in data-shortcuts but not in aria-keyshortcuts.
        if (shortcut.empty() || !carpet::menu::ParseShortcut(shortcut, &chord, &unused)) {
            continue;
        }
        aria += aria.empty() ? "" : " ";
        aria += chord.ctrl ? "Control+" : "";
        aria += chord.alt ? "Alt+" : "";
        aria += chord.shift ? "Shift+" : "";
        // A key of 0 means that the chord is a function key. Shift with function key 5 gives
        // Shift+F5, and Ctrl with S gives Control+S.
        aria +=
            chord.key != 0 ? std::string(1, chord.key) : "F" + std::to_string(chord.function_key);
    }
    return attributes + " data-shortcuts=\"" + Html(shortcuts) + "\" aria-keyshortcuts=\"" +
           Html(aria) + "\"";
}

// The enum's value is used as the index into the table, so the table's rows must be in the order
// of the enum.
std::string_view TextId(Text text) {
    return carpet::texts::Table()[static_cast<std::size_t>(text)].id;
}

// The page's texts in each language, by the ids its elements name (data-text: the
// element's HTML; data-caption: a caption and its access key; data-text-attributes:
// attributes' values), for the script to put in place of the English it is built with.
std::string PageTexts() {
    // Texts without an access key; captions that have one belong in the list further down. A text
    // whose id the page names but which stands in neither list would have no translation in the
    // table.
    const Text html_texts[] = {
        Text::kProgramTitle,       Text::kVersionLine,       Text::kProgramSummary,
        Text::kLicenceLine,        Text::kAreaName,          Text::kAreaLabel,
        Text::kOpenFailedTitle,    Text::kOpenFailedText,    Text::kCopyFailedTitle,
        Text::kLinkNotCopiedTitle, Text::kShareFailedTitle,  Text::kMenuButton,
        Text::kPageDescription,    Text::kExportDialogTitle, Text::kExportFailedTitle,
        Text::kExportProgressText, Text::kAutoDepth,         Text::kCancelButton,
        Text::kOutlineColourNamed, Text::kFillColourNamed,   Text::kPngFilter,
        Text::kSvgFilter,          Text::kEditorTitle,       Text::kEditorPreviewLabel};
    std::string json = "{";
    for (const std::string_view language : carpet::texts::Languages()) {
        std::string tag(language);
        // The language's own name stays the key of the table, while "lang" gets the form HTML
        // expects, with hyphens: pt_BR becomes pt-BR.
        std::replace(tag.begin(), tag.end(), '_', '-');
        // The string is longer than its opening brace once a language has been written, so the
        // first one gets no comma before it.
        json += (json.size() > 1 ? ",\n" : "\n") + Json(language) + ": {\"lang\": " + Json(tag);
        json += ", \"text\": {";
        bool first = true;
        for (const Text text : html_texts) {
            // The language is passed to Get here, so this loop does not depend on the current
            // language. The values are escaped for JSON alone, whereas the captions below are made
            // into markup by CaptionHtml.
            const std::string value = carpet::texts::Fill(carpet::texts::Get(language, text),
                                                          {{"version", CARPET_VERSION}});
            json += (first ? "" : ", ") + Json(TextId(text)) + ": " + Json(value);
            first = false;
        }
        json += "}, \"caption\": {";
        first = true;
        // Each caption with its access key, and a menu item's shortcut as shown there.
        std::vector<std::pair<Text, std::optional<std::string_view>>> captions = {
            {Text::kOkButton, std::nullopt},
            {Text::kExportSizeLabel, std::nullopt},
            {Text::kExportDepthLabel, std::nullopt},
            {Text::kExportTypeLabel, std::nullopt},
            {Text::kOutlineColourButton, std::nullopt},
            {Text::kFillColourButton, std::nullopt},
            {Text::kSwapColoursButton, std::nullopt},
            {Text::kEditorCellsLabel, std::nullopt},
            {Text::kEditorNeighboursLabel, std::nullopt}};
        for (const carpet::menu::MenuItem& item : carpet::menu::PageMenu()) {
            // A separator line has no caption to translate.
            if (item.command != Command::kLine) {
                captions.emplace_back(item.caption, item.shortcut);
            }
        }
        // Get without a language argument reads the current language, which is state shared by the
        // whole program, so it is switched for the captions of this round.
        carpet::texts::SetLanguage(language);
        for (const auto& [text, shortcut] : captions) {
            const std::string_view caption = carpet::texts::Get(text);
            // Each entry is an array: the caption's markup, its access key and, for a menu item,
            // the shortcut.
            json += (first ? "" : ", ") + Json(TextId(text)) + ": [" + Json(CaptionHtml(caption)) +
                    ", " + Json(std::string(1, carpet::texts::AccessKey(caption)));
            // This tests whether there is a shortcut entry, not whether it is empty: a menu item
            // without a shortcut still gets its third element, while the buttons and labels, with
            // std::nullopt, have two.
            if (shortcut) {
                json += ", " + Json(carpet::menu::ShownShortcut(*shortcut));
            }
            json += "]";
            first = false;
        }
        // Back to English before anything else is built: MakeSite reads the manifest's name and
        // description from the current language after this function has run.
        carpet::texts::SetLanguage("en");
        json += "}}";
    }
    return json + "\n}";
}

// The page's menu, in the table's order: each item's element id is the script's name for it.
std::string PageMenuHtml() {
    // These ids are a contract with the page's script. A command added to the page's menu needs a
    // row here, because one that is not found gets an empty id.
    const std::pair<Command, const char*> ids[] = {{Command::kCopyPicture, "CopyItem"},
                                                   {Command::kSavePicture, "SaveItem"},
                                                   {Command::kSaveSvg, "SaveSvgItem"},
                                                   {Command::kOpenPicture, "OpenItem"},
                                                   {Command::kEditPattern, "EditPatternItem"},
                                                   {Command::kPreviousCarpet, "PreviousItem"},
                                                   {Command::kNextCarpet, "NextItem"},
                                                   {Command::kCopyLink, "CopyLinkItem"},
                                                   {Command::kShare, "ShareItem"},
                                                   {Command::kAbout, "AboutItem"},
                                                   {Command::kExportPicture, "ExportItem"},
                                                   {Command::kPrint, "PrintItem"},
                                                   {Command::kDownloadForScreen, "ScreenItem"}};
    std::string html;
    for (const carpet::menu::MenuItem& item : carpet::menu::PageMenu()) {
        if (item.command == Command::kLine) {
            html += "  <hr>\n";
            continue;
        }
        const char* id = "";
        // The loop runs through to the end and keeps the matching name; as each command stands in
        // the table once, the order of the rows does not matter.
        for (const auto& [command, name] : ids) {
            id = command == item.command ? name : id;
        }
        const std::string_view caption = carpet::texts::Get(item.caption);
        // Items that are not always enabled start out disabled in the markup. The data-caption id
        // is the one PageTexts uses as its key, which is how a caption is found again in another
        // language.
        html += "  <button id=\"" + std::string(id) +
                "\" type=\"button\" role=\"menuitem\" tabindex=\"-1\"" +
                KeysAttributes(caption, &item) +
                (item.enabled == carpet::menu::EnabledWhen::kAlways ? "" : " disabled") +
                " data-caption=\"" + std::string(TextId(item.caption)) + "\"><span>" +
                CaptionHtml(caption) + "</span><kbd>" +
                Html(carpet::menu::ShownShortcut(item.shortcut)) + "</kbd></button>\n";
    }
    return html;
}

// What the page, the manifest and the service worker take from the windows' constants.
Values LayoutValues() {
    const auto px = [](int value) { return std::to_string(value) + "px"; };
    // The keys are the names the templates use for their placeholders, so renaming one here means
    // renaming it in the templates too. Values are escaped at this point, as they are put in
    // place.
    Values values;
    values["TITLE"] = Html(form1::kFormCaption);
    values["NAME"] = Html(Text::kProgramTitle);
    values["VERSION"] = CARPET_VERSION;
    values["VERSION_LINE"] =
        Html(carpet::texts::Format(Text::kVersionLine, {{"version", CARPET_VERSION}}));
    values["LICENCE"] = Html(Text::kLicenceLine);
    values["COPYRIGHT"] = Html(carpet::texts::CopyrightLine());
    values["SUMMARY"] = Html(Text::kProgramSummary);
    values["HOMEPAGE"] = Html(CARPET_HOMEPAGE_URL);
    values["FORM_BOX"] =
        "width: " + px(form1::kForm.width) + "; height: " + px(form1::kForm.height);
    const auto box = [&](const form1::Bounds& b) {
        return "left: " + px(b.left) + "; top: " + px(b.top) + "; width: " + px(b.width) +
               "; height: " + px(b.height);
    };
    values["PAINTBOX_BOX"] = box(form1::kPaintBox);
    values["PAINTBOX_WIDTH"] = std::to_string(form1::kPaintBox.width);
    values["PAINTBOX_HEIGHT"] = std::to_string(form1::kPaintBox.height);
    values["BUTTON_BOX"] = box(form1::kButton);
    values["BUTTON_CAPTION"] = Html(form1::kButtonCaption);
    // The menu's button for touch screens: Button1's column, level with the drawing area's
    // foot, far from Button1's touch target and clear of the carpet.
    form1::Bounds menu_button = form1::kButton;
    // Lines up the two lower edges. With a drawing area at top 10 and 300 high, and a button 25
    // high, the top would be 10 + 300 - 25 = 285, and both would end at 310. Left, width and
    // height stay those of the copied button.
    menu_button.top = form1::kPaintBox.top + form1::kPaintBox.height - form1::kButton.height;
    values["MENU_BUTTON_BOX"] = box(menu_button);
    values["MENU_BUTTON_CAPTION"] = Html(Text::kMenuButton);
    values["BUTTON_FACE"] = CssColour(carpet::kButtonFace);
    values["PAGE_BACKGROUND"] = CssColour(kPageBackground);
    values["DARK_PAGE_BACKGROUND"] = CssColour(kDarkPageBackground);
    values["MENU_ITEMS"] = PageMenuHtml();
    const std::string_view ok = carpet::texts::Get(Text::kOkButton);
    values["OK_CAPTION"] = CaptionHtml(ok);
    values["OK_KEY"] = Html(std::string(1, carpet::texts::AccessKey(ok)));
    values["AREA_NAME"] = Html(Text::kAreaName);
    values["AREA_LABEL"] = Html(Text::kAreaLabel);
    values["OPEN_FAILED_TITLE"] = Html(Text::kOpenFailedTitle);
    values["OPEN_FAILED_TEXT"] = Html(Text::kOpenFailedText);
    values["COPY_FAILED_TITLE"] = Html(Text::kCopyFailedTitle);
    values["LINK_FAILED_TITLE"] = Html(Text::kLinkNotCopiedTitle);
    values["SHARE_FAILED_TITLE"] = Html(Text::kShareFailedTitle);
    values["DESCRIPTION"] = Html(Text::kPageDescription);
    values["NEEDS_SCRIPTS"] = Html(Text::kPageNeedsScripts);
    values["EXPORT_TITLE"] = Html(Text::kExportDialogTitle);
    values["EXPORT_FAILED_TITLE"] = Html(Text::kExportFailedTitle);
    values["EXPORT_PROGRESS"] = Html(Text::kExportProgressText);
    values["EXPORT_DEPTH_AUTO"] = Html(Text::kAutoDepth);
    values["OUTLINE_COLOUR_NAMED"] = Html(Text::kOutlineColourNamed);
    values["FILL_COLOUR_NAMED"] = Html(Text::kFillColourNamed);
    values["CANCEL_CAPTION"] = Html(Text::kCancelButton);
    values["PNG_FILTER"] = Html(Text::kPngFilter);
    values["SVG_FILTER"] = Html(Text::kSvgFilter);
    values["EDITOR_TITLE"] = Html(Text::kEditorTitle);
    values["EDITOR_PREVIEW"] = Html(Text::kEditorPreviewLabel);
    // The editor's group labels: a letter alone (or with Alt) takes the focus into the group.
    for (const auto& [name, text] :
         {std::pair{"EDITOR_CELLS", Text::kEditorCellsLabel},
          std::pair{"EDITOR_NEIGHBOURS", Text::kEditorNeighboursLabel}}) {
        const std::string_view caption = carpet::texts::Get(text);
        // Each name gives two values: EDITOR_CELLS becomes EDITOR_CELLS_LABEL, with the letter
        // underlined, and EDITOR_CELLS_KEY, the bare letter. Both come from the same caption, so
        // they cannot disagree.
        values[std::string(name) + "_LABEL"] = CaptionHtml(caption);
        values[std::string(name) + "_KEY"] =
            Html(std::string(1, carpet::texts::AccessKey(caption)));
    }
    // A label or a button shows its letter underlined; Alt and the letter (the browser's
    // access key) reach its field or press the button.
    for (const auto& [name, text] : {std::pair{"EXPORT_SIZE", Text::kExportSizeLabel},
                                     std::pair{"EXPORT_DEPTH", Text::kExportDepthLabel},
                                     std::pair{"EXPORT_TYPE", Text::kExportTypeLabel},
                                     std::pair{"OUTLINE_COLOUR", Text::kOutlineColourButton},
                                     std::pair{"FILL_COLOUR", Text::kFillColourButton},
                                     std::pair{"SWAP_COLOURS", Text::kSwapColoursButton}}) {
        const std::string_view caption = carpet::texts::Get(text);
        values[std::string(name) + "_LABEL"] = CaptionHtml(caption);
        values[std::string(name) + "_KEY"] =
            Html(std::string(1, carpet::texts::AccessKey(caption)));
    }
    values["MIN_SIZE"] = std::to_string(carpet::kMinPictureSize);
    values["MAX_SIZE"] = std::to_string(carpet::kMaxPictureSize);
    // A literal, unlike its neighbours: it does not follow the two limits above and has to stay
    // between them if they change.
    values["FIRST_SIZE"] = "4096";
    values["MAX_DEPTH"] = std::to_string(carpet::kMaxDepth);
    values["OK_ID"] = std::string(TextId(Text::kOkButton));
    // The ids let the page's elements name their texts, and each must be a key that PageTexts
    // writes, among its texts or its captions. The list's type is spelled out because nested
    // braces alone give the loop nothing to deduce it from.
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, Text>>{
             {"NAME_ID", Text::kProgramTitle},
             {"VERSION_ID", Text::kVersionLine},
             {"SUMMARY_ID", Text::kProgramSummary},
             {"LICENCE_ID", Text::kLicenceLine},
             {"AREA_NAME_ID", Text::kAreaName},
             {"AREA_LABEL_ID", Text::kAreaLabel},
             {"OPEN_FAILED_TITLE_ID", Text::kOpenFailedTitle},
             {"OPEN_FAILED_TEXT_ID", Text::kOpenFailedText},
             {"COPY_FAILED_TITLE_ID", Text::kCopyFailedTitle},
             {"LINK_FAILED_TITLE_ID", Text::kLinkNotCopiedTitle},
             {"SHARE_FAILED_TITLE_ID", Text::kShareFailedTitle},
             {"MENU_BUTTON_ID", Text::kMenuButton},
             {"DESCRIPTION_ID", Text::kPageDescription},
             {"EXPORT_TITLE_ID", Text::kExportDialogTitle},
             {"EXPORT_FAILED_TITLE_ID", Text::kExportFailedTitle},
             {"EXPORT_PROGRESS_ID", Text::kExportProgressText},
             {"EXPORT_DEPTH_AUTO_ID", Text::kAutoDepth},
             {"CANCEL_ID", Text::kCancelButton},
             {"PNG_FILTER_ID", Text::kPngFilter},
             {"SVG_FILTER_ID", Text::kSvgFilter},
             {"EXPORT_SIZE_ID", Text::kExportSizeLabel},
             {"EXPORT_DEPTH_ID", Text::kExportDepthLabel},
             {"EXPORT_TYPE_ID", Text::kExportTypeLabel},
             {"OUTLINE_COLOUR_ID", Text::kOutlineColourButton},
             {"FILL_COLOUR_ID", Text::kFillColourButton},
             {"SWAP_COLOURS_ID", Text::kSwapColoursButton},
             {"OUTLINE_COLOUR_NAMED_ID", Text::kOutlineColourNamed},
             {"FILL_COLOUR_NAMED_ID", Text::kFillColourNamed},
             {"EDITOR_TITLE_ID", Text::kEditorTitle},
             {"EDITOR_PREVIEW_ID", Text::kEditorPreviewLabel},
             {"EDITOR_CELLS_ID", Text::kEditorCellsLabel},
             {"EDITOR_NEIGHBOURS_ID", Text::kEditorNeighboursLabel}}) {
        values[name] = std::string(TextId(text));
    }
    // Goes in without Html, since it is script and not markup; Json has already written each '<'
    // as an escape.
    values["TEXTS"] = PageTexts();
    return values;
}

// Everything for the site is built in memory first, and its files are written only once all
// templates are filled, so a missing input or a failed template leaves the site's files as they
// were. The single page comes last and reuses the same values with three of them replaced. The
// first failure ends the run with its reason in *err.
bool MakeSite(const std::string& source, const std::string& site, const std::string& single,
              const std::string& script_path, std::string* err) {
    std::string page_template, page_script, worker_template, module;
    if (!ReadWhole(source + "/index.html.in", &page_template, err) ||
        !ReadWhole(script_path, &page_script, err) ||
        !ReadWhole(source + "/sw.js.in", &worker_template, err) ||
        !ReadWhole(site + "/carpet.js", &module, err)) {
        return false;
    }
    for (const std::string* script : {&page_script, &module}) {
        // An HTML parser ends a script element at this text even inside a string literal, so the
        // rest of the script would spill into the page. Both scripts are checked before anything
        // is written.
        if (script->find("</script") != std::string::npos) {
            *err = "a script holds </script and cannot be put inline";
            return false;
        }
    }

    Values values = LayoutValues();
    // The map sorts by name, so the checksum and the cache list below come out the same for the
    // same files, whatever the order they are added in.
    std::map<std::string, std::string> files;  // the site's files but index.html and sw.js
    files["page.js"] = page_script;
    files["carpet.js"] = module;
    files["icon.svg"] = carpet::IconSvg(kSvgIconSize);
    files[IconName(kFaviconSize)] = IconPng(kFaviconSize);
    for (const int size : kAppIconSizes) {
        files[IconName(size)] = IconPng(size);
    }
    files[kMaskableIconName] = MaskableIconPng(kMaskableIconSize);
    std::string manifest_template;
    // Fill writes straight into the map's new entry. On failure the function returns before any
    // file is written, so a half-made entry goes nowhere.
    if (!ReadWhole(source + "/manifest.webmanifest.in", &manifest_template, err) ||
        !Fill(manifest_template,
              web_site::ManifestValues(carpet::texts::Get(Text::kProgramTitle),
                                       carpet::texts::Get(Text::kPageDescription),
                                       CssColour(kPageBackground)),
              &files["manifest.webmanifest"], err)) {
        return false;
    }

    // The site: files beside each other, installable, cached by the service worker.
    values["SERVICE_WORKER"] = " data-service-worker=\"sw.js\"";
    // These links are relative and use the same names as the map's entries. The touch icon is the
    // first of kAppIconSizes, icon-192.png.
    values["HEAD_LINKS"] =
        "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
        "<link rel=\"icon\" href=\"icon.svg\" type=\"image/svg+xml\">\n"
        "<link rel=\"icon\" href=\"" +
        IconName(kFaviconSize) + "\" sizes=\"32x32\" type=\"image/png\">\n" +
        "<link rel=\"apple-touch-icon\" href=\"" + IconName(kAppIconSizes[0]) + "\">";
    // Plain script elements run in document order, so carpet.js has started before page.js runs.
    values["SCRIPTS"] = "<script src=\"carpet.js\"></script>\n<script src=\"page.js\"></script>";
    std::string page;
    if (!Fill(page_template, values, &page, err)) {
        return false;
    }
    // Added before the loop below, so that the page counts in the checksum and is in the cache
    // list.
    files["index.html"] = page;

    // A new cache whenever any file changes, so a visit after an update takes it.
    std::string everything;
    // The folder's own address comes first, as a visit to it is a different request from one for
    // index.html. The list then reads "./", "carpet.js", "icon-192.png" and so on.
    std::string list = "\"./\"";
    for (const auto& [name, bytes] : files) {
        // The zero character keeps a name apart from its contents; without it, moving a character
        // from one to the other would leave the checksum unchanged.
        everything += name + '\0' + bytes;
        list += ", \"" + name + "\"";
    }
    // Eight hexadecimal digits and the terminating zero. Leading zeros are kept, so a checksum of
    // 0x1a2b gives 00001a2b.
    char digest[9];
    std::snprintf(digest, sizeof digest, "%08x",
                  static_cast<unsigned>(carpet::png_chunks::Crc32(everything)));
    values["CACHE_NAME"] = std::string("carpet-") + CARPET_VERSION + "-" + digest;
    values["CACHED_FILES"] = list;
    // The service worker comes after the loop because it contains the checksum and so cannot be
    // part of it. For the same reason it is absent from its own list of cached files. From here on
    // it is in the map and is written with the rest.
    if (!Fill(worker_template, values, &files["sw.js"], err)) {
        return false;
    }
    // carpet.js is written back over itself with the bytes read from it.
    for (const auto& [name, bytes] : files) {
        if (!WriteWhole(site + "/" + name, bytes, err)) {
            return false;
        }
    }

    // One file to host or open from disk: no service worker, everything inline.
    values["SERVICE_WORKER"] = "";
    // The icons become data addresses so that the page needs no file beside it; the manifest and
    // the touch icon, which are separate files, are left out.
    values["HEAD_LINKS"] =
        "<link rel=\"icon\" href=\"data:image/svg+xml;base64," + Base64(files["icon.svg"]) +
        "\" type=\"image/svg+xml\">\n<link rel=\"icon\" href=\"data:image/png;base64," +
        Base64(files[IconName(kFaviconSize)]) + "\" sizes=\"32x32\" type=\"image/png\">";
    // Same order as on the site, the module before the page's script. This is where the earlier
    // check for "</script" is needed.
    values["SCRIPTS"] =
        "<script>\n" + module + "\n</script>\n<script>\n" + page_script + "\n</script>";
    std::string single_page;
    // The file is written only if the template could be filled, so a failure there leaves an older
    // single page in place.
    return Fill(page_template, values, &single_page, err) && WriteWhole(single, single_page, err);
}

}  // namespace

// The exit status tells a build the two failures apart: 2 for a wrong number of arguments, 1 when
// making the site failed, with the reason on the error stream. The count of 5 is the program's
// name and its four arguments.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make-site SOURCE_DIR SITE_DIR SINGLE_FILE PAGE_SCRIPT\n";
        return 2;
    }
    std::string error;
    if (!MakeSite(argv[1], argv[2], argv[3], argv[4], &error)) {
        std::cerr << "make-site: " << error << '\n';
        return 1;
    }
    return 0;
}
