#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One zlib stream deflated on several threads: the data is cut into chunks of a fixed size,
// each deflated on its own with the 32 KiB before it as its dictionary and ended on a byte
// (a sync flush) but the last, then joined in order under one header and one Adler-32. The
// chunks do not depend on the number of threads, so neither do the bytes.
namespace codec {

// The cores this process may run on (its affinity mask), at least 1.
int AvailableCores();

// Writes size bytes of the data, from offset on, to out. Called on the workers, several at
// once, each with its own number from 0 to jobs - 1; the bytes depend on offset alone.
using ProduceBytes =
    std::function<void(int worker, std::uint64_t offset, std::size_t size, std::uint8_t* out)>;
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

struct DeflateJob {
    std::uint64_t total = 0;  // bytes of data
    int level = 6;            // zlib's, 0 to 9
    int jobs = 1;             // threads besides the caller's, which hands the bytes on
    // The stream depends on the chunks' size, not on the threads; 0 for
    // carpet::DeflateChunkBytes(total).
    std::size_t chunk = 0;
    DeflateSearch search;
};

// The zlib stream of the bytes that produce makes, handed to take. At most twice jobs
// chunks are held at once.
bool DeflateInParallel(const DeflateJob& job, const ProduceBytes& produce, const TakeDeflated& take,
                       std::string* err);

}  // namespace codec
