/*
 * Checks an export request, writes a checked job as SVG and keeps the progress that can stop the
 * writing. Check turns a Request into a Job or a refusal text, and WriteSvg takes that Job. While
 * it draws, a square passes from the drawing function through CountedSquares, which counts and
 * reports it, to SvgCanvas, which appends its text to the BufferedSink. Progress holds the shared
 * total and done counters: Start sets them before the first square, and a false answer from Step
 * makes CountedSquares drop what follows.
 */
#include "carpet/export_job.hpp"

#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"

namespace carpet::exporting {

namespace {

using texts::Text;

// Told every so many squares: often enough for a progress bar and Cancel, seldom enough
// to cost nothing.
constexpr std::uint64_t kSquaresAStep = 4096;

// Keeps a reference to the sink, so the sink must outlive the canvas.
class SvgCanvas final : public Canvas {
  public:
    SvgCanvas(BufferedSink& out, Pixel outline) : out_(out), outline_(outline) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        svg::AppendRectangle(out_.Buffer(), X1, Y1, X2, Y2, outline_);
        out_.FlushWhenFull();
    }

  private:
    BufferedSink& out_;
    Pixel outline_;
};

}  // namespace

// Drawing has no way to be broken off from here, so after a stop the drawing function runs on to
// its end and its squares are dropped.
void CountedSquares::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    if (stopped_) {
        return;
    }
    target_.Rectangle(X1, Y1, X2, Y2);
    // Counting comes before the test, so the first report is at square 4,096 and the next at
    // 8,192. Without a progress the count still runs.
    if (++count_ % kSquaresAStep == 0 && progress_ != nullptr) {
        stopped_ = !progress_->Step(count_);
    }
}

// PNG has no limit on squares, and nullopt tells Check to skip the count.
std::optional<std::uint64_t> SquareLimit(FileType type, bool held_in_memory) {
    switch (type) {
        case FileType::kSvg:
            return held_in_memory ? kMaxHeldSquares : kMaxSvgSquares;
        case FileType::kPdf:
            return held_in_memory ? kMaxHeldSquares : kMaxPdfSquares;
        case FileType::kPng:
            break;
    }
    return std::nullopt;
}

// Check counts no squares for a PNG, so its total is the picture's side instead; steps reported
// for a PNG must use that same unit.
std::uint64_t Job::Total() const {
    return type == FileType::kPng ? static_cast<std::uint64_t>(Size()) : squares;
}

bool SizeInRange(std::int64_t size) {
    return size >= kMinPictureSize && size <= kMaxPictureSize;
}

std::string SizeRefusal() {
    return texts::Format(Text::kExportSizeRefused, {{"min", texts::FormatCount(kMinPictureSize)},
                                                    {"max", texts::FormatCount(kMaxPictureSize)}});
}

bool Check(const Request& request, Job* job, std::string* err) {
    // A missing size is refused with the same text as one out of range.
    if (!request.carpet.size || !SizeInRange(*request.carpet.size)) {
        *err = SizeRefusal();
        return false;
    }
    const std::int32_t size = *request.carpet.size;
    // value_or works out AutoDepth even when a depth is given, so the size has to pass its range
    // check first.
    const std::int32_t depth = request.carpet.depth.value_or(AutoDepth(size));
    if (depth < kMinDepth || depth > kMaxDepth) {
        *err = texts::Format(Text::kExportDepthRefused, {{"min", texts::FormatCount(kMinDepth)},
                                                         {"max", texts::FormatCount(kMaxDepth)}});
        return false;
    }
    if (request.carpet.colours && request.carpet.colours->outline == request.carpet.colours->fill) {
        *err = SameColoursRefusal(request.carpet.colours->fill);
        return false;
    }
    // Built apart from *job, so a refusal further down leaves the caller's job as it was.
    Job checked;
    checked.carpet = request.carpet;
    // Default colours are stored as no colours, so choosing them and leaving them out give the
    // same job.
    checked.carpet.colours =
        request.carpet.colours ? UnlessDefault(*request.carpet.colours) : std::nullopt;
    checked.carpet.depth = depth;
    checked.type = request.type;
    if (const auto limit = SquareLimit(request.type, request.held_in_memory)) {
        // Counted one past the limit at most, so that a huge picture is refused at once.
        checked.squares = SquareCount(request.carpet.pattern, size, depth, *limit + 1);
        // Exactly the limit passes. A count of limit + 1 may stand for a far larger number, so it
        // serves to refuse and is never stored in the job.
        if (checked.squares > *limit) {
            *err = texts::Format(Text::kTooManySquares, {{"limit", texts::FormatCount(*limit)}});
            return false;
        }
    }
    *job = checked;
    return true;
}

std::string ProposedFileName(const Job& job) {
    return carpet::ProposedFileName(job.carpet.pattern, job.carpet.size, job.type);
}

recipe::Entries Recipe(const Job& job, std::string_view program) {
    return recipe::Describe(job.carpet, recipe::Software(program));
}

// Scales the finished part and cuts off the fraction: 50 done of 200 at scale 1,000 gives 250.
// Done is capped at the total, so the share can't pass the scale, and a total of zero gives 0
// instead of a division by zero.
std::uint64_t Progress::Share(std::uint64_t scale) const {
    const std::uint64_t total = Total();
    const std::uint64_t done = std::min(Done(), total);
    return total == 0
               ? 0
               : static_cast<std::uint64_t>(static_cast<double>(done) / static_cast<double>(total) *
                                            static_cast<double>(scale));
}

// The stores are relaxed, so a reader on another thread may briefly pair the new total with the
// old done; the cap in Share covers that.
void Progress::Start(std::uint64_t total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    if (on_step) {
        on_step(0, total);
    }
}

// The callback runs before Cancelled is asked, so a cancel made inside it takes effect with this
// same step.
bool Progress::Step(std::uint64_t done) {
    done_.store(done, std::memory_order_relaxed);
    if (on_step) {
        on_step(done, Total());
    }
    return !Cancelled();
}

bool WriteSvg(std::int32_t width, std::int32_t height, Pixel background,
              const recipe::Entries& recipe, const DrawSquares& draw, const ByteSink& sink,
              Progress* progress, std::string* err) {
    return WriteSvg(width, height, background, Colours{}, recipe, draw, sink, progress, err);
}

// Returns false for a cancel as well as for a failed write. Progress is not started here, so a
// caller that passes one has to call Start first.
bool WriteSvg(std::int32_t width, std::int32_t height, Pixel background, const Colours& colours,
              const recipe::Entries& recipe, const DrawSquares& draw, const ByteSink& sink,
              Progress* progress, std::string* err) {
    BufferedSink out(sink, err);
    // The recipe at the front, where a reader finds it without reading the squares.
    out.Append(svg::Header(width, height, background, colours, recipe));
    SvgCanvas svg(out, colours.outline);
    CountedSquares counted(svg, progress);
    draw(counted);
    // The empty err marks a cancel. The footer is left out, so whatever the sink has received by
    // now is not a whole file.
    if (counted.Stopped()) {
        err->clear();
        return false;
    }
    out.Append(svg::Footer({}));
    if (!out.Flush()) {
        return false;
    }
    // Reports the rest after the last full step: 10,000 squares are told at 4,096, at 8,192 and
    // here. The answer is ignored, because the file is already written.
    if (progress != nullptr) {
        progress->Step(counted.Count());
    }
    return true;
}

bool WriteSvg(const Job& job, const recipe::Entries& recipe, const ByteSink& sink,
              Progress* progress, std::string* err) {
    if (progress != nullptr) {
        progress->Start(job.Total());
    }
    return WriteSvg(
        job.Size(), job.Size(), kButtonFace, job.carpet.ColoursOrDefault(), recipe,
        [&job](Canvas& canvas) {
            DrawSizedPicture(canvas, job.carpet.pattern, job.Size(), job.Depth());
        },
        sink, progress, err);
}

}  // namespace carpet::exporting
