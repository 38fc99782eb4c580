#include "codec/parallel_deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "carpet/poster_png_rows.hpp"
#include "carpet/texts.hpp"

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace codec {

namespace {

// Deflate looks back at most this far, so this much of the data before a chunk makes its
// matches those of one stream.
constexpr std::size_t kDictionary = std::size_t{32} << 10;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kPiece = std::size_t{64} << 10;

// The two bytes before the deflate data: a 32 KiB window, the level's class, and the
// check bits that make the pair a multiple of 31.
std::string ZlibHeader(int level) {
    const unsigned method = 0x78;
    const unsigned level_class = level <= 1 ? 0u : level <= 5 ? 1u : level == 6 ? 2u : 3u;
    unsigned flags = level_class << 6;
    flags += 31u - ((method << 8) + flags) % 31u;
    return {static_cast<char>(method), static_cast<char>(flags)};
}

struct Finished {
    std::string bytes;
    std::uint32_t adler = 1;
    std::uint64_t length = 0;
    bool ready = false;
};

// What the workers and the caller share, under one lock.
struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t next_claimed = 0;
    std::uint64_t next_taken = 0;
    bool stop = false;
    std::string failure;  // a worker's reason, which stops the stream
    std::vector<Finished> slots;
};

class Worker {
  public:
    Worker(int number, const DeflateJob& job, std::uint64_t chunks, const ProduceBytes& produce,
           Shared& shared)
        : number_(number),
          total_(job.total),
          level_(job.level),
          search_(job.search),
          chunk_(job.chunk),
          chunks_(chunks),
          produce_(produce),
          shared_(shared) {}

    void Run() {
        std::string reason;
        try {
            if (!Loop(&reason)) {
                Fail(reason);
            }
        } catch (...) {
            Fail(std::string(carpet::texts::Get(carpet::texts::Text::kReaderInflateNoMemory)));
        }
        if (open_) {
            deflateEnd(&stream_);
        }
    }

  private:
    bool Loop(std::string* reason) {
        if (deflateInit2(&stream_, level_, Z_DEFLATED, -kWindowBits, kMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            *reason = carpet::texts::Get(carpet::texts::Text::kPngEncoderNotStarted);
            return false;
        }
        open_ = true;
        for (;;) {
            std::uint64_t chunk = 0;
            {
                std::unique_lock<std::mutex> hold(shared_.lock);
                shared_.changed.wait(hold, [this] {
                    return shared_.stop || shared_.next_claimed >= chunks_ ||
                           shared_.next_claimed < shared_.next_taken + shared_.slots.size();
                });
                if (shared_.stop || shared_.next_claimed >= chunks_) {
                    return true;
                }
                chunk = shared_.next_claimed++;
            }
            Finished done;
            if (!Deflate(chunk, &done, reason)) {
                return false;
            }
            std::lock_guard<std::mutex> hold(shared_.lock);
            shared_.slots[static_cast<std::size_t>(chunk % shared_.slots.size())] = std::move(done);
            shared_.changed.notify_all();
        }
    }

    // The chunk's data is made and deflated a piece at a time, so that a worker holds a
    // piece of it and what it compresses to.
    bool Deflate(std::uint64_t chunk, Finished* done, std::string* reason) {
        const std::uint64_t offset = chunk * chunk_;
        const std::uint64_t end = std::min(total_, offset + chunk_);
        const auto before = static_cast<std::size_t>(std::min<std::uint64_t>(kDictionary, offset));
        input_.resize(std::max(kPiece, kDictionary));
        // A reset takes the level's own search back.
        if (deflateReset(&stream_) != Z_OK ||
            (search_.max_chain > 0 &&
             deflateTune(&stream_, search_.good_length, search_.max_lazy, search_.nice_length,
                         search_.max_chain) != Z_OK)) {
            *reason = carpet::texts::Get(carpet::texts::Text::kPngEncodingFailed);
            return false;
        }
        if (before > 0) {
            produce_(number_, offset - before, before, input_.data());
            if (deflateSetDictionary(&stream_, input_.data(), static_cast<uInt>(before)) != Z_OK) {
                *reason = carpet::texts::Get(carpet::texts::Text::kPngEncodingFailed);
                return false;
            }
        }
        const bool last = chunk + 1 == chunks_;
        done->bytes.clear();
        std::uint32_t adler = 1;
        std::uint64_t at = offset;
        do {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at));
            if (piece > 0) {
                produce_(number_, at, piece, input_.data());
                adler = static_cast<std::uint32_t>(
                    adler32(adler, input_.data(), static_cast<uInt>(piece)));
            }
            at += piece;
            const int flush = at < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            stream_.next_in = input_.data();
            stream_.avail_in = static_cast<uInt>(piece);
            for (;;) {
                stream_.next_out = output_;
                stream_.avail_out = sizeof output_;
                const int status = deflate(&stream_, flush);
                if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
                    *reason = carpet::texts::Get(carpet::texts::Text::kPngEncodingFailed);
                    return false;
                }
                done->bytes.append(reinterpret_cast<const char*>(output_),
                                   sizeof output_ - stream_.avail_out);
                // Done with the piece once deflate leaves room in the output: all of its
                // input taken and, at a flush, all of its output given.
                if (status == Z_STREAM_END || (stream_.avail_out != 0 && stream_.avail_in == 0)) {
                    break;
                }
            }
        } while (at < end);
        done->bytes.shrink_to_fit();
        done->adler = adler;
        done->length = end - offset;
        done->ready = true;
        return true;
    }

    void Fail(const std::string& reason) {
        std::lock_guard<std::mutex> hold(shared_.lock);
        if (shared_.failure.empty()) {
            shared_.failure = reason;
        }
        shared_.stop = true;
        shared_.changed.notify_all();
    }

    int number_;
    std::uint64_t total_;
    int level_;
    DeflateSearch search_;
    std::size_t chunk_;
    std::uint64_t chunks_;
    const ProduceBytes& produce_;
    Shared& shared_;
    z_stream stream_{};
    bool open_ = false;
    std::vector<std::uint8_t> input_;
    unsigned char output_[kPiece];
};

// Takes the chunks in order as they are finished, then the stream's Adler-32.
bool TakeInOrder(std::uint64_t chunks, const TakeDeflated& take, Shared& shared, std::string* err) {
    std::uint32_t adler = 1;
    std::uint64_t done = 0;
    for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
        Finished finished;
        {
            std::unique_lock<std::mutex> hold(shared.lock);
            Finished& slot = shared.slots[static_cast<std::size_t>(chunk % shared.slots.size())];
            shared.changed.wait(hold, [&] { return shared.stop || slot.ready; });
            if (shared.stop) {
                *err = shared.failure;
                return false;
            }
            finished = std::move(slot);
            slot = Finished{};
            ++shared.next_taken;
            shared.changed.notify_all();
        }
        adler = static_cast<std::uint32_t>(
            adler32_combine(adler, finished.adler, static_cast<z_off_t>(finished.length)));
        done += finished.length;
        if (!take(finished.bytes, done, err)) {
            return false;
        }
    }
    std::string trailer;
    for (int shift = 24; shift >= 0; shift -= 8) {
        trailer += static_cast<char>((adler >> shift) & 0xFFu);
    }
    return take(trailer, done, err);
}

}  // namespace

int AvailableCores() {
#if defined(__linux__)
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
#elif defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return std::popcount(static_cast<std::uintptr_t>(process));
    }
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool DeflateInParallel(const DeflateJob& job, const ProduceBytes& produce, const TakeDeflated& take,
                       std::string* err) {
    const std::uint64_t chunk = job.chunk > 0 ? job.chunk : carpet::DeflateChunkBytes(job.total);
    const std::uint64_t chunks = std::max<std::uint64_t>(1, (job.total + chunk - 1) / chunk);
    const auto workers = static_cast<int>(
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(job.jobs, 1)), 1, chunks));
    if (!take(ZlibHeader(job.level), 0, err)) {
        return false;
    }
    Shared shared;
    shared.slots.resize(2 * static_cast<std::size_t>(workers));
    std::vector<Worker> crew;
    crew.reserve(static_cast<std::size_t>(workers));
    for (int number = 0; number < workers; ++number) {
        crew.emplace_back(
            number,
            DeflateJob{job.total, job.level, workers, static_cast<std::size_t>(chunk), job.search},
            chunks, produce, shared);
    }
    std::vector<std::thread> threads;
    try {
        for (Worker& worker : crew) {
            threads.emplace_back(&Worker::Run, &worker);
        }
    } catch (...) {
        // Fewer threads than asked for still finish the stream.
    }
    bool taken = false;
    if (threads.empty()) {
        *err = carpet::texts::Get(carpet::texts::Text::kPngEncoderNotStarted);
    } else {
        taken = TakeInOrder(chunks, take, shared, err);
    }
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.stop = true;
        shared.changed.notify_all();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return taken;
}

}  // namespace codec
