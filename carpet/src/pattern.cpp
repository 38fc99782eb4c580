/*
 * Converts a pattern to and from text with one '0' or '1' per cell. Both directions follow the
 * order of flags_, so text from ToBits gives the same pattern through FromBits.
 */
#include "carpet/pattern.hpp"

#include <algorithm>

namespace carpet {

std::optional<Pattern> Pattern::FromBits(std::string_view bits) {
    // Checked first, so that the loop's index stays inside bits.
    if (bits.size() != kCells) {
        return std::nullopt;
    }
    Pattern pattern;
    for (int i = 0; i < kCells; ++i) {
        const char bit = bits[static_cast<std::size_t>(i)];
        if (bit != '0' && bit != '1') {
            return std::nullopt;
        }
        pattern.flags_[static_cast<std::size_t>(i)] = bit == '1';
    }
    return pattern;
}

int Pattern::CountOn() const {
    return static_cast<int>(std::count(flags_.begin(), flags_.end(), true));
}

std::string Pattern::ToBits() const {
    std::string bits;
    for (const bool on : flags_) {
        bits += on ? '1' : '0';
    }
    return bits;
}

}  // namespace carpet
