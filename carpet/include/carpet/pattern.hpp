#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace carpet {

// The 3 x 3 on/off table shared by every level of the carpet. Rows and columns count
// from 1, top to bottom and left to right; the flags are kept row by row.
class Pattern {
  public:
    static constexpr int kSide = 3;
    static constexpr int kCells = kSide * kSide;

    constexpr Pattern() = default;

    // Nine '0'/'1' characters, row 1 first; nullopt for anything else.
    static std::optional<Pattern> FromBits(std::string_view bits);
    // Bit i of mask (i = 0..8) is the i-th flag in row-major order.
    static constexpr Pattern FromMask(unsigned mask) {
        Pattern pattern;
        for (int i = 0; i < kCells; ++i) {
            pattern.flags_[static_cast<std::size_t>(i)] = ((mask >> i) & 1u) != 0;
        }
        return pattern;
    }

    constexpr bool operator()(int row, int column) const { return flags_[Index(row, column)]; }
    constexpr bool& operator()(int row, int column) { return flags_[Index(row, column)]; }

    int CountOn() const;
    std::string ToBits() const;

    friend constexpr bool operator==(const Pattern&, const Pattern&) = default;

  private:
    static constexpr std::size_t Index(int row, int column) {
        return static_cast<std::size_t>(kSide * (row - 1) + (column - 1));
    }

    std::array<bool, kCells> flags_{};
};

}  // namespace carpet
