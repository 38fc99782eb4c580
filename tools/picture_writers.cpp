#include "picture_writers.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <csetjmp>
#include <stdexcept>
#include <vector>

#include "carpet/area.hpp"
#include "carpet/palette_image.hpp"

namespace render {

namespace {

// Bytes are handed on in blocks of this size, not one write a rectangle.
constexpr std::size_t kBlock = 64 * 1024;

class BufferedSink {
  public:
    explicit BufferedSink(ByteSink sink) : sink_(std::move(sink)) { buffer_.reserve(kBlock + 256); }
    void Append(std::string_view bytes) {
        buffer_ += bytes;
        if (buffer_.size() >= kBlock) {
            Flush();
        }
    }
    void AppendNumber(std::int64_t value) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        buffer_.append(text, end);
    }
    void Flush() {
        if (!buffer_.empty()) {
            sink_(buffer_);
            buffer_.clear();
        }
    }

  private:
    ByteSink sink_;
    std::string buffer_;
};

// Remembers the last pass, for the recipe.
class RecipeKeeper {
  public:
    void Keep(const carpet::Pattern& pattern, std::optional<std::uint32_t> tick_count) {
        pattern_ = pattern;
        tick_count_ = tick_count;
    }
    carpet::recipe::Entries Entries() const {
        return carpet::recipe::Describe(pattern_, tick_count_, SoftwareName());
    }

  private:
    carpet::Pattern pattern_;
    std::optional<std::uint32_t> tick_count_;
};

class RectsWriter final : public PassWriter {
  public:
    explicit RectsWriter(ByteSink sink) : out_(std::move(sink)) {}
    void BeginPass(const carpet::Pattern&, std::optional<std::uint32_t>) override {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        out_.AppendNumber(X1);
        out_.Append(" ");
        out_.AppendNumber(Y1);
        out_.Append(" ");
        out_.AppendNumber(X2);
        out_.Append(" ");
        out_.AppendNumber(Y2);
        out_.Append("\n");
    }
    void Finish() override { out_.Flush(); }

  private:
    BufferedSink out_;
};

class PatternWriter final : public PassWriter {
  public:
    explicit PatternWriter(ByteSink sink) : out_(std::move(sink)) {}
    void BeginPass(const carpet::Pattern& pattern, std::optional<std::uint32_t>) override {
        out_.Append(pattern.ToBits());
        out_.Append("\n");
    }
    bool WantsRectangles() const override { return false; }
    void Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void Finish() override { out_.Flush(); }

  private:
    BufferedSink out_;
};

std::string HexColour(carpet::Pixel pixel) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += kDigits[(pixel >> shift) & 0xFu];
    }
    return text;
}

// Escapes text for an XML attribute or element.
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

class SvgWriter final : public PassWriter {
  public:
    explicit SvgWriter(ByteSink sink) : out_(std::move(sink)) {
        const std::string w = std::to_string(carpet::kAreaWidth);
        const std::string h = std::to_string(carpet::kAreaHeight);
        out_.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        out_.Append("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n");
        out_.Append("<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
                    HexColour(carpet::kButtonFace) + "\"/>\n");
        out_.Append("<g fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1\">\n");
    }
    void BeginPass(const carpet::Pattern& pattern,
                   std::optional<std::uint32_t> tick_count) override {
        recipe_.Keep(pattern, tick_count);
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        // The stroke is centred half a pixel inside, so outline and fill cover exactly
        // the pixels X1..X2-1 and Y1..Y2-1 that the window shows.
        const std::int64_t left = std::min(X1, X2);
        const std::int64_t top = std::min(Y1, Y2);
        const std::int64_t right = std::max(X1, X2);
        const std::int64_t bottom = std::max(Y1, Y2);
        if (right - left < 1 || bottom - top < 1) {
            return;
        }
        if (right - left == 1 || bottom - top == 1) {
            // All outline: a one-pixel line.
            out_.Append("<rect x=\"");
            out_.AppendNumber(left);
            out_.Append("\" y=\"");
            out_.AppendNumber(top);
            out_.Append("\" width=\"");
            out_.AppendNumber(right - left);
            out_.Append("\" height=\"");
            out_.AppendNumber(bottom - top);
            out_.Append("\" fill=\"#000000\" stroke=\"none\"/>\n");
            return;
        }
        out_.Append("<rect x=\"");
        out_.Append(PixelCentre(left));
        out_.Append("\" y=\"");
        out_.Append(PixelCentre(top));
        out_.Append("\" width=\"");
        out_.AppendNumber(right - left - 1);
        out_.Append("\" height=\"");
        out_.AppendNumber(bottom - top - 1);
        out_.Append("\"/>\n");
    }
    void Finish() override {
        out_.Append("</g>\n<metadata>\n");
        for (const auto& [key, value] : recipe_.Entries()) {
            out_.Append("<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"" + XmlText(key) +
                        "\" value=\"" + XmlText(value) + "\"/>\n");
        }
        out_.Append("</metadata>\n</svg>\n");
        out_.Flush();
    }

  private:
    BufferedSink out_;
    RecipeKeeper recipe_;
};

class PngWriter final : public PassWriter {
  public:
    explicit PngWriter(ByteSink sink) : sink_(std::move(sink)) {}
    void BeginPass(const carpet::Pattern& pattern,
                   std::optional<std::uint32_t> tick_count) override {
        recipe_.Keep(pattern, tick_count);
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        area_.Rectangle(X1, Y1, X2, Y2);
    }
    void Finish() override { sink_(EncodePalettePng(area_, recipe_.Entries())); }

  private:
    ByteSink sink_;
    carpet::RasterCanvas area_;
    RecipeKeeper recipe_;
};

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// libpng reports errors by longjmp; each encoder keeps its C++ objects outside of it.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWrite() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (info == nullptr) {
            png_destroy_write_struct(&png, &info);
            throw std::runtime_error("the PNG encoder failed");
        }
    }
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
    PngWrite(const PngWrite&) = delete;
    PngWrite& operator=(const PngWrite&) = delete;
};

}  // namespace

std::string SoftwareName() {
    return carpet::recipe::Software("carpet-render");
}

std::unique_ptr<PassWriter> MakeWriter(Format format, ByteSink sink) {
    switch (format) {
        case Format::kPng:
            return std::make_unique<PngWriter>(std::move(sink));
        case Format::kSvg:
            return std::make_unique<SvgWriter>(std::move(sink));
        case Format::kPattern:
            return std::make_unique<PatternWriter>(std::move(sink));
        case Format::kRects:
            break;
    }
    return std::make_unique<RectsWriter>(std::move(sink));
}

std::string PixelCentre(std::int64_t x) {
    // Below zero x + 0.5 is -((-x - 1) + 0.5): -3 gives "-2.5", -1 gives "-0.5".
    char text[32];
    char* end = text;
    if (x < 0) {
        *end++ = '-';
        x = -(x + 1);
    }
    end = std::to_chars(end, text + sizeof text - 2, x).ptr;
    *end++ = '.';
    *end++ = '5';
    return std::string(text, end);
}

std::string EncodePalettePng(const carpet::RasterCanvas& area,
                             const carpet::recipe::Entries& text) {
    carpet::PaletteImage image = carpet::ToPaletteImage(area);
    std::vector<png_text> chunks;
    std::vector<std::string> strings;
    strings.reserve(text.size() * 2);
    for (const auto& [key, value] : text) {
        strings.push_back(key);
        strings.push_back(value);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = strings[2 * i].data();
        chunk.text = strings[2 * i + 1].data();
        chunk.text_length = strings[2 * i + 1].size();
        chunks.push_back(chunk);
    }

    std::string bytes;
    PngWrite write;
    std::vector<png_bytep> rows(static_cast<std::size_t>(area.Height()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image.rows.data() + y * image.stride;
    }
    png_color palette[3];
    for (std::size_t i = 0; i < image.colours.size(); ++i) {
        const carpet::Pixel colour = image.colours[i];
        palette[i] = {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                      static_cast<png_byte>(colour)};
    }
    if (setjmp(png_jmpbuf(write.png)) != 0) {
        throw std::runtime_error("the PNG encoder failed");
    }
    png_set_write_fn(write.png, &bytes, AppendToString, nullptr);
    png_set_compression_level(write.png, 9);
    // Filters do nothing for palette images but cost time; every index is valid.
    png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_check_for_invalid_index(write.png, 0);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(area.Width()),
                 static_cast<png_uint_32>(area.Height()), 2, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(write.png, write.info, palette, 3);
    if (!chunks.empty()) {
        png_set_text(write.png, write.info, chunks.data(), static_cast<int>(chunks.size()));
    }
    png_set_rows(write.png, write.info, rows.data());
    png_write_png(write.png, write.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return bytes;
}

std::string EncodeRgbaPng(const carpet::RasterCanvas& area) {
    std::string bytes;
    const auto width = static_cast<std::size_t>(area.Width());
    std::vector<png_byte> rgba(width * 4 * static_cast<std::size_t>(area.Height()), 0xFF);
    std::vector<png_bytep> rows(static_cast<std::size_t>(area.Height()));
    for (int y = 0; y < area.Height(); ++y) {
        png_byte* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        rows[static_cast<std::size_t>(y)] = row;
        for (std::size_t x = 0; x < width; ++x) {
            const carpet::Pixel pixel = area.At(static_cast<int>(x), y);
            row[4 * x] = static_cast<png_byte>(pixel >> 16);
            row[4 * x + 1] = static_cast<png_byte>(pixel >> 8);
            row[4 * x + 2] = static_cast<png_byte>(pixel);
        }
    }
    PngWrite write;
    if (setjmp(png_jmpbuf(write.png)) != 0) {
        throw std::runtime_error("the PNG encoder failed");
    }
    png_set_write_fn(write.png, &bytes, AppendToString, nullptr);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(area.Width()),
                 static_cast<png_uint_32>(area.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(write.png, write.info, rows.data());
    png_write_png(write.png, write.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return bytes;
}

}  // namespace render
