#include "carpet/palette_image.hpp"

#include <bit>
#include <cstring>

namespace carpet {

namespace {

constexpr std::uint32_t kPack =
    std::endian::native == std::endian::little ? 0x40100401u : 0x01041040u;

}  // namespace

PaletteImage ToPaletteImage(const RasterCanvas& area) {
    PaletteImage image;
    image.width = area.Width();
    image.height = area.Height();
    image.colours = {area.Background(), kBlack, kWhite};
    const auto width = static_cast<std::size_t>(area.Width());
    image.stride = (width + 3) / 4;
    image.rows.assign(image.stride * static_cast<std::size_t>(area.Height()), 0);
    // Each row's indices first, in a loop that compilers vectorise, then packed.
    std::vector<std::uint8_t> indices(width + 3, 0);
    for (int y = 0; y < area.Height(); ++y) {
        // Byte stores may alias anything: without restrict the loop is not vectorised.
        const Pixel* __restrict pixel = area.Pixels().data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* __restrict index = indices.data();
        for (std::size_t x = 0; x < width; ++x) {
            index[x] = static_cast<std::uint8_t>((pixel[x] == kBlack ? 1 : 0) |
                                                 (pixel[x] == kWhite ? 2 : 0));
        }
        // Four indices i0..i3 (each 0 to 3) read as one word: the top byte of its product
        // with kPack is i0 << 6 | i1 << 4 | i2 << 2 | i3, and no other product reaches it.
        std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * image.stride;
        for (std::size_t x = 0; x < width; x += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, indices.data() + x, sizeof word);
            row[x / 4] = static_cast<std::uint8_t>((word * kPack) >> 24);
        }
    }
    return image;
}

}  // namespace carpet
