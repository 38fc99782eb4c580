#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/recipe_reader.hpp"

// The recipe reader's parts share this: a picture's bytes pulled from its source once,
// front to back, a block at a time.
namespace carpet::recipe {

class BytePuller {
  public:
    explicit BytePuller(const ByteSource& source);

    // Up to n more bytes appended to *out (fewer only at the end); false when reading
    // fails, with the reason.
    bool Take(std::size_t n, std::string* out, std::string* err);
    // Passes over up to n bytes, adding them to *crc; *skipped says how many.
    bool Skip(std::uint64_t n, std::uint32_t* crc, std::uint64_t* skipped, std::string* err);
    // The next block of bytes, empty at the end.
    bool Next(std::string_view* bytes, std::string* err);

  private:
    bool Fill(std::string* err);

    const ByteSource& source_;
    std::vector<char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

}  // namespace carpet::recipe
