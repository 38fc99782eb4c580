#pragma once

#include <array>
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

// What each pixel holds: an index into Colours(), in the order of the PNG palette.
enum ColourIndex : std::uint8_t { kBackgroundIndex = 0, kBlackIndex = 1, kWhiteIndex = 2 };

// A pixel-exact model of the drawing area: Rectangle paints as the system's default
// pen and brush do, clipped to the area. A pixel is one byte, its colour's index, so a
// pass writes a quarter of the memory that 32-bit pixels would take.
class RasterCanvas final : public Canvas {
  public:
    explicit RasterCanvas(Pixel background = kButtonFace, int width = kAreaWidth,
                          int height = kAreaHeight);

    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;

    Pixel Background() const { return colours_[kBackgroundIndex]; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The background, black and white, by their indices.
    const std::array<Pixel, 3>& Colours() const { return colours_; }
    // Black and white become the squares' outline and fill colours, for a picture that
    // leaves the window in colours of its own.
    void SetSquareColours(Pixel outline, Pixel fill) {
        colours_[kBlackIndex] = outline;
        colours_[kWhiteIndex] = fill;
    }
    // Row by row from the top, one ColourIndex a pixel.
    const std::vector<std::uint8_t>& Indices() const { return indices_; }
    // For painters that know the carpet's squares better than one Rectangle at a time.
    std::uint8_t* MutableIndices() { return indices_.data(); }
    Pixel At(int x, int y) const { return colours_[indices_[Offset(x, y)]]; }
    // The same pixels in 32 bits, row by row from the top, made anew at each call.
    std::vector<Pixel> Pixels() const;

  private:
    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    std::array<Pixel, 3> colours_;
    int width_;
    int height_;
    std::vector<std::uint8_t> indices_;
};

}  // namespace carpet
