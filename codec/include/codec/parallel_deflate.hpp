#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// One zlib stream deflated on several threads: the data is cut into chunks, each deflated
// on its own with the 32 KiB before it as its dictionary and ended on a byte (a sync flush)
// but the last, then joined in order under one header and one Adler-32. The chunks do not
// depend on the number of threads, so neither do the bytes.
namespace codec {

// The cores this process may run on (its affinity mask), at least 1.
int AvailableCores();

// The stream's next bytes, in order, and how much of the data they finish; false, with the
// reason, stops the stream.
using TakeDeflated =
    std::function<bool(std::string_view bytes, std::uint64_t data_done, std::string* err)>;

// zlib's deflateTune for every chunk; all 0 keeps the level's own search.
struct DeflateSearch {
    int good_length = 0;
    int max_lazy = 0;
    int nice_length = 0;
    int max_chain = 0;
};

// One chunk's deflate, as a worker makes the chunk's data.
class ChunkDeflater {
  public:
    // The data just before the chunk, if any: its last 32 KiB are the chunk's dictionary.
    virtual bool Prime(std::span<const std::uint8_t> before, std::string* err) = 0;
    // The chunk's next data; end with its last, which ends the chunk.
    virtual bool Add(std::span<const std::uint8_t> data, bool end, std::string* err) = 0;

  protected:
    ~ChunkDeflater() = default;
};

// Makes one chunk's data and hands it to the deflater, on a worker numbered from 0 to one
// short of the workers that started (0 on the caller's thread when none did). A chunk left
// unended is ended after it. False, with the reason, stops the stream.
using MakeChunk = std::function<bool(int worker, ChunkDeflater& deflater, std::string* err)>;

// The stream pushed a chunk at a time from the caller's thread, the chunks deflated on the
// workers and handed to take in order on the caller's thread: the zlib header, each chunk,
// then the Adler-32. At most twice workers chunks are held at once.
class OrderedDeflater {
  public:
    // With no workers, or none that start, the caller deflates each chunk as it adds it.
    OrderedDeflater(int level, const DeflateSearch& search, int workers, TakeDeflated take);
    ~OrderedDeflater();
    OrderedDeflater(const OrderedDeflater&) = delete;
    OrderedDeflater& operator=(const OrderedDeflater&) = delete;

    // The stream's next chunk, the stream's end when last; waits while the window is full,
    // handing on the chunks done. False, with the reason, once the stream has failed.
    bool Add(MakeChunk make, bool last, std::string* err);
    // Hands on the rest, then the Adler-32; ends the stream with no data if no chunk did.
    bool Finish(std::string* err);

  private:
    class Pool;
    std::unique_ptr<Pool> pool_;
};

// Writes size bytes of the data, from offset on, to out. Called on the workers, several at
// once, each with its own number from 0 to jobs - 1; the bytes depend on offset alone.
using ProduceBytes =
    std::function<void(int worker, std::uint64_t offset, std::size_t size, std::uint8_t* out)>;

struct DeflateJob {
    std::uint64_t total = 0;  // bytes of data
    int level = 6;            // zlib's, 0 to 9
    int jobs = 1;             // threads besides the caller's, which hands the bytes on
    // The stream depends on the chunks' size, not on the threads; 0 for
    // carpet::DeflateChunkBytes(total).
    std::size_t chunk = 0;
    DeflateSearch search;
};

// The zlib stream of the bytes that produce makes on the workers, in chunks of one size,
// handed to take. At most twice jobs chunks are held at once.
bool DeflateInParallel(const DeflateJob& job, const ProduceBytes& produce, const TakeDeflated& take,
                       std::string* err);

}  // namespace codec
