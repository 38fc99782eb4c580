#include "picture_export.hpp"

#include <QSaveFile>
#include <algorithm>
#include <string>
#include <string_view>

#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "codec/png_codec.hpp"
#include "codec/poster_png.hpp"
#include "form1_layout.hpp"
#include "pdf/pdf_picture.hpp"
#include "picture_files.hpp"

namespace picture_export {

namespace {

// As carpet-render writes posters: zlib's default level, every core the process may use,
// bytes handed on in blocks of 64 KiB.
constexpr int kPngLevel = 6;
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::uint64_t kMaxSvgSquares = 50'000'000;
constexpr std::uint64_t kMaxPdfSquares = 10'000'000;

// The file's bytes, until the first failed write or the cancel; then none.
class Output {
  public:
    Output(QSaveFile& file, Progress& progress) : file_(file), progress_(progress) {}
    bool Write(std::string_view bytes, std::string* err) {
        if (progress_.cancelled.load(std::memory_order_relaxed)) {
            err->clear();
            return false;
        }
        return picture_files::WriteAll(file_, bytes, err);
    }

  private:
    QSaveFile& file_;
    Progress& progress_;
};

// Bytes gathered into blocks before they go to the file, which is written unbuffered.
class Blocks {
  public:
    explicit Blocks(Output& output) : output_(output) { block_.reserve(kBlock); }
    bool Add(std::string_view bytes, std::string* err) {
        block_ += bytes;
        return block_.size() < kBlock || Flush(err);
    }
    bool Flush(std::string* err) {
        const bool written = block_.empty() || output_.Write(block_, err);
        block_.clear();
        return written;
    }

  private:
    Output& output_;
    std::string block_;
};

// Hands each square on while the write goes on, and counts it for the progress bar;
// once cancelled, the rest of the squares are passed over.
class CountingCanvas final : public carpet::Canvas {
  public:
    CountingCanvas(carpet::Canvas& target, Progress& progress)
        : target_(target), progress_(progress) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        if (stopped_) {
            return;
        }
        target_.Rectangle(X1, Y1, X2, Y2);
        if ((++count_ & 0xFFFu) == 0) {
            progress_.done.store(count_, std::memory_order_relaxed);
            stopped_ = progress_.cancelled.load(std::memory_order_relaxed);
        }
    }

  private:
    carpet::Canvas& target_;
    Progress& progress_;
    std::uint64_t count_ = 0;
    bool stopped_ = false;
};

class SvgCanvas final : public carpet::Canvas {
  public:
    SvgCanvas(std::string& buffer, Output& output, std::string* err)
        : buffer_(buffer), output_(output), err_(err) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        carpet::svg::AppendRectangle(buffer_, X1, Y1, X2, Y2);
        if (buffer_.size() >= kBlock) {
            Flush();
        }
    }
    bool Flush() {
        if (!failed_ && !buffer_.empty()) {
            failed_ = !output_.Write(buffer_, err_);
        }
        buffer_.clear();
        return !failed_;
    }

  private:
    std::string& buffer_;
    Output& output_;
    std::string* err_;
    bool failed_ = false;
};

// A 1-bit PNG, black and white, drawn and deflated on the cores this process may use:
// the bytes carpet-render --size writes for the same recipe.
bool WritePng(const carpet::NamedCarpet& carpet, const carpet::recipe::Entries& recipe,
              Output& output, Progress& progress, std::string* err) {
    codec::Poster poster;
    poster.pattern = carpet.pattern;
    poster.size = *carpet.size;
    poster.depth = *carpet.depth;
    poster.text = recipe;
    poster.level = kPngLevel;
    poster.jobs = codec::AvailableCores();
    progress.total = static_cast<std::uint64_t>(poster.size);
    Blocks blocks(output);
    const auto sink = [&blocks](std::string_view bytes, std::string* reason) {
        return blocks.Add(bytes, reason);
    };
    const auto rows_written = [&progress](std::uint32_t rows, std::string* reason) {
        if (progress.cancelled.load(std::memory_order_relaxed)) {
            reason->clear();
            return false;
        }
        progress.done = rows;
        return true;
    };
    return codec::WritePosterPng(poster, sink, rows_written, err) && blocks.Flush(err);
}

bool WriteSvg(const carpet::NamedCarpet& carpet, const carpet::recipe::Entries& recipe,
              Output& output, Progress& progress, std::string* err) {
    // The recipe at the front, as carpet-render puts a poster's.
    std::string buffer =
        carpet::svg::Header(*carpet.size, *carpet.size, carpet::kButtonFace, recipe);
    SvgCanvas svg(buffer, output, err);
    CountingCanvas counted(svg, progress);
    carpet::DrawSizedPicture(counted, carpet.pattern, *carpet.size, *carpet.depth);
    if (progress.cancelled) {
        err->clear();
        return false;
    }
    buffer += carpet::svg::Footer({});
    return svg.Flush();
}

bool WritePdf(const carpet::NamedCarpet& carpet, const carpet::recipe::Entries& recipe,
              Output& output, Progress& progress, std::string* err) {
    pdf::PdfFrame frame;
    frame.width = *carpet.size;
    frame.height = *carpet.size;
    const auto draw = [&](pdf::PdfPage& page) {
        CountingCanvas counted(page, progress);
        page.BeginPass();
        carpet::DrawSizedPicture(counted, carpet.pattern, *carpet.size, *carpet.depth);
    };
    Blocks blocks(output);
    const auto sink = [&blocks](std::string_view bytes, std::string* reason) {
        return blocks.Add(bytes, reason);
    };
    const bool written = pdf::WritePdf(frame, recipe, draw, sink, err) && blocks.Flush(err);
    if (progress.cancelled) {
        err->clear();
        return false;
    }
    return written;
}

}  // namespace

std::optional<std::uint64_t> SquareLimit(Type type) {
    switch (type) {
        case Type::kSvg:
            return kMaxSvgSquares;
        case Type::kPdf:
            return kMaxPdfSquares;
        case Type::kPng:
            break;
    }
    return std::nullopt;
}

QString SuffixOf(Type type) {
    switch (type) {
        case Type::kSvg:
            return QStringLiteral("svg");
        case Type::kPdf:
            return QStringLiteral("pdf");
        case Type::kPng:
            break;
    }
    return QStringLiteral("png");
}

QString ProposedFileName(const Request& request) {
    return QStringLiteral("carpet-%1-%2.%3")
        .arg(QString::fromStdString(request.carpet.pattern.ToBits()))
        .arg(request.carpet.size.value_or(0))
        .arg(SuffixOf(request.type));
}

bool Write(const Request& request, Progress* progress, QString* err) {
    carpet::NamedCarpet carpet = request.carpet;
    if (!carpet.depth) {
        carpet.depth = carpet::AutoDepth(*carpet.size);
    }
    if (request.type != Type::kPng) {
        progress->total = carpet::SquareCount(carpet.pattern, *carpet.size, *carpet.depth,
                                              SquareLimit(request.type).value_or(UINT64_MAX));
    }
    const carpet::recipe::Entries recipe =
        carpet::recipe::Describe(carpet, carpet::recipe::Software(form1::kProgramName));
    QSaveFile file(request.path);
    // Unbuffered, as every save: Qt does not report a write that fails when its buffer
    // is flushed at commit. The writers hand on blocks, not single squares.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *err = file.errorString();
        return false;
    }
    Output output(file, *progress);
    std::string reason;
    bool written = false;
    switch (request.type) {
        case Type::kPng:
            written = WritePng(carpet, recipe, output, *progress, &reason);
            break;
        case Type::kSvg:
            written = WriteSvg(carpet, recipe, output, *progress, &reason);
            break;
        case Type::kPdf:
            written = WritePdf(carpet, recipe, output, *progress, &reason);
            break;
    }
    if (!written || progress->cancelled) {
        file.cancelWriting();
        *err = progress->cancelled ? QString() : QString::fromStdString(reason);
        return false;
    }
    if (!file.commit()) {
        *err = file.errorString();
        return false;
    }
    return true;
}

}  // namespace picture_export
