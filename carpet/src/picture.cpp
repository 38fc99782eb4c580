#include "carpet/picture.hpp"

namespace carpet::picture {

std::string ProposedFileName(const Pattern& pattern, FileType type) {
    return "carpet-" + pattern.ToBits() + (type == FileType::kSvg ? ".svg" : ".png");
}

std::string SaveFailureText(std::string_view path, std::string_view reason) {
    std::string text = "The picture could not be saved to ";
    text += path;
    text += ":\n";
    text += reason;
    return text;
}

std::vector<std::uint8_t> ToRgba(const RasterCanvas& area) {
    std::vector<std::uint8_t> rgba(area.Pixels().size() * 4);
    std::uint8_t* out = rgba.data();
    for (const Pixel pixel : area.Pixels()) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
    }
    return rgba;
}

std::vector<std::uint8_t> ToBgraBottomUp(const RasterCanvas& area, std::uint8_t alpha) {
    const auto width = static_cast<std::size_t>(area.Width());
    std::vector<std::uint8_t> bgra(area.Pixels().size() * 4);
    std::uint8_t* out = bgra.data();
    for (int y = area.Height() - 1; y >= 0; --y) {
        const Pixel* row = area.Pixels().data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            *out++ = static_cast<std::uint8_t>(row[x]);
            *out++ = static_cast<std::uint8_t>(row[x] >> 8);
            *out++ = static_cast<std::uint8_t>(row[x] >> 16);
            *out++ = alpha;
        }
    }
    return bgra;
}

}  // namespace carpet::picture
