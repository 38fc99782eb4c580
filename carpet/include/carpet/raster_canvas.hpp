#pragma once

#include <cstdint>
#include <vector>

#include "carpet/area.hpp"
#include "carpet/canvas.hpp"

namespace carpet {

// 0x00RRGGBB, as the pixels of a 32-bit device-independent bitmap read.
using Pixel = std::uint32_t;

constexpr Pixel Rgb(unsigned red, unsigned green, unsigned blue) {
    return (Pixel{red & 0xFFu} << 16) | (Pixel{green & 0xFFu} << 8) | Pixel{blue & 0xFFu};
}

inline constexpr Pixel kBlack = Rgb(0, 0, 0);
inline constexpr Pixel kWhite = Rgb(255, 255, 255);
// The window's button-face grey, behind the carpet until something is drawn there.
inline constexpr Pixel kButtonFace = Rgb(240, 240, 240);

// A pixel-exact model of the drawing area: Rectangle paints as the system's default
// pen and brush do, clipped to the area.
class RasterCanvas final : public Canvas {
  public:
    explicit RasterCanvas(Pixel background = kButtonFace, int width = kAreaWidth,
                          int height = kAreaHeight);

    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;

    Pixel Background() const { return background_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const { return pixels_[Offset(x, y)]; }
    const std::vector<Pixel>& Pixels() const { return pixels_; }

  private:
    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    // An outline 5 to 8 pixels wide, wholly inside the area, from top to bottom row.
    void FillSmallOutline(Pixel* top_row, Pixel* bottom_row, std::size_t width);

    Pixel background_;
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

}  // namespace carpet
