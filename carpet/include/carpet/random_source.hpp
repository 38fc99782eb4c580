#pragma once

#include <cstdint>
#include <random>

namespace carpet {

// The seeded generator behind the pattern draws. A draw restarts the Mersenne Twister
// whenever the seed differs from the remembered one, and then sets both to the seed's
// complement: re-seeding with any value but that complement starts a fresh sequence.
class RandomSource {
  public:
    void SetSeed(std::uint32_t seed) { seed_ = seed; }
    std::uint32_t Seed() const { return seed_; }

    // The next 32-bit output of the generator, restarting it first when due.
    std::uint32_t NextWord();
    // NextWord() scaled into [0, 1) in steps of 2^-32; exact in long double.
    long double Draw();

  private:
    std::uint32_t seed_ = 0;
    std::uint32_t remembered_seed_ = 0;
    bool started_ = false;
    std::mt19937 generator_;
};

}  // namespace carpet
