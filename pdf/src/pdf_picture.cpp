#include "pdf/pdf_picture.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "codec/parallel_deflate.hpp"

#include "carpet/texts.hpp"

namespace pdf {

namespace {

// The squares are written in quarter pixels, as whole numbers: each edge is moved one
// quarter into the pixel it belongs to, since poppler fills, without antialiasing, every
// pixel that a span touches, its far edge included. An edge on a pixel boundary would
// take the next pixel too; a quarter in, neither that nor the readers' float arithmetic
// (Ghostscript's is single precision) can tip it out of the pixel the window paints.
constexpr std::int64_t kUnitsPerPixel = 4;

// Squares gathered into one path before it is filled: readers keep a path's points until
// it is filled, and fill a long path no slower than many short ones.
constexpr int kSquaresPerFill = 1024;

// The content stream's deflate: zlib's default level, the 32 KiB of text before a chunk
// as its dictionary, and chunks of text of a size that makes the joins cost nothing to
// speak of.
constexpr int kLevel = 6;
constexpr std::size_t kDictionary = std::size_t{32} << 10;
constexpr std::size_t kChunkText = 512 * 1024;
// Workers past these the caller's drawing cannot keep busy; each holds two chunks at most,
// so memory stays within a few tens of MB on any machine.
constexpr int kMostWorkers = 16;

// Objects in the order they are written: the content stream goes out as it is made, its
// length after it, so the page is never held whole.
enum Object : int { kCatalog = 1, kPages, kPage, kContents, kContentsLength, kInfo, kObjects };

// Appends a number's decimal digits.
void AppendNumber(std::string& out, std::int64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// The shortest decimal that reads back as this double, never in exponent form, which
// PDF has not.
void AppendReal(std::string& out, double number) {
    char digits[400];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed).ptr;
    out.append(digits, end);
}

// The side of the page in points for pixels at dpi, in millionths: readers make the
// raster the ceiling of what they read times dpi / 72, so the side is the largest
// six-decimal number short of the pixels, by a millionth of a point at most and by far
// more than the readers' rounding in reading it.
std::string PageSide(std::int32_t pixels, std::int32_t dpi) {
    constexpr std::int64_t kMillionthsPerInch = 72'000'000;
    const std::int64_t millionths = (pixels * kMillionthsPerInch - 1) / dpi;
    std::string side;
    AppendNumber(side, millionths / 1'000'000);
    std::string fraction = std::to_string(millionths % 1'000'000 + 1'000'000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) {
        side += '.' + fraction;
    }
    return side;
}

// The next code point of UTF-8 text, U+FFFD for a byte that starts none.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) {
        return U'\uFFFD';
    }
    char32_t code = lead & (0x3F >> length);
    for (int i = 0; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        code = (code << 6) | (next & 0x3F);
    }
    at += length;
    return code <= 0x10FFFF ? code : U'\uFFFD';
}

// A text string of the document's information: printable ASCII as it is, anything else
// as UTF-16 with its byte order mark, which every reader takes.
std::string TextString(std::string_view text) {
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    std::string out;
    if (plain) {
        out += '(';
        for (const char c : text) {
            if (c == '(' || c == ')' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + ')';
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::vector<std::uint16_t> units = {0xFEFF};
    for (std::size_t at = 0; at < text.size();) {
        const char32_t code = NextCodePoint(text, at);
        if (code >= 0x10000) {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(code));
        }
    }
    out += '<';
    for (const std::uint16_t unit : units) {
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += kHex[(unit >> shift) & 0xF];
        }
    }
    return out + '>';
}

// The file as it goes to the sink: where each object starts, and the first failure.
class PdfFile {
  public:
    PdfFile(const carpet::ByteSink& sink, std::string* err) : sink_(sink), err_(err) {}

    bool Write(std::string_view bytes) {
        if (failed_) {
            return false;
        }
        if (!sink_(bytes, err_)) {
            failed_ = true;
            return false;
        }
        written_ += bytes.size();
        return true;
    }

    bool BeginObject(Object object, std::string_view dictionary) {
        offsets_[object] = written_;
        return Write(std::to_string(object) + " 0 obj\n") && Write(dictionary);
    }

    // The objects' offsets, the trailer and the end.
    bool Finish() {
        std::string tail = "xref\n0 " + std::to_string(kObjects) + "\n0000000000 65535 f\r\n";
        for (int object = 1; object < kObjects; ++object) {
            std::string offset = std::to_string(offsets_[object]);
            tail += std::string(10 - offset.size(), '0') + offset + " 00000 n\r\n";
        }
        tail += "trailer\n<< /Size " + std::to_string(kObjects) + " /Root " +
                std::to_string(kCatalog) + " 0 R /Info " + std::to_string(kInfo) +
                " 0 R >>\nstartxref\n" + std::to_string(written_) + "\n%%EOF\n";
        return Write(tail);
    }

    // Fails the file for a reason of its own, unless the sink has given one.
    bool Fail(std::string_view reason) {
        if (!failed_) {
            failed_ = true;
            *err_ = carpet::texts::Format(carpet::texts::Text::kPdfNotMade,
                                          {{"reason", std::string(reason)}});
        }
        return false;
    }

    bool Failed() const { return failed_; }

  private:
    const carpet::ByteSink& sink_;
    std::string* err_;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    std::array<std::uint64_t, kObjects> offsets_{};
};

// The page's content stream as one zlib stream, its text deflated a chunk at a time on
// the workers while the squares are drawn, and written in order as the chunks are done:
// the same bytes for any number of workers, a few chunks held for each.
class ContentStream {
  public:
    // The caller draws; below two jobs it deflates too.
    ContentStream(PdfFile* file, int jobs)
        : file_(file),
          deflater_(kLevel, {}, std::clamp(jobs - 1, 0, kMostWorkers),
                    [this](std::string_view bytes, std::uint64_t, std::string*) {
                        return Write(bytes);
                    }) {
        text_.reserve(kChunkText + 256);
    }

    // Where the next text goes: handed on once there is a chunk of it.
    std::string& Text() { return text_; }
    void Flow() {
        if (text_.size() >= kChunkText) {
            Submit(false);
        }
    }

    // The stream's end; its length.
    bool Finish(std::uint64_t* length) {
        Submit(true);
        std::string reason;
        if (!file_->Failed() && !deflater_.Finish(&reason)) {
            file_->Fail(reason);
        }
        *length = written_;
        return !file_->Failed();
    }

  private:
    // A chunk of the text, deflated with the 32 KiB of text before it as its dictionary.
    void Submit(bool last) {
        if (file_->Failed()) {
            text_.clear();
            return;
        }
        std::string text;
        text.reserve(kChunkText + 256);
        text.swap(text_);
        std::string dictionary = std::move(dictionary_);
        const std::size_t kept = std::min(text.size(), kDictionary);
        dictionary_.assign(text, text.size() - kept, kept);
        const auto make = [text = std::move(text), dictionary = std::move(dictionary)](
                              int, codec::ChunkDeflater& chunk, std::string* err) {
            return chunk.Prime(Bytes(dictionary), err) && chunk.Add(Bytes(text), true, err);
        };
        std::string reason;
        if (!deflater_.Add(make, last, &reason)) {
            // The sink's own reason stands where it failed.
            file_->Fail(reason);
        }
    }

    static std::span<const std::uint8_t> Bytes(const std::string& text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }

    bool Write(std::string_view bytes) {
        if (!file_->Write(bytes)) {
            return false;
        }
        written_ += bytes.size();
        return true;
    }

    PdfFile* file_;
    std::string text_;
    std::string dictionary_;
    std::uint64_t written_ = 0;
    codec::OrderedDeflater deflater_;
};

// The operator that makes colour the one to fill with: black and white as greys, so that
// a black-on-white page is the same bytes as ever, any other as RGB.
std::string FillColour(carpet::Pixel colour) {
    if (colour == carpet::kBlack) {
        return "0 g\n";
    }
    if (colour == carpet::kWhite) {
        return "1 g\n";
    }
    std::string text;
    for (const int shift : {16, 8, 0}) {
        AppendReal(text, ((colour >> shift) & 0xFFu) / 255.0);
        text += ' ';
    }
    return text + "rg\n";
}

// What the squares leave is the fill inside each pass's first square, the outline on
// every square's outline: so each pass's first square is filled with the fill, and then
// every outline is a frame, its outer edge one way round and its inner edge the other,
// all of them filled with the outline together, in any order, by the non-zero rule.
class StreamPage final : public PdfPage {
  public:
    StreamPage(ContentStream* stream, const carpet::Colours& colours)
        : stream_(stream),
          fill_(FillColour(colours.fill)),
          outline_(" f\n" + FillColour(colours.outline)) {}

    void BeginPass() override {
        Fill();
        first_of_pass_ = true;
    }

    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        const std::int64_t left = std::min(X1, X2) * kUnitsPerPixel;
        const std::int64_t top = std::min(Y1, Y2) * kUnitsPerPixel;
        const std::int64_t right = std::max(X1, X2) * kUnitsPerPixel;
        const std::int64_t bottom = std::max(Y1, Y2) * kUnitsPerPixel;
        if (right - left < kUnitsPerPixel || bottom - top < kUnitsPerPixel) {
            return;
        }
        std::string& text = stream_->Text();
        // A square's line is made apart and added whole, as one copy.
        char line[2 * kRectangleChars + 2];
        // The outer edge, a quarter in from the square's.
        char* end = PutRectangle(line, left + 1, top + 1, right - left - 2, bottom - top - 2);
        if (first_of_pass_) {
            first_of_pass_ = false;
            Fill();
            text += fill_;
            text.append(line, end);
            text += outline_;
        }
        if (right - left > 2 * kUnitsPerPixel && bottom - top > 2 * kUnitsPerPixel) {
            // The inside of the outline, from its right edge leftwards: a hole in the black.
            *end++ = ' ';
            end = PutRectangle(end, right - kUnitsPerPixel + 1, top + kUnitsPerPixel - 1,
                               -(right - left - 2 * kUnitsPerPixel + 2),
                               bottom - top - 2 * kUnitsPerPixel + 2);
        }
        *end++ = '\n';
        text.append(line, end);
        if (++pending_ == kSquaresPerFill) {
            Fill();
        }
        stream_->Flow();
    }

    // Fills the outlines not yet filled.
    void Fill() {
        if (pending_ > 0) {
            stream_->Text() += "f\n";
            pending_ = 0;
        }
    }

  private:
    // The most that "x y width height re" takes.
    static constexpr std::size_t kRectangleChars = 4 * 21 + 2;

    // Writes "x y width height re" at out; where it ends.
    static char* PutRectangle(char* out, std::int64_t x, std::int64_t y, std::int64_t width,
                              std::int64_t height) {
        for (const std::int64_t number : {x, y, width, height}) {
            out = std::to_chars(out, out + 20, number).ptr;
            *out++ = ' ';
        }
        *out++ = 'r';
        *out++ = 'e';
        return out;
    }

    ContentStream* stream_;
    // The operators before a pass's first square, and after it.
    std::string fill_;
    std::string outline_;
    int pending_ = 0;
    bool first_of_pass_ = true;
};

// The document's information: the description is the title, the program the creator
// and producer, and the rest of the recipe the keywords, "key: value" apart by "; ".
// No date: the same carpet makes the same bytes.
std::string Information(const carpet::recipe::Entries& recipe) {
    std::string info = "<<";
    std::string keywords;
    for (const auto& [key, value] : recipe) {
        if (key == carpet::recipe::kDescriptionKey) {
            info += " /Title " + TextString(value);
        } else if (key == carpet::recipe::kSoftwareKey) {
            info += " /Creator " + TextString(value) + " /Producer " + TextString(value);
        } else {
            keywords += (keywords.empty() ? "" : "; ") + key + ": " + value;
        }
    }
    return info + " /Keywords " + TextString(keywords) + " >>\nendobj\n";
}

}  // namespace

bool WritePdf(const PdfFrame& frame, const carpet::recipe::Entries& recipe,
              const std::function<void(PdfPage& page)>& draw, const carpet::ByteSink& sink,
              std::string* err) {
    PdfFile file(sink, err);
    const std::string width = PageSide(frame.width, frame.dpi);
    const std::string height = PageSide(frame.height, frame.dpi);
    // A binary comment after the version, as PDF asks, for tools that guess text.
    file.Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    file.BeginObject(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    file.BeginObject(kPages, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    file.BeginObject(kPage, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                                "] /Resources << >> /Contents 4 0 R >>\nendobj\n");
    file.BeginObject(kContents, "<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n");
    std::uint64_t length = 0;
    {
        ContentStream stream(&file, frame.jobs > 0 ? frame.jobs : codec::AvailableCores());
        std::string& text = stream.Text();
        // Units of a quarter pixel from the top left corner. The flip's offset is the
        // page's height as written, so that readers' arithmetic cancels it exactly, and
        // the scale is written to the last digit: no drift across the largest page.
        const double points_per_unit = 72.0 / (static_cast<double>(frame.dpi) * kUnitsPerPixel);
        AppendReal(text, points_per_unit);
        text += " 0 0 ";
        AppendReal(text, -points_per_unit);
        text += " 0 " + height + " cm\n";
        if (frame.background) {
            for (const int shift : {16, 8, 0}) {
                AppendReal(text, ((*frame.background >> shift) & 0xFFu) / 255.0);
                text += ' ';
            }
            text += "rg\n0 0 ";
            AppendNumber(text, frame.width * kUnitsPerPixel);
            text += ' ';
            AppendNumber(text, frame.height * kUnitsPerPixel);
            text += " re f\n";
        }
        {
            StreamPage page(&stream, frame.colours);
            draw(page);
            page.Fill();
        }
        if (!stream.Finish(&length)) {
            return false;
        }
    }
    file.Write("\nendstream\nendobj\n");
    file.BeginObject(kContentsLength, std::to_string(length) + "\nendobj\n");
    file.BeginObject(kInfo, Information(recipe));
    return file.Finish() && !file.Failed();
}

}  // namespace pdf
