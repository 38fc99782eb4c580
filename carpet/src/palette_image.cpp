#include "carpet/palette_image.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace carpet {

namespace {

constexpr std::uint32_t kPack =
    std::endian::native == std::endian::little ? 0x40100401u : 0x01041040u;

// Four indices i0..i3 (each 0 to 3) read as one word: the top byte of its product with
// kPack is i0 << 6 | i1 << 4 | i2 << 2 | i3, and no other product reaches it.
std::uint8_t PackFour(const std::uint8_t* indices) {
    std::uint32_t word = 0;
    std::memcpy(&word, indices, sizeof word);
    return static_cast<std::uint8_t>((word * kPack) >> 24);
}

// Sixteen indices into four bytes at a time: pairs of bytes into one 4-bit value, pairs of
// those into a byte, then the bytes gathered; a poster's rows are mostly this.
std::size_t PackSixteens(const std::uint8_t* indices, std::size_t width, std::uint8_t* out) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i low_byte = _mm_set1_epi16(0x00FF);
    const __m128i low_word = _mm_set1_epi32(0x0000FFFF);
    for (; x + 16 <= width; x += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + x));
        // Each 16-bit lane: the left pixel << 2 | the right one.
        const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(bytes, low_byte), 2),
                                           _mm_srli_epi16(bytes, 8));
        // Each 32-bit lane: the left pair << 4 | the right one, a whole byte.
        const __m128i quads = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(pairs, low_word), 4),
                                           _mm_srli_epi32(pairs, 16));
        const __m128i words = _mm_packs_epi32(quads, quads);
        const __m128i packed = _mm_packus_epi16(words, words);
        const auto four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        std::memcpy(out + x / 4, &four, sizeof four);
    }
#else
    (void)indices;
    (void)width;
    (void)out;
#endif
    return x;
}

}  // namespace

void PackPaletteRow(const RasterCanvas& area, int y, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(area.Width());
    const std::uint8_t* indices = area.Indices().data() + static_cast<std::size_t>(y) * width;
    // A black or white background is stored as that colour's own index.
    const Pixel background = area.Background();
    const std::uint8_t background_index = background == kBlack   ? kBlackIndex
                                          : background == kWhite ? kWhiteIndex
                                                                 : kBackgroundIndex;
    std::vector<std::uint8_t> mapped;
    if (background_index != kBackgroundIndex) {
        mapped.assign(indices, indices + width);
        for (std::uint8_t& index : mapped) {
            index = index == kBackgroundIndex ? background_index : index;
        }
        indices = mapped.data();
    }
    const std::size_t whole = width / 4 * 4;
    for (std::size_t x = PackSixteens(indices, whole, out); x < whole; x += 4) {
        out[x / 4] = PackFour(indices + x);
    }
    if (whole < width) {
        std::uint8_t tail[4] = {};
        std::memcpy(tail, indices + whole, width - whole);
        out[whole / 4] = PackFour(tail);
    }
}

void PackBilevelRow(const std::uint8_t* indices, std::size_t width, std::uint8_t* out) {
    // A row class is packed once however many rows show it, so plain code does.
    for (std::size_t x = 0; x < width; x += 8) {
        unsigned byte = 0;
        const std::size_t end = std::min(width, x + 8);
        for (std::size_t i = x; i < end; ++i) {
            byte |= (indices[i] == kWhiteIndex ? 0x80u : 0u) >> (i - x);
        }
        out[x / 8] = static_cast<std::uint8_t>(byte);
    }
}

void FilterPosterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride,
                     std::uint8_t* out) {
    out[0] = kPngFilterNone;
    std::memcpy(out + 1, row, stride);
    if (above == nullptr ||
        std::all_of(row, row + stride, [](std::uint8_t byte) { return byte == 0; })) {
        return;
    }
    // Sums of 8,192 bytes at most of 128 at most: 32 bits hold them, in vector lanes.
    std::uint32_t none = 0;
    std::uint32_t up = 0;
    for (std::size_t i = 0; i < stride; ++i) {
        const auto difference = static_cast<std::uint8_t>(row[i] - above[i]);
        none += std::min<std::uint32_t>(row[i], 256u - row[i]);
        up += std::min<std::uint32_t>(difference, 256u - difference);
    }
    if (up < none) {
        out[0] = kPngFilterUp;
        for (std::size_t i = 0; i < stride; ++i) {
            out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
        }
    }
}

PaletteImage ToPaletteImage(const RasterCanvas& area) {
    PaletteImage image;
    image.width = area.Width();
    image.height = area.Height();
    image.colours = area.Colours();
    image.stride = (static_cast<std::size_t>(area.Width()) + 3) / 4;
    image.rows.resize(image.stride * static_cast<std::size_t>(area.Height()));
    for (int y = 0; y < area.Height(); ++y) {
        PackPaletteRow(area, y, image.rows.data() + static_cast<std::size_t>(y) * image.stride);
    }
    return image;
}

}  // namespace carpet
