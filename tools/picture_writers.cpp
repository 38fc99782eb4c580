#include "picture_writers.hpp"

#include <charconv>

#include "carpet/area.hpp"
#include "carpet/svg_picture.hpp"
#include "codec/png_codec.hpp"

namespace render {

namespace {

// Bytes are handed on in blocks of this size, not one write a rectangle.
constexpr std::size_t kBlock = 64 * 1024;

class BufferedSink {
  public:
    explicit BufferedSink(ByteSink sink) : sink_(std::move(sink)) { buffer_.reserve(kBlock + 256); }
    void Append(std::string_view bytes) {
        buffer_ += bytes;
        FlushWhenFull();
    }
    // For writers that append to the buffer themselves.
    std::string& Buffer() { return buffer_; }
    void FlushWhenFull() {
        if (buffer_.size() >= kBlock) {
            Flush();
        }
    }
    void AppendNumber(std::int64_t value) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        buffer_.append(text, end);
    }
    // False once a write has failed; nothing is written after that.
    bool Flush() {
        if (!buffer_.empty() && !failed_) {
            failed_ = !sink_(buffer_);
        }
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

  private:
    ByteSink sink_;
    std::string buffer_;
    bool failed_ = false;
};

// Remembers the last pass, for the recipe.
class RecipeKeeper {
  public:
    void Keep(const carpet::Pattern& pattern, std::optional<std::uint32_t> tick_count) {
        pattern_ = pattern;
        tick_count_ = tick_count;
    }
    carpet::recipe::Entries Entries() const {
        return carpet::recipe::Describe(pattern_, tick_count_,
                                        carpet::recipe::Software("carpet-render"));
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
    bool Finish() override { return out_.Flush(); }
    bool Failed() const override { return out_.Failed(); }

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
    bool Finish() override { return out_.Flush(); }
    bool Failed() const override { return out_.Failed(); }

  private:
    BufferedSink out_;
};

class SvgWriter final : public PassWriter {
  public:
    explicit SvgWriter(ByteSink sink) : out_(std::move(sink)) {
        out_.Append(
            carpet::svg::Header(carpet::kAreaWidth, carpet::kAreaHeight, carpet::kButtonFace));
    }
    void BeginPass(const carpet::Pattern& pattern,
                   std::optional<std::uint32_t> tick_count) override {
        recipe_.Keep(pattern, tick_count);
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        carpet::svg::AppendRectangle(out_.Buffer(), X1, Y1, X2, Y2);
        out_.FlushWhenFull();
    }
    bool Finish() override {
        out_.Append(carpet::svg::Footer(recipe_.Entries()));
        return out_.Flush();
    }
    bool Failed() const override { return out_.Failed(); }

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
    bool Finish() override { return sink_(codec::EncodePalettePng(area_, recipe_.Entries())); }
    // Nothing is written before the end.
    bool Failed() const override { return false; }

  private:
    ByteSink sink_;
    carpet::RasterCanvas area_;
    RecipeKeeper recipe_;
};

}  // namespace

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

}  // namespace render
