#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace carpet {

// Where a writer's bytes go, in order; false, with the reason, once they could not be
// written. Every writer of every format takes one: PNG, SVG, PDF and text alike.
using ByteSink = std::function<bool(std::string_view bytes, std::string* err)>;

// Small pieces gathered into blocks before they go to a sink, so that a file is written a
// block at a time, not a square at a time. After the first failed write nothing more is
// written, and Flush says so.
class BufferedSink {
  public:
    static constexpr std::size_t kBlock = 64 * 1024;

    BufferedSink(const ByteSink& sink, std::string* err) : sink_(sink), err_(err) {
        buffer_.reserve(kBlock + 256);
    }
    void Append(std::string_view bytes) {
        buffer_ += bytes;
        FlushWhenFull();
    }
    void AppendNumber(std::int64_t value) {
        char text[24];
        buffer_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    // For writers that append to the block themselves, then call FlushWhenFull.
    std::string& Buffer() { return buffer_; }
    void FlushWhenFull() {
        if (buffer_.size() >= kBlock) {
            Flush();
        }
    }
    bool Flush() {
        if (!buffer_.empty() && !failed_) {
            failed_ = !sink_(buffer_, err_);
        }
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }
    // A sink into this one, for a writer that hands on pieces of any size.
    ByteSink Into() {
        return [this](std::string_view bytes, std::string*) {
            Append(bytes);
            return !failed_;
        };
    }

  private:
    const ByteSink& sink_;
    std::string* err_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace carpet
