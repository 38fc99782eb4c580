#include "picture_writers.hpp"

#include <algorithm>
#include <charconv>

#include "carpet/area.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "codec/parallel_deflate.hpp"
#include "codec/png_codec.hpp"
#include "codec/poster_png.hpp"
#include "pdf/pdf_picture.hpp"

namespace render {

namespace {

// Bytes are handed on in blocks of this size, not one write a rectangle.
constexpr std::size_t kBlock = 64 * 1024;
// A poster's PNG at zlib's default level: level 9 costs several times as long on a
// large picture for a file a few percent smaller.
constexpr int kPosterPngLevel = 6;

class BufferedSink {
  public:
    explicit BufferedSink(const ByteSink& sink, std::string* err) : sink_(sink), err_(err) {
        buffer_.reserve(kBlock + 256);
    }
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
            failed_ = !sink_(buffer_, err_);
        }
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

  private:
    const ByteSink& sink_;
    std::string* err_;
    std::string buffer_;
    bool failed_ = false;
};

// Hands each square on and tells progress every so many squares.
class CountingCanvas : public carpet::Canvas {
  public:
    CountingCanvas(carpet::Canvas& target, const Progress& progress, std::uint64_t total)
        : target_(target), progress_(progress), total_(total) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        target_.Rectangle(X1, Y1, X2, Y2);
        if ((++count_ & 0xFFFFu) == 0 && progress_) {
            progress_(count_, total_);
        }
    }

  private:
    carpet::Canvas& target_;
    const Progress& progress_;
    std::uint64_t total_;
    std::uint64_t count_ = 0;
};

// The count progress is told against; none is worked out when nobody is told.
std::uint64_t ProgressTotal(const std::vector<Pass>& passes, const Frame& frame,
                            const Progress& progress) {
    return progress ? CountSquares(passes, frame, UINT64_MAX) : 0;
}

// One pass's squares on the frame: the window's picture as the window draws it, or at
// another depth with the squares below a pixel left out, or the picture of a size.
void DrawPass(carpet::Canvas& canvas, const carpet::Pattern& pattern, const Frame& frame) {
    if (frame.size) {
        carpet::DrawSizedPicture(canvas, pattern, *frame.size, frame.depth);
    } else if (frame.depth == carpet::kLevels) {
        carpet::DrawPicture(canvas, pattern);
    } else {
        carpet::DrawCarpetRows(canvas, pattern, frame.depth, carpet::kSquareLow, carpet::kSquareLow,
                               carpet::kSquareHigh, carpet::kSquareHigh, 0, carpet::kAreaHeight);
    }
}

// What the file records: the last pass and the frame, where it is not the window's.
carpet::recipe::Entries Recipe(const std::vector<Pass>& passes, const Frame& frame) {
    const Pass last = passes.empty() ? Pass{} : passes.back();
    carpet::NamedCarpet named{last.pattern, last.tick_count};
    named.size = frame.size;
    if (frame.size || frame.depth != carpet::kLevels) {
        named.depth = frame.depth;
    }
    return carpet::recipe::Describe(named, carpet::recipe::Software("carpet-render"));
}

class RectsCanvas final : public carpet::Canvas {
  public:
    explicit RectsCanvas(BufferedSink& out) : out_(out) {}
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

  private:
    BufferedSink& out_;
};

class SvgCanvas final : public carpet::Canvas {
  public:
    explicit SvgCanvas(BufferedSink& out) : out_(out) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        carpet::svg::AppendRectangle(out_.Buffer(), X1, Y1, X2, Y2);
        out_.FlushWhenFull();
    }

  private:
    BufferedSink& out_;
};

// Draws every pass's squares onto canvas, stopping at the first failed write, and tells
// progress in squares.
bool ListSquares(carpet::Canvas& canvas, const BufferedSink& out, const std::vector<Pass>& passes,
                 const Frame& frame, const Progress& progress) {
    CountingCanvas counted(canvas, progress, ProgressTotal(passes, frame, progress));
    for (const Pass& pass : passes) {
        if (out.Failed()) {
            return false;
        }
        DrawPass(counted, pass.pattern, frame);
    }
    return !out.Failed();
}

bool WriteRects(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                const Progress& progress, std::string* err) {
    BufferedSink out(sink, err);
    RectsCanvas canvas(out);
    return ListSquares(canvas, out, passes, frame, progress) && out.Flush();
}

bool WritePatterns(const std::vector<Pass>& passes, const ByteSink& sink, std::string* err) {
    BufferedSink out(sink, err);
    for (const Pass& pass : passes) {
        out.Append(pass.pattern.ToBits());
        out.Append("\n");
    }
    return out.Flush();
}

bool WriteSvg(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
              const Progress& progress, std::string* err) {
    BufferedSink out(sink, err);
    const auto recipe = Recipe(passes, frame);
    // The recipe at the front, where a reader finds it without reading the squares: every
    // pass is known before the first is drawn.
    const std::int32_t width = frame.size ? *frame.size : carpet::kAreaWidth;
    const std::int32_t height = frame.size ? *frame.size : carpet::kAreaHeight;
    out.Append(carpet::svg::Header(width, height, carpet::kButtonFace, recipe));
    SvgCanvas canvas(out);
    if (!ListSquares(canvas, out, passes, frame, progress)) {
        return false;
    }
    out.Append(carpet::svg::Footer({}));
    return out.Flush();
}

// The drawing area, whole: every pass drawn onto it, as the window shows the last.
bool WriteAreaPng(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                  std::string* err) {
    carpet::RasterCanvas area;
    for (const Pass& pass : passes) {
        DrawPass(area, pass.pattern, frame);
    }
    std::string png;
    return codec::EncodePalettePng(area, Recipe(passes, frame), &png, err) && sink(png, err);
}

// A picture of its own size, as a 1-bit PNG on every thread it may use: only the last
// pass shows, since every pass's outermost square covers the whole picture.
bool WritePosterPng(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                    const Progress& progress, std::string* err) {
    codec::Poster poster;
    poster.pattern = passes.empty() ? carpet::Pattern{} : passes.back().pattern;
    poster.size = *frame.size;
    poster.depth = frame.depth;
    poster.text = Recipe(passes, frame);
    poster.level = kPosterPngLevel;
    poster.jobs = frame.jobs > 0 ? frame.jobs : codec::AvailableCores();
    const auto rows_written = [&](std::uint32_t rows, std::string*) {
        if (progress) {
            progress(rows, static_cast<std::uint64_t>(poster.size));
        }
        return true;
    };
    return codec::WritePosterPng(poster, sink, rows_written, err);
}

bool WritePdfPasses(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                    const Progress& progress, std::string* err) {
    pdf::PdfFrame page;
    page.width = frame.size.value_or(carpet::kAreaWidth);
    page.height = frame.size.value_or(carpet::kAreaHeight);
    page.dpi = frame.dpi;
    if (!frame.size) {
        page.background = carpet::kButtonFace;
    }
    const auto draw = [&](pdf::PdfPage& pdf) {
        CountingCanvas counted(pdf, progress, ProgressTotal(passes, frame, progress));
        for (const Pass& pass : passes) {
            pdf.BeginPass();
            DrawPass(counted, pass.pattern, frame);
        }
    };
    return pdf::WritePdf(page, Recipe(passes, frame), draw, sink, err);
}

}  // namespace

std::optional<std::uint64_t> SquareLimit(Format format) {
    switch (format) {
        case Format::kSvg:
        case Format::kRects:
            return kMaxListedSquares;
        case Format::kPdf:
            return kMaxPdfSquares;
        case Format::kPng:
        case Format::kPattern:
            break;
    }
    return std::nullopt;
}

std::uint64_t CountSquares(const std::vector<Pass>& passes, const Frame& frame,
                           std::uint64_t limit) {
    std::uint64_t count = 0;
    for (const Pass& pass : passes) {
        if (count >= limit) {
            break;
        }
        if (frame.size) {
            count += carpet::SquareCount(pass.pattern, *frame.size, frame.depth, limit - count);
        } else {
            count += carpet::SquareCount(pass.pattern, frame.depth, carpet::kSquareLow,
                                         carpet::kSquareLow, carpet::kSquareHigh,
                                         carpet::kSquareHigh, limit - count);
        }
    }
    return count;
}

bool WritePasses(Format format, const std::vector<Pass>& passes, const Frame& frame,
                 const ByteSink& sink, const Progress& progress, std::string* err) {
    switch (format) {
        case Format::kPng:
            return frame.size ? WritePosterPng(passes, frame, sink, progress, err)
                              : WriteAreaPng(passes, frame, sink, err);
        case Format::kSvg:
            return WriteSvg(passes, frame, sink, progress, err);
        case Format::kPdf:
            return WritePdfPasses(passes, frame, sink, progress, err);
        case Format::kPattern:
            return WritePatterns(passes, sink, err);
        case Format::kRects:
            break;
    }
    return WriteRects(passes, frame, sink, progress, err);
}

}  // namespace render
