/*
 * Turns a list of passes and a frame into the bytes of one output format and hands them to a sink.
 * WritePasses picks the writer. The SVG, PDF, rectangle and window-sized PNG writers replay every
 * pass through DrawPass, each onto its own canvas, while a PNG with a size of its own is handed
 * over as an export job built from the last pass. Where progress is wanted, the squares are
 * counted before drawing starts, so that the steps have a total to be measured against.
 */
#include "picture_writers.hpp"

#include <algorithm>
#include <charconv>

#include "carpet/area.hpp"
#include "carpet/export_job.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "codec/png_codec.hpp"
#include "export/write_job.hpp"
#include "pdf/pdf_picture.hpp"

namespace render {

namespace {

using carpet::BufferedSink;
using carpet::exporting::CountedSquares;

// The passes' progress in the export's terms, told to progress where it is set.
class PassProgress {
  public:
    // With an empty progress the counter is never started and total is ignored.
    PassProgress(const Progress& progress, std::uint64_t total) {
        if (progress) {
            counter_.on_step = progress;
            counter_.Start(total);
        }
    }
    // Null stands for nobody listening. Otherwise the pointer leads into this object, so it must
    // outlive the drawing that reports to it.
    carpet::exporting::Progress* Counter() { return counter_.on_step ? &counter_ : nullptr; }

  private:
    carpet::exporting::Progress counter_;
};

// The count progress is told against; none is worked out when nobody is told.
std::uint64_t ProgressTotal(const std::vector<Pass>& passes, const Frame& frame,
                            const Progress& progress) {
    // UINT64_MAX as the limit asks for the full count. The 0 is never shown to anyone, since
    // PassProgress drops the total when progress is empty.
    return progress ? CountSquares(passes, frame, UINT64_MAX) : 0;
}

// One pass's squares on the frame: the window's picture as the window draws it, or at
// another depth with the squares below a pixel left out, or the picture of a size.
void DrawPass(carpet::Canvas& canvas, const carpet::Pattern& pattern, const Frame& frame) {
    if (frame.size) {
        // A size is tested first because a sized picture takes its depth along; the depth alone
        // decides only for the window's picture.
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
    // back() on an empty list is undefined, so a run without passes is described by a default
    // Pass.
    const Pass last = passes.empty() ? Pass{} : passes.back();
    carpet::NamedCarpet named{last.pattern, last.tick_count};
    named.size = frame.size;
    // A sized picture records its depth even when it equals kLevels; the window's picture does so
    // only when it differs.
    if (frame.size || frame.depth != carpet::kLevels) {
        named.depth = frame.depth;
    }
    named.colours = carpet::UnlessDefault(frame.colours);
    return carpet::recipe::Describe(named, carpet::recipe::Software("carpet-render"));
}

// Writes one line per square, its corners parted by spaces: Rectangle(0, 0, 9, 9) becomes "0 0 9
// 9". Rectangle returns nothing, so a failed write is remembered by the sink, which ListSquares
// asks. The sink is held by reference and must outlive the canvas.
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

// Draws every pass's squares onto canvas, stopping at the first failed write, and tells
// progress in squares.
bool ListSquares(carpet::Canvas& canvas, const BufferedSink& out, const std::vector<Pass>& passes,
                 const Frame& frame, const Progress& progress) {
    PassProgress told(progress, ProgressTotal(passes, frame, progress));
    CountedSquares counted(canvas, told.Counter());
    for (const Pass& pass : passes) {
        if (out.Failed()) {
            return false;
        }
        DrawPass(counted, pass.pattern, frame);
    }
    // The check in the loop comes before each pass, so a failure during the last one is caught
    // only here.
    return !out.Failed();
}

bool WriteRects(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                const Progress& progress, std::string* err) {
    BufferedSink out(sink, err);
    RectsCanvas canvas(out);
    // The flush runs only after a clean listing, and its own failure fails the whole write.
    return ListSquares(canvas, out, passes, frame, progress) && out.Flush();
}

// Takes no frame, because size, depth and colours do not change a pattern's bits. Each pass gives
// one line, in order.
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
    // Every pass is known before the first is drawn, so the recipe goes at the front.
    PassProgress told(progress, ProgressTotal(passes, frame, progress));
    return carpet::exporting::WriteSvg(
        frame.size.value_or(carpet::kAreaWidth), frame.size.value_or(carpet::kAreaHeight),
        carpet::kButtonFace, frame.colours, Recipe(passes, frame),
        [&](carpet::Canvas& canvas) {
            for (const Pass& pass : passes) {
                DrawPass(canvas, pass.pattern, frame);
            }
        },
        sink, told.Counter(), err);
}

// The drawing area, whole: every pass drawn onto it, as the window shows the last.
bool WriteAreaPng(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                  std::string* err) {
    carpet::RasterCanvas area;
    // Set before the first pass, so that all of them are drawn in the frame's colours.
    area.SetSquareColours(frame.colours.outline, frame.colours.fill);
    for (const Pass& pass : passes) {
        DrawPass(area, pass.pattern, frame);
    }
    std::string png;
    // The sink is called once, with the finished PNG, and not at all when encoding fails.
    return codec::EncodePalettePng(area, Recipe(passes, frame), &png, err) && sink(png, err);
}

// A picture of its own size, as an export writes it: only the last pass shows, since
// every pass's outermost square covers the whole picture.
bool WritePosterPng(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                    const Progress& progress, std::string* err) {
    carpet::exporting::Job job;
    job.carpet = {passes.empty() ? carpet::Pattern{} : passes.back().pattern,
                  passes.empty() ? std::nullopt : passes.back().tick_count};
    job.carpet.size = frame.size;
    job.carpet.depth = frame.depth;
    job.carpet.colours = carpet::UnlessDefault(frame.colours);
    carpet::exporting::WriteOptions options;
    options.jobs = frame.jobs;
    // The job is not drawn from here square by square, so no squares are counted and the counter
    // starts with a total of 0.
    PassProgress told(progress, 0);
    return carpet::exporting::Write(job, "carpet-render", options, sink, told.Counter(), err);
}

bool WritePdfPasses(const std::vector<Pass>& passes, const Frame& frame, const ByteSink& sink,
                    const Progress& progress, std::string* err) {
    pdf::PdfFrame page;
    page.width = frame.size.value_or(carpet::kAreaWidth);
    page.height = frame.size.value_or(carpet::kAreaHeight);
    page.dpi = frame.dpi;
    page.jobs = frame.jobs;
    page.colours = frame.colours;
    // Only the window's picture is given the button-face background; a sized one keeps PdfFrame's
    // default.
    if (!frame.size) {
        page.background = carpet::kButtonFace;
    }
    PassProgress told(progress, ProgressTotal(passes, frame, progress));
    const auto draw = [&](pdf::PdfPage& pdf) {
        // The counter wraps the page, which exists only inside this callback. BeginPass goes to
        // the page itself, before the squares of its pass.
        CountedSquares counted(pdf, told.Counter());
        for (const Pass& pass : passes) {
            pdf.BeginPass();
            DrawPass(counted, pass.pattern, frame);
        }
    };
    return pdf::WritePdf(page, Recipe(passes, frame), draw, sink, err);
}

}  // namespace

// SVG and rectangle lists share a limit, as both are written square by square. No value means no
// limit: a pattern is one line per pass however many squares it draws.
std::optional<std::uint64_t> SquareLimit(Format format) {
    switch (format) {
        case Format::kSvg:
        case Format::kRects:
            return carpet::exporting::SquareLimit(carpet::FileType::kSvg);
        case Format::kPdf:
            return carpet::exporting::SquareLimit(carpet::FileType::kPdf);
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
        // Stopping here keeps the unsigned limit - count from wrapping round. With a limit of 100
        // and a first pass of 60, the second is counted against the 40 left; once the sum reaches
        // 100, later passes are skipped. A result at or above the limit may therefore be less than
        // the full count.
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
            // The window-sized PNG takes no progress, so a caller hears nothing while it is drawn.
            return frame.size ? WritePosterPng(passes, frame, sink, progress, err)
                              : WriteAreaPng(passes, frame, sink, err);
        case Format::kSvg:
            return WriteSvg(passes, frame, sink, progress, err);
        case Format::kPdf:
            return WritePdfPasses(passes, frame, sink, progress, err);
        case Format::kPattern:
            return WritePatterns(passes, sink, err);
        case Format::kRects:
            // Rectangles leave the switch for the return below it, which gives the function a
            // result on every path.
            break;
    }
    return WriteRects(passes, frame, sink, progress, err);
}

}  // namespace render
