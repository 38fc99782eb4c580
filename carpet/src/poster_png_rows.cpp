#include "carpet/poster_png_rows.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "carpet/palette_image.hpp"
#include "carpet/png_chunks.hpp"

namespace carpet {

namespace {

// Every class's packed row is kept for all workers while they fit in this; beyond it, each
// keeps the rows it painted last (a picture of so many classes repeats few rows).
constexpr std::size_t kSharedRowsBytes = std::size_t{16} << 20;
constexpr std::size_t kWorkerRowsBytes = std::size_t{1} << 20;

constexpr int kUnpainted = 0;
constexpr int kPainting = 1;
constexpr int kPainted = 2;

}  // namespace

std::size_t DeflateChunkBytes(std::uint64_t total) {
    constexpr std::uint64_t kStep = std::uint64_t{64} << 10;
    const std::uint64_t share = (total / 256 + kStep - 1) / kStep * kStep;
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(share, std::uint64_t{512} << 10, std::uint64_t{4} << 20));
}

PosterFrame SquareFrame(std::int32_t size) {
    const auto side = static_cast<std::uint32_t>(std::max(size, 0));
    return {side, side, 0, 0};
}

std::string PosterPngHead(std::uint32_t size, const recipe::Entries& text,
                          const std::array<Pixel, 2>& colours) {
    return png_chunks::PaletteHead(size, size, colours, text);
}

std::string PosterPngHead(const PosterFrame& frame, const recipe::Entries& text,
                          const std::array<Pixel, 2>& colours) {
    return png_chunks::PaletteHead(frame.width, frame.height, colours, text);
}

PosterPngRows::PosterPngRows(const PictureRows& rows, int workers)
    : PosterPngRows(rows, workers, SquareFrame(rows.Size())) {}

PosterPngRows::PosterPngRows(const PictureRows& rows, int workers, const PosterFrame& frame)
    : rows_(rows),
      frame_(frame),
      fill_class_(rows.Classes()),
      stride_((static_cast<std::size_t>(frame.width) + 7) / 8) {
    // One class more for the rows above and below the square, which show the fill alone.
    const auto classes = static_cast<std::size_t>(rows.Classes()) + 1;
    if (classes * stride_ <= kSharedRowsBytes) {
        shared_.resize(classes * stride_);
        states_ = std::make_unique<std::atomic<int>[]>(classes);
    } else {
        slots_ = std::max<std::size_t>(1, kWorkerRowsBytes / std::max<std::size_t>(stride_, 1));
    }
    scratch_.resize(static_cast<std::size_t>(std::max(workers, 1)));
}

PosterPngRows::~PosterPngRows() = default;

std::uint64_t PosterPngRows::TotalBytes() const {
    return std::uint64_t{RowBytes()} * std::uint64_t{frame_.height};
}

std::int32_t PosterPngRows::ClassOf(std::int32_t y) const {
    const std::int64_t within = std::int64_t{y} - frame_.top;
    return within < 0 || within >= rows_.Size() ? fill_class_
                                                : rows_.ClassOf(static_cast<std::int32_t>(within));
}

void PosterPngRows::Produce(int worker, std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    const std::size_t row_bytes = RowBytes();
    auto y = static_cast<std::int32_t>(offset / row_bytes);
    auto within = static_cast<std::size_t>(offset % row_bytes);
    while (size > 0) {
        const std::size_t piece = std::min(size, row_bytes - within);
        std::memcpy(out, FilteredRow(worker, y) + within, piece);
        out += piece;
        size -= piece;
        ++y;
        within = 0;
    }
}

// Row y as the file holds it: so a row the same as the one above is all 0 after Up, which
// deflate takes at its fastest, and the bytes do not depend on the workers.
const std::uint8_t* PosterPngRows::FilteredRow(int worker, std::int32_t y) {
    Scratch& scratch = scratch_[static_cast<std::size_t>(worker)];
    if (scratch.filtered_row == y) {
        return scratch.filtered.data();
    }
    scratch.filtered_row = y;
    scratch.filtered.resize(stride_ + 1);
    std::uint8_t* out = scratch.filtered.data();
    const std::uint8_t* pixels = Row(worker, y);
    const bool outline =
        std::all_of(pixels, pixels + stride_, [](std::uint8_t byte) { return byte == 0; });
    // A row of the class above is all 0 after Up, as the weighing would find it.
    if (y > 0 && !outline && ClassOf(y) == ClassOf(y - 1)) {
        out[0] = kPngFilterUp;
        std::memset(out + 1, 0, stride_);
        return out;
    }
    // The row above may take the worker's slot of this one: this one is kept apart.
    std::vector<std::uint8_t>& row = scratch.row;
    row.assign(pixels, pixels + stride_);
    FilterPosterRow(row.data(), y > 0 && !outline ? Row(worker, y - 1) : nullptr, stride_, out);
    return out;
}

const std::uint8_t* PosterPngRows::Row(int worker, std::int32_t y) {
    const std::int32_t row_class = ClassOf(y);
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
    // Another worker paints it: a row takes far less than a chunk of rows.
    while (state.load(std::memory_order_acquire) != kPainted) {
        std::this_thread::yield();
    }
    return row;
}

void PosterPngRows::Paint(Scratch& scratch, std::int32_t row_class, std::uint8_t* out) const {
    // Round the square, the frame shows the fill; a poster's square covers its rows.
    if (row_class == fill_class_ || frame_.width != static_cast<std::uint32_t>(rows_.Size())) {
        scratch.pixels.assign(frame_.width, kWhiteIndex);
    } else {
        scratch.pixels.resize(frame_.width);
    }
    if (row_class != fill_class_) {
        rows_.PaintClass(row_class, scratch.pixels.data() + frame_.left);
    }
    PackBilevelRow(scratch.pixels.data(), scratch.pixels.size(), out);
}

const std::uint8_t* PosterPngRows::OwnRow(Scratch& scratch, std::int32_t row_class) const {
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

}  // namespace carpet
