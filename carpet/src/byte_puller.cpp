/*
 * Turns a source that delivers bytes in blocks into a stream to read by count, skip under a
 * running CRC, or take piece by piece. These calls share one block and its unread range, which
 * Fill renews only once it is used up. The end of the bytes is no error; false means the source
 * failed.
 */
#include "carpet/byte_puller.hpp"

#include <algorithm>

#include "carpet/png_chunks.hpp"
#include "carpet/texts.hpp"

namespace carpet::recipe {

namespace {

constexpr std::size_t kBlockBytes = 64 << 10;

}  // namespace

BytePuller::BytePuller(const ByteSource& source) : source_(source), block_(kBlockBytes) {}

bool BytePuller::Take(std::size_t n, std::string* out, std::string* err) {
    while (n > 0) {
        if (!Fill(err)) {
            return false;
        }
        // The source has ended: out keeps what came, so a caller that needs all n bytes must check
        // how many it got.
        if (begin_ == end_) {
            return true;
        }
        const std::size_t step = std::min(n, end_ - begin_);
        out->append(block_.data() + begin_, step);
        begin_ += step;
        n -= step;
    }
    return true;
}

bool BytePuller::Skip(std::uint64_t n, std::uint32_t* crc, std::uint64_t* skipped,
                      std::string* err) {
    *skipped = 0;
    while (n > 0) {
        if (!Fill(err)) {
            return false;
        }
        if (begin_ == end_) {
            return true;
        }
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - begin_));
        *crc = png_chunks::UpdateCrc32(*crc, std::string_view(block_.data() + begin_, step));
        begin_ += step;
        n -= step;
        *skipped += step;
    }
    return true;
}

// The view points into block_, so it holds only until a later call refills the block; an empty one
// means the end.
bool BytePuller::Next(std::string_view* bytes, std::string* err) {
    if (!Fill(err)) {
        return false;
    }
    *bytes = std::string_view(block_.data() + begin_, end_ - begin_);
    begin_ = end_;
    return true;
}

bool BytePuller::Fill(std::string* err) {
    if (begin_ < end_ || at_end_) {
        return true;
    }
    std::string reason;
    const std::ptrdiff_t got = source_(block_.data(), block_.size(), &reason);
    // A count larger than the block counts as a failure too, since end_ would lie past the buffer.
    if (got < 0 || static_cast<std::size_t>(got) > block_.size()) {
        // The source's words, kept to one line.
        std::replace_if(
            reason.begin(), reason.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
        *err = reason.empty() ? std::string(texts::Get(texts::Text::kReaderReadFailed)) : reason;
        return false;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    // Zero bytes mark the end for good: the source is not asked again.
    at_end_ = got == 0;
    return true;
}

}  // namespace carpet::recipe
