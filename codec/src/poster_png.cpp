/*
 * Streams a poster to a sink as PNG without holding the finished file: the head, the IDAT chunks,
 * then IEND. DeflateInParallel asks produce for raw image bytes, and take passes the compressed
 * bytes through IdatChunks, which regroups them, to the sink. A false from any stage keeps the
 * later ones from being written.
 */
#include "codec/poster_png.hpp"

#include <algorithm>

#include "carpet/png_chunks.hpp"
#include "carpet/poster_png_rows.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "codec/parallel_deflate.hpp"

namespace codec {

namespace {

// The compressed stream cut into IDAT chunks of one size, the last one shorter.
class IdatChunks {
  public:
    explicit IdatChunks(const carpet::ByteSink& sink) : sink_(sink) {}
    bool Add(std::string_view bytes, std::string* err) {
        // If pending_ lacks 10 bytes and 25 arrive, the first 10 complete a chunk that is emitted
        // and the other 15 wait for the next call.
        while (!bytes.empty()) {
            const std::size_t piece =
                std::min(bytes.size(), carpet::kPosterIdatBytes - pending_.size());
            pending_ += bytes.substr(0, piece);
            bytes.remove_prefix(piece);
            if (pending_.size() == carpet::kPosterIdatBytes && !Emit(err)) {
                return false;
            }
        }
        return true;
    }
    // Must follow the last Add, or the tail is lost; with nothing pending no empty chunk is
    // written.
    bool Finish(std::string* err) { return pending_.empty() || Emit(err); }

  private:
    bool Emit(std::string* err) {
        const bool written = sink_(carpet::png_chunks::Chunk("IDAT", pending_), err);
        pending_.clear();
        return written;
    }
    // Held by reference, so the sink must outlive this object.
    const carpet::ByteSink& sink_;
    std::string pending_;
};

}  // namespace

bool WritePosterPng(const Poster& poster, const carpet::ByteSink& sink, const RowsWritten& progress,
                    std::string* err) {
    const carpet::PictureRows rows(poster.pattern, poster.size, poster.depth);
    // Checked before anything reaches the sink, so a refused depth leaves no partial output.
    if (rows.Empty()) {
        *err = carpet::texts::Format(carpet::texts::Text::kExportDepthRefused,
                                     {{"min", carpet::texts::FormatCount(carpet::kMinDepth)},
                                      {"max", carpet::texts::FormatCount(carpet::kMaxDepth)}});
        return false;
    }
    const int jobs = std::max(1, poster.jobs);
    const carpet::PosterFrame frame = poster.frame.value_or(carpet::SquareFrame(poster.size));
    carpet::PosterPngRows image(rows, jobs, frame);
    const std::size_t row_bytes = image.RowBytes();
    const auto produce = [&image](int worker, std::uint64_t offset, std::size_t size,
                                  std::uint8_t* out) { image.Produce(worker, offset, size, out); };
    if (!sink(carpet::PosterPngHead(frame, poster.text, poster.colours), err)) {
        return false;
    }
    IdatChunks idat(sink);
    // Progress is optional and hears whole rows: the division drops a row that is only partly
    // done.
    const auto take = [&](std::string_view bytes, std::uint64_t done, std::string* reason) {
        return idat.Add(bytes, reason) &&
               (!progress || progress(static_cast<std::uint32_t>(done / row_bytes), reason));
    };
    const carpet::PosterDeflate& deflate = poster.deflate;
    const DeflateJob job{image.TotalBytes(), deflate.level, jobs, poster.chunk,
                         DeflateSearch{deflate.good_length, deflate.max_lazy, deflate.nice_length,
                                       deflate.max_chain}};
    return DeflateInParallel(job, produce, take, err) && idat.Finish(err) &&
           sink(carpet::png_chunks::Chunk("IEND", {}), err);
}

}  // namespace codec
