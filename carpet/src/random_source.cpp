#include "carpet/random_source.hpp"

namespace carpet {

std::uint32_t RandomSource::NextWord() {
    if (!started_ || seed_ != remembered_seed_) {
        generator_.seed(seed_);
        started_ = true;
        seed_ = ~seed_;
        remembered_seed_ = seed_;
    }
    return static_cast<std::uint32_t>(generator_());
}

long double RandomSource::Draw() {
    // 2^-32 times a 32-bit integer is exact in any binary floating type of 32+ bits.
    return static_cast<long double>(NextWord()) * 0x1p-32L;
}

}  // namespace carpet
