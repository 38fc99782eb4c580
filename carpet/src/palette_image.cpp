#include "carpet/palette_image.hpp"

#include <bit>
#include <cstring>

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
    for (std::size_t x = 0; x < whole; x += 4) {
        out[x / 4] = PackFour(indices + x);
    }
    if (whole < width) {
        std::uint8_t tail[4] = {};
        std::memcpy(tail, indices + whole, width - whole);
        out[whole / 4] = PackFour(tail);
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
