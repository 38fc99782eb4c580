/*
 * Builds a carpet picture as SVG text by appending to a string. A document is Header, then
 * rectangles, then Footer: the header leaves a g element open whose fill and stroke the rectangles
 * inherit, and the footer closes it, so the parts make well-formed XML in that order. Picture
 * makes a document of the drawing area by giving DrawPicture a canvas that writes into the string.
 * Recipe entries go into a metadata element in the header or the footer.
 */
#include "carpet/svg_picture.hpp"

#include <algorithm>
#include <charconv>

#include "carpet/area.hpp"
#include "carpet/carpet.hpp"

namespace carpet::svg {

namespace {

// Writes the low 24 bits as six hexadecimal digits, the highest first: 0x00c0ff gives "#00c0ff".
// Bits above them are ignored.
std::string HexColour(Pixel pixel) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += kDigits[(pixel >> shift) & 0xFu];
    }
    return text;
}

// 24 bytes are enough for the longest 64-bit number, 20 characters with its sign, so std::to_chars
// cannot run out of room and its ptr is the end of the digits.
void AppendNumber(std::string& out, std::int64_t value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Appends rectangles to a string, for DrawPicture.
class SvgCanvas final : public Canvas {
  public:
    explicit SvgCanvas(std::string& out) : out_(out) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        AppendRectangle(out_, X1, Y1, X2, Y2);
    }

  private:
    std::string& out_;
};

// The recipe's entries in a <metadata> element; nothing when there are none.
std::string Metadata(const recipe::Entries& entries) {
    if (entries.empty()) {
        return {};
    }
    std::string out = "<metadata>\n";
    for (const auto& [key, value] : entries) {
        // Each entry declares the carpet prefix itself, so the elements around it need no
        // declaration.
        out += "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"" + XmlText(key) +
               "\" value=\"" + XmlText(value) + "\"/>\n";
    }
    return out + "</metadata>\n";
}

}  // namespace

std::string Header(int width, int height, Pixel background) {
    return Header(width, height, background, {});
}

std::string Header(int width, int height, Pixel background, const recipe::Entries& entries) {
    return Header(width, height, background, Colours{}, entries);
}

std::string Header(int width, int height, Pixel background, const Colours& colours,
                   const recipe::Entries& entries) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    // The background comes before the group so that it lies under the squares and takes no stroke.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\" shape-rendering=\"crispEdges\">\n" + Metadata(entries) + "<rect width=\"" + w +
           "\" height=\"" + h + "\" fill=\"" + HexColour(background) + "\"/>\n<g fill=\"" +
           HexColour(colours.fill) + "\" stroke=\"" + HexColour(colours.outline) +
           "\" stroke-width=\"1\">\n";
}

void AppendRectangle(std::string& out, std::int32_t X1, std::int32_t Y1, std::int32_t X2,
                     std::int32_t Y2, Pixel outline) {
    // The stroke is centred half a pixel inside, so outline and fill cover exactly the
    // pixels X1..X2-1 and Y1..Y2-1 that the window shows.
    const std::int64_t left = std::min(X1, X2);
    const std::int64_t top = std::min(Y1, Y2);
    const std::int64_t right = std::max(X1, X2);
    const std::int64_t bottom = std::max(Y1, Y2);
    // The 64-bit differences cannot overflow, whatever the corners.
    if (right - left < 1 || bottom - top < 1) {
        return;
    }
    // With the stroke half a pixel inside, such a rectangle would have a width or height of 0,
    // which SVG does not draw.
    if (right - left == 1 || bottom - top == 1) {
        // All outline: a one-pixel line.
        out += "<rect x=\"";
        AppendNumber(out, left);
        out += "\" y=\"";
        AppendNumber(out, top);
        out += "\" width=\"";
        AppendNumber(out, right - left);
        out += "\" height=\"";
        AppendNumber(out, bottom - top);
        out += "\" fill=\"";
        out += HexColour(outline);
        out += "\" stroke=\"none\"/>\n";
        return;
    }
    out += "<rect x=\"";
    out += PixelCentre(left);
    out += "\" y=\"";
    out += PixelCentre(top);
    out += "\" width=\"";
    // X from 10 to 15 gives x 10.5 and width 4; the stroke adds half a pixel on both sides and
    // fills 10 to 15.
    AppendNumber(out, right - left - 1);
    out += "\" height=\"";
    AppendNumber(out, bottom - top - 1);
    out += "\"/>\n";
}

std::string Footer(const recipe::Entries& entries) {
    return "</g>\n" + Metadata(entries) + "</svg>\n";
}

std::string Picture(const Pattern& pattern, const recipe::Entries& entries) {
    std::string out = Header(kAreaWidth, kAreaHeight, kButtonFace, entries);
    SvgCanvas canvas(out);
    DrawPicture(canvas, pattern);
    return out + Footer({});
}

std::string PixelCentre(std::int64_t x) {
    // Below zero x + 0.5 is -((-x - 1) + 0.5): -3 gives "-2.5", -1 gives "-0.5".
    char text[32];
    char* end = text;
    if (x < 0) {
        *end++ = '-';
        // Adding 1 before the sign change keeps the smallest 64-bit number from overflowing.
        x = -(x + 1);
    }
    end = std::to_chars(end, text + sizeof text - 2, x).ptr;
    *end++ = '.';
    *end++ = '5';
    return std::string(text, end);
}

// Apostrophes stay as they are, so the result fits double-quoted attributes.
std::string XmlText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace carpet::svg
