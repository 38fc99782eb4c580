#include "codec/poster_png.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/sized_picture.hpp"
#include "codec/parallel_deflate.hpp"

namespace codec {

namespace {

// Every class's packed row is kept for all threads while they fit in this; beyond it, each
// thread keeps the rows it painted last (a picture of so many classes repeats few rows).
constexpr std::size_t kSharedRowsBytes = std::size_t{16} << 20;
constexpr std::size_t kThreadRowsBytes = std::size_t{1} << 20;
// The image data is handed on in IDAT chunks of this size.
constexpr std::size_t kIdatSize = std::size_t{256} << 10;

std::string BilevelHead(std::uint32_t size, const carpet::recipe::Entries& text) {
    std::string header;
    carpet::png_chunks::PutU32(header, size);
    carpet::png_chunks::PutU32(header, size);
    header += std::string_view("\x01\x03\x00\x00\x00", 5);  // 1 bit, palette, no interlace
    std::string head(carpet::png_chunks::kSignature);
    head += carpet::png_chunks::Chunk("IHDR", header);
    head += carpet::png_chunks::Chunk("PLTE", std::string_view("\x00\x00\x00\xFF\xFF\xFF", 6));
    head += carpet::png_chunks::TextChunks(text);
    return head;
}

// The packed rows of the picture's classes, painted when first asked for.
class ClassRows {
  public:
    ClassRows(const carpet::PictureRows& rows, int workers)
        : rows_(rows), stride_((static_cast<std::size_t>(rows.Size()) + 7) / 8) {
        const auto classes = static_cast<std::size_t>(rows.Classes());
        if (classes * stride_ <= kSharedRowsBytes) {
            shared_.resize(classes * stride_);
            states_ = std::make_unique<std::atomic<int>[]>(classes);
        } else {
            slots_ = std::max<std::size_t>(1, kThreadRowsBytes / stride_);
        }
        scratch_.resize(static_cast<std::size_t>(workers));
    }

    std::size_t Stride() const { return stride_; }

    // Row y as the file holds it, its filter byte first (row_bytes in all), for the worker's
    // thread, as carpet::FilterPosterRow chooses it: so a row the same as the one above is
    // all 0, which deflate takes at its fastest, and the bytes do not depend on the threads.
    const std::uint8_t* FilteredRow(int worker, std::int32_t y) {
        Scratch& scratch = scratch_[static_cast<std::size_t>(worker)];
        if (scratch.filtered_row == y) {
            return scratch.filtered.data();
        }
        scratch.filtered_row = y;
        scratch.filtered.resize(stride_ + 1);
        std::uint8_t* out = scratch.filtered.data();
        const std::uint8_t* pixels = Row(worker, y);
        const bool black =
            std::all_of(pixels, pixels + stride_, [](std::uint8_t byte) { return byte == 0; });
        // A row of the class above is all 0 after Up, as the weighing would find it.
        if (y > 0 && !black && rows_.ClassOf(y) == rows_.ClassOf(y - 1)) {
            out[0] = carpet::kPngFilterUp;
            std::memset(out + 1, 0, stride_);
            return out;
        }
        // The row above may take the worker's slot of this one: this one is kept apart.
        std::vector<std::uint8_t>& row = scratch.row;
        row.assign(pixels, pixels + stride_);
        carpet::FilterPosterRow(row.data(), y > 0 && !black ? Row(worker, y - 1) : nullptr, stride_,
                                out);
        return out;
    }

    // Row y's packed pixels, for the worker's thread.
    const std::uint8_t* Row(int worker, std::int32_t y) {
        const std::int32_t row_class = rows_.ClassOf(y);
        Scratch& scratch = scratch_[static_cast<std::size_t>(worker)];
        if (states_ == nullptr) {
            return OwnRow(scratch, row_class);
        }
        std::uint8_t* row = shared_.data() + static_cast<std::size_t>(row_class) * stride_;
        std::atomic<int>& state = states_[static_cast<std::size_t>(row_class)];
        int seen = state.load(std::memory_order_acquire);
        if (seen == kPainted) {
            return row;
        }
        if (seen == kUnpainted && state.compare_exchange_strong(seen, kPainting)) {
            Paint(scratch, row_class, row);
            state.store(kPainted, std::memory_order_release);
            return row;
        }
        // Another thread paints it: a row takes far less than a chunk of rows.
        while (state.load(std::memory_order_acquire) != kPainted) {
            std::this_thread::yield();
        }
        return row;
    }

  private:
    static constexpr int kUnpainted = 0;
    static constexpr int kPainting = 1;
    static constexpr int kPainted = 2;

    struct Scratch {
        std::vector<std::uint8_t> filtered;  // the last row asked for, filtered
        std::vector<std::uint8_t> row;       // its pixels, while it is filtered
        std::int32_t filtered_row = -1;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> rows;     // slots of packed rows
        std::vector<std::int32_t> classes;  // each slot's class, or -1
    };

    void Paint(Scratch& scratch, std::int32_t row_class, std::uint8_t* out) const {
        scratch.pixels.resize(static_cast<std::size_t>(rows_.Size()));
        rows_.PaintClass(row_class, scratch.pixels.data());
        carpet::PackBilevelRow(scratch.pixels.data(), scratch.pixels.size(), out);
    }

    const std::uint8_t* OwnRow(Scratch& scratch, std::int32_t row_class) const {
        if (scratch.classes.empty()) {
            scratch.classes.assign(slots_, -1);
            scratch.rows.resize(slots_ * stride_);
        }
        const std::size_t slot = static_cast<std::size_t>(row_class) % slots_;
        std::uint8_t* row = scratch.rows.data() + slot * stride_;
        if (scratch.classes[slot] != row_class) {
            Paint(scratch, row_class, row);
            scratch.classes[slot] = row_class;
        }
        return row;
    }

    const carpet::PictureRows& rows_;
    std::size_t stride_;
    std::vector<std::uint8_t> shared_;
    std::unique_ptr<std::atomic<int>[]> states_;
    std::size_t slots_ = 0;
    std::vector<Scratch> scratch_;
};

// The compressed stream cut into IDAT chunks of one size, the last one shorter.
class IdatChunks {
  public:
    explicit IdatChunks(const ByteSink& sink) : sink_(sink) {}
    bool Add(std::string_view bytes, std::string* err) {
        while (!bytes.empty()) {
            const std::size_t piece = std::min(bytes.size(), kIdatSize - pending_.size());
            pending_ += bytes.substr(0, piece);
            bytes.remove_prefix(piece);
            if (pending_.size() == kIdatSize && !Emit(err)) {
                return false;
            }
        }
        return true;
    }
    bool Finish(std::string* err) { return pending_.empty() || Emit(err); }

  private:
    bool Emit(std::string* err) {
        const bool written = sink_(carpet::png_chunks::Chunk("IDAT", pending_), err);
        pending_.clear();
        return written;
    }
    const ByteSink& sink_;
    std::string pending_;
};

}  // namespace

bool WritePosterPng(const Poster& poster, const ByteSink& sink, const RowsWritten& progress,
                    std::string* err) {
    const carpet::PictureRows rows(poster.pattern, poster.size, poster.depth);
    if (rows.Empty()) {
        *err = "a picture needs a depth of at least 1";
        return false;
    }
    const int jobs = std::max(1, poster.jobs);
    ClassRows class_rows(rows, jobs);
    const std::size_t row_bytes = class_rows.Stride() + 1;  // after a filter byte
    const std::uint64_t total = std::uint64_t{row_bytes} * static_cast<std::uint64_t>(poster.size);
    const auto produce = [&](int worker, std::uint64_t offset, std::size_t size,
                             std::uint8_t* out) {
        auto y = static_cast<std::int32_t>(offset / row_bytes);
        auto within = static_cast<std::size_t>(offset % row_bytes);
        while (size > 0) {
            const std::size_t piece = std::min(size, row_bytes - within);
            std::memcpy(out, class_rows.FilteredRow(worker, y) + within, piece);
            out += piece;
            size -= piece;
            ++y;
            within = 0;
        }
    };
    if (!sink(BilevelHead(static_cast<std::uint32_t>(poster.size), poster.text), err)) {
        return false;
    }
    IdatChunks idat(sink);
    const auto take = [&](std::string_view bytes, std::uint64_t done, std::string* reason) {
        return idat.Add(bytes, reason) &&
               (!progress || progress(static_cast<std::uint32_t>(done / row_bytes), reason));
    };
    const DeflateJob job{total, poster.level, jobs, poster.chunk};
    return DeflateInParallel(job, produce, take, err) && idat.Finish(err) &&
           sink(carpet::png_chunks::Chunk("IEND", {}), err);
}

}  // namespace codec
