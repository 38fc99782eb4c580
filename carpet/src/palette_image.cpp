#include "carpet/palette_image.hpp"

namespace carpet {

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
        const Pixel* pixel = area.Pixels().data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            indices[x] = static_cast<std::uint8_t>((pixel[x] == kBlack ? 1 : 0) |
                                                   (pixel[x] == kWhite ? 2 : 0));
        }
        std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * image.stride;
        for (std::size_t x = 0; x < width; x += 4) {
            row[x / 4] = static_cast<std::uint8_t>(indices[x] << 6 | indices[x + 1] << 4 |
                                                   indices[x + 2] << 2 | indices[x + 3]);
        }
    }
    return image;
}

}  // namespace carpet
