/*
 * Deflates a stream's chunks on worker threads and hands the results on in order from the caller's
 * thread. DeflateInParallel splits the data and adds a function for each chunk to an
 * OrderedDeflater, whose Pool queues it for the workers. A worker runs it against its own zlib
 * stream and marks the entry finished; the caller waits for the oldest entry, merges its checksum
 * and passes its bytes to the callback. The queue, the stop flag and the finished marks are shared
 * under one lock. Chunks are added in stream order, then Finish writes the trailer.
 */
#include "codec/parallel_deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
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
// Two to the 15th is the 32 KiB window that the header declares and kDictionary matches.
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// Serves as the size of the output buffer and of the pieces in which DeflateInParallel makes its
// data.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// The two bytes before the deflate data: a 32 KiB window, the level's class, and the
// check bits that make the pair a multiple of 31.
std::string ZlibHeader(int level) {
    const unsigned method = 0x78;
    const unsigned level_class = level <= 1 ? 0u : level <= 5 ? 1u : level == 6 ? 2u : 3u;
    unsigned flags = level_class << 6;
    // At level 6 the flags start as 0x80; 0x7880 leaves 3 when divided by 31, so 28 is added and
    // the header is 78 9C. The 1 to 31 added fits in the low five bits, which leaves the
    // dictionary flag and the level's class untouched.
    flags += 31u - ((method << 8) + flags) % 31u;
    return {static_cast<char>(method), static_cast<char>(flags)};
}

std::string Reason(carpet::texts::Text text) {
    return std::string(carpet::texts::Get(text));
}

// A chunk deflated: its bytes, and its data's Adler-32 and length.
struct Deflated {
    std::string bytes;
    // The Adler-32 of no data is 1, not 0.
    std::uint32_t adler = 1;
    std::uint64_t length = 0;
};

// One raw deflate stream, reset for each chunk a thread deflates.
class ZlibChunk final : public ChunkDeflater {
  public:
    ZlibChunk(int level, const DeflateSearch& search)
        : level_(level), search_(search), output_(kPiece) {}
    ~ZlibChunk() {
        // deflateEnd is due only once deflateInit2 has succeeded.
        if (open_) {
            deflateEnd(&stream_);
        }
    }
    // zlib's internal state points back to its z_stream, so the object must stay where it was
    // initialised.
    ZlibChunk(const ZlibChunk&) = delete;
    ZlibChunk& operator=(const ZlibChunk&) = delete;

    // Comes before Prime and Add for each chunk. The first call allocates zlib's state; later ones
    // only reset it, which keeps the level and the raw format.
    bool Start(bool last, std::string* err) {
        if (!open_) {
            // Negative window bits ask for raw deflate with no header or trailer, since the Pool
            // writes one of each for the whole stream.
            if (deflateInit2(&stream_, level_, Z_DEFLATED, -kWindowBits, kMemoryLevel,
                             Z_DEFAULT_STRATEGY) != Z_OK) {
                *err = Reason(carpet::texts::Text::kDeflateNotStarted);
                return false;
            }
            open_ = true;
        } else if (deflateReset(&stream_) != Z_OK) {
            return Failed(err);
        }
        // A reset takes the level's own search back.
        if (search_.max_chain > 0 && deflateTune(&stream_, search_.good_length, search_.max_lazy,
                                                 search_.nice_length, search_.max_chain) != Z_OK) {
            return Failed(err);
        }
        last_ = last;
        ended_ = false;
        done_ = Deflated{};
        return true;
    }

    // Called after Start and before the first Add. Only the end of before is used: of 100 KiB, the
    // 32 KiB from 68 KiB on. These bytes count in neither the checksum nor the length, as they
    // belong to earlier chunks.
    bool Prime(std::span<const std::uint8_t> before, std::string* err) override {
        const std::size_t kept = std::min(before.size(), kDictionary);
        if (kept == 0) {
            return true;
        }
        return deflateSetDictionary(&stream_, before.data() + (before.size() - kept),
                                    static_cast<uInt>(kept)) == Z_OK ||
               Failed(err);
    }

    bool Add(std::span<const std::uint8_t> data, bool end, std::string* err) override {
        // A chunk takes nothing more after its end. The size limit keeps the length within zlib's
        // 32-bit avail_in.
        if (ended_ || data.size() > std::size_t{1} << 30) {
            return Failed(err);
        }
        // adler32 starts over when given no bytes.
        if (!data.empty()) {
            done_.adler = static_cast<std::uint32_t>(
                adler32_z(done_.adler, data.data(), static_cast<z_size_t>(data.size())));
        }
        done_.length += data.size();
        // A sync flush ends a chunk on a byte boundary without marking a final block, so the next
        // chunk's bytes can follow directly. Only the stream's last chunk is finished, which sets
        // the final mark.
        const int flush = !end ? Z_NO_FLUSH : last_ ? Z_FINISH : Z_SYNC_FLUSH;
        // zlib takes input it does not change through a pointer it does not mark const.
        stream_.next_in = const_cast<Bytef*>(data.data());
        stream_.avail_in = static_cast<uInt>(data.size());
        for (;;) {
            stream_.next_out = output_.data();
            stream_.avail_out = static_cast<uInt>(output_.size());
            const int status = deflate(&stream_, flush);
            // Z_BUF_ERROR only says that no progress was possible, for instance when the previous
            // call had filled the output exactly and nothing was left to give.
            if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
                return Failed(err);
            }
            done_.bytes.append(reinterpret_cast<const char*>(output_.data()),
                               output_.size() - stream_.avail_out);
            // Done with the data once deflate leaves room in the output: all of its input
            // taken and, at a flush, all of its output given.
            if (status == Z_STREAM_END || (stream_.avail_out != 0 && stream_.avail_in == 0)) {
                break;
            }
        }
        ended_ = end;
        return true;
    }

    bool Ended() const { return ended_; }

    // The chunk, held until its turn: no more than it takes.
    Deflated Take() {
        done_.bytes.shrink_to_fit();
        // Leaves done_ moved from; the next Start replaces it.
        return std::move(done_);
    }

  private:
    static bool Failed(std::string* err) {
        *err = Reason(carpet::texts::Text::kDeflateFailed);
        return false;
    }

    int level_;
    DeflateSearch search_;
    // Zeroed, so that zlib uses its own default allocation functions.
    z_stream stream_{};
    bool open_ = false;
    bool last_ = false;
    bool ended_ = false;
    Deflated done_;
    std::vector<unsigned char> output_;
};

// One chunk on its way through the pool. Whoever deflates it writes the result fields without the
// lock; the caller reads them only after seeing finished, which is set last.
struct Entry {
    MakeChunk make;
    bool last = false;
    Deflated done;
    std::string failure;
    bool failed = false;
    bool finished = false;  // under the pool's lock
};

// Makes and deflates the entry's chunk, then lets go of what the making held.
void DeflateEntry(Entry& entry, ZlibChunk& deflater, int worker) {
    std::string reason;
    bool made = false;
    // An exception that left a worker's function would end the process, so whatever making the
    // chunk throws becomes a failure of the entry.
    try {
        // Without a make function the chunk has no data and is simply ended, which is how Finish
        // closes a stream whose last chunk was never marked.
        made = deflater.Start(entry.last, &reason) &&
               (!entry.make || entry.make(worker, deflater, &reason)) &&
               (deflater.Ended() || deflater.Add({}, true, &reason));
        if (made) {
            entry.done = deflater.Take();
        }
    } catch (...) {
        made = false;
        reason = Reason(carpet::texts::Text::kReaderInflateNoMemory);
    }
    // Frees what the function captured now, rather than when the chunk's turn comes to be handed
    // on.
    entry.make = nullptr;
    if (!made) {
        entry.failed = true;
        entry.failure = std::move(reason);
    }
}

}  // namespace

class OrderedDeflater::Pool {
  public:
    Pool(int level, const DeflateSearch& search, int workers, TakeDeflated take)
        : level_(level), search_(search), take_(std::move(take)), caller_(level, search) {
        // Threads start in the constructor's body, when the members they use are already built.
        // Stopping at the first that fails keeps the worker numbers without gaps from 0.
        for (int number = 0; number < workers; ++number) {
            try {
                threads_.emplace_back(&Pool::Work, this, number);
            } catch (const std::system_error&) {
                break;  // fewer threads than asked for still finish the stream
            }
        }
    }
    ~Pool() {
        {
            // Set under the lock so that a worker about to sleep cannot miss it. Chunks still
            // waiting are dropped; one being deflated is completed before its thread can be
            // joined, so held_ outlives every use of its entries.
            std::lock_guard hold(lock_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    bool Add(MakeChunk make, bool last, std::string* err) {
        if (!Begin(err)) {
            return false;
        }
        // Nothing can follow the chunk marked last, because its deflate data carries the final
        // block.
        if (ended_) {
            return Fail(Reason(carpet::texts::Text::kDeflateFailed), err);
        }
        ended_ = last;
        auto entry = std::make_unique<Entry>();
        entry->make = std::move(make);
        entry->last = last;
        if (threads_.empty()) {
            DeflateEntry(*entry, caller_, 0);
            entry->finished = true;
            held_.push_back(std::move(entry));
            return HandOnOldest(err);
        }
        // Two chunks in hand for each worker: enough to keep them busy, and no more.
        while (held_.size() >= 2 * threads_.size()) {
            if (!HandOnOldest(err)) {
                return false;
            }
        }
        {
            std::lock_guard hold(lock_);
            // The queue gets a plain pointer while held_ keeps ownership. Moving the unique_ptr
            // afterwards does not move the entry, so a worker may start on it at once.
            waiting_.push_back(entry.get());
        }
        held_.push_back(std::move(entry));
        work_.notify_one();
        // Hands on what is ready without waiting, and stops at the first unfinished chunk even if
        // later ones are done, as the order must hold.
        while (OldestFinished()) {
            if (!HandOnOldest(err)) {
                return false;
            }
        }
        return true;
    }

    bool Finish(std::string* err) {
        // Begin comes first so that an earlier failure is reported again. A stream not yet ended
        // gets an empty last chunk, which also makes a valid stream when no chunk was added.
        if (!Begin(err) || (!ended_ && !Add(nullptr, true, err))) {
            return false;
        }
        while (!held_.empty()) {
            if (!HandOnOldest(err)) {
                return false;
            }
        }
        std::string trailer;
        // The checksum goes out with its highest byte first, as zlib's format has it: a value of 1
        // becomes 00 00 00 01.
        for (int shift = 24; shift >= 0; shift -= 8) {
            trailer += static_cast<char>((adler_ >> shift) & 0xFFu);
        }
        return Take(trailer, err);
    }

  private:
    // The header before the first chunk; false once the stream has failed.
    bool Begin(std::string* err) {
        // A failure is kept, so each later Add or Finish gives the same reason and hands nothing
        // more on.
        if (failed_) {
            *err = failure_;
            return false;
        }
        if (!started_) {
            started_ = true;
            return Take(ZlibHeader(level_), err);
        }
        return true;
    }

    // Passes bytes to the callback with the data finished so far; the header goes out with 0. When
    // the callback refuses, its reason is kept for later calls.
    bool Take(std::string_view bytes, std::string* err) {
        if (!take_(bytes, data_done_, err)) {
            failed_ = true;
            failure_ = *err;
            return false;
        }
        return true;
    }

    bool Fail(std::string reason, std::string* err) {
        failed_ = true;
        failure_ = std::move(reason);
        *err = failure_;
        return false;
    }

    bool OldestFinished() {
        // The lock is for finished, which a worker writes; held_ itself is touched by the caller
        // alone.
        std::lock_guard hold(lock_);
        return !held_.empty() && held_.front()->finished;
    }

    // Waits for the oldest chunk and hands it on.
    bool HandOnOldest(std::string* err) {
        {
            std::unique_lock hold(lock_);
            // Needs held_ not to be empty. The condition is checked before sleeping, so a chunk
            // that finished earlier causes no wait.
            finished_.wait(hold, [this] { return held_.front()->finished; });
        }
        // Taken out of held_ first, so its memory is released on return whether or not the
        // callback accepts it.
        const std::unique_ptr<Entry> entry = std::move(held_.front());
        held_.pop_front();
        if (entry->failed) {
            return Fail(std::move(entry->failure), err);
        }
        // Each chunk's checksum was computed from a fresh start; combining them needs the second
        // part's length and gives the value that one pass over all the data would have.
        adler_ = static_cast<std::uint32_t>(
            adler32_combine(adler_, entry->done.adler, static_cast<z_off_t>(entry->done.length)));
        // Counted before the hand-over, so the callback is told of the data that these very bytes
        // complete.
        data_done_ += entry->done.length;
        return Take(entry->done.bytes, err);
    }

    void Work(int number) {
        // Each worker keeps one zlib stream for its whole life, so its state is allocated once and
        // shared with no other thread.
        ZlibChunk deflater(level_, search_);
        for (;;) {
            Entry* entry = nullptr;
            {
                std::unique_lock hold(lock_);
                work_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
                // Checked before the queue, so stopping wins even while chunks wait.
                if (stopping_) {
                    return;
                }
                entry = waiting_.front();
                waiting_.pop_front();
            }
            // Done without the lock, or the workers would deflate one at a time.
            DeflateEntry(*entry, deflater, number);
            {
                std::lock_guard hold(lock_);
                // The worker must not touch the entry after this: the caller may take it and free
                // it as soon as the lock is released.
                entry->finished = true;
            }
            // Only the caller's thread waits on finished_, so waking one is enough.
            finished_.notify_one();
        }
    }

    int level_;
    DeflateSearch search_;
    TakeDeflated take_;
    ZlibChunk caller_;  // with no workers
    bool started_ = false;
    bool ended_ = false;
    bool failed_ = false;
    std::string failure_;
    std::uint32_t adler_ = 1;
    std::uint64_t data_done_ = 0;
    // In the stream's order; the caller alone adds and takes them.
    std::deque<std::unique_ptr<Entry>> held_;
    // Guards waiting_, stopping_ and the finished mark of each entry; the stream's progress and
    // held_ belong to the caller and need no lock.
    std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<Entry*> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

OrderedDeflater::OrderedDeflater(int level, const DeflateSearch& search, int workers,
                                 TakeDeflated take)
    : pool_(std::make_unique<Pool>(level, search, workers, std::move(take))) {}

// Defined here because destroying the unique_ptr needs the complete Pool, which the header only
// declares.
OrderedDeflater::~OrderedDeflater() = default;

bool OrderedDeflater::Add(MakeChunk make, bool last, std::string* err) {
    return pool_->Add(std::move(make), last, err);
}

bool OrderedDeflater::Finish(std::string* err) {
    return pool_->Finish(err);
}

int AvailableCores() {
#if defined(__linux__)
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // A process id of 0 asks about the calling thread. If the call fails, the count at the end of
    // the function is used.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
#elif defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        // One bit is set for each processor allowed: a mask of 0x0F gives 4.
        return std::popcount(static_cast<std::uintptr_t>(process));
    }
#endif
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool DeflateInParallel(const DeflateJob& job, const ProduceBytes& produce, const TakeDeflated& take,
                       std::string* err) {
    const std::uint64_t chunk = job.chunk > 0 ? job.chunk : carpet::DeflateChunkBytes(job.total);
    // Rounded up, and at least one so that empty data still makes a stream. A total of 150 with
    // chunks of 64 gives 213 / 64 = 3 chunks, the last from 128 to 150.
    const std::uint64_t chunks = std::max<std::uint64_t>(1, (job.total + chunk - 1) / chunk);
    // More workers than chunks would stand idle; jobs of zero or less count as one.
    const auto workers = static_cast<int>(
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(job.jobs, 1)), 1, chunks));
    OrderedDeflater deflater(job.level, job.search, workers, take);
    for (std::uint64_t number = 0; number < chunks; ++number) {
        const std::uint64_t offset = number * chunk;
        const std::uint64_t end = std::min(job.total, offset + chunk);
        // The chunk's data is made and deflated a piece at a time, so that a worker holds a
        // piece of it and what it compresses to.
        const auto make = [&produce, offset, end](int worker, ChunkDeflater& chunk_deflater,
                                                  std::string* reason) {
            std::vector<std::uint8_t> input(std::max(kPiece, kDictionary));
            // The first chunk has nothing before it, and one that starts at 100 has only 100
            // bytes. The data is produced again here instead of being passed from the chunk
            // before, so no chunk waits for another.
            const auto before =
                static_cast<std::size_t>(std::min<std::uint64_t>(kDictionary, offset));
            if (before > 0) {
                produce(worker, offset - before, before, input.data());
                if (!chunk_deflater.Prime({input.data(), before}, reason)) {
                    return false;
                }
            }
            std::uint64_t at = offset;
            // Runs at least once, so that empty data still gets the Add that ends its chunk. A
            // chunk of 150000 bytes goes in as 65536, 65536 and 18928, and only the last has at ==
            // end.
            do {
                const auto piece =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at));
                if (piece > 0) {
                    produce(worker, at, piece, input.data());
                }
                at += piece;
                if (!chunk_deflater.Add({input.data(), piece}, at == end, reason)) {
                    return false;
                }
            } while (at < end);
            return true;
        };
        if (!deflater.Add(make, number + 1 == chunks, err)) {
            return false;
        }
    }
    return deflater.Finish(err);
}

}  // namespace codec
