// make-icon: draws the program's icon with the carpet itself and writes it as a .ico
// with 32-bit images of 256 (PNG-compressed), 128, 64, 48, 32 and 16 pixels.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "picture_writers.hpp"

namespace {

void PutU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// The classic carpet, every cell on but the centre, as deep as stays legible.
carpet::RasterCanvas DrawIcon(int size) {
    const auto pattern = carpet::Pattern::FromBits("111101111");
    const int levels = size >= 128 ? 4 : size >= 48 ? 3 : 2;
    carpet::RasterCanvas area(carpet::kWhite, size, size);
    carpet::DrawCarpet(area, *pattern, levels, 0.0, 0.0, size, size);
    return area;
}

// A BITMAPINFOHEADER image: bottom-up BGRA rows, then an all-clear AND mask.
std::string EncodeDib(const carpet::RasterCanvas& area) {
    const int size = area.Width();
    std::string dib;
    PutU32(dib, 40);
    PutU32(dib, static_cast<std::uint32_t>(size));
    PutU32(dib, static_cast<std::uint32_t>(size * 2));  // colour and mask, stacked
    PutU16(dib, 1);
    PutU16(dib, 32);
    for (int i = 0; i < 6; ++i) {
        PutU32(dib, 0);  // BI_RGB, no size, no resolution, no palette
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            PutU32(dib, 0xFF000000u | area.At(x, y));
        }
    }
    const std::size_t mask_row = ((static_cast<std::size_t>(size) + 31) / 32) * 4;
    dib.append(mask_row * static_cast<std::size_t>(size), '\0');
    return dib;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-icon OUTPUT.ico\n";
        return 2;
    }
    const int sizes[] = {256, 128, 64, 48, 32, 16};
    std::vector<std::string> images;
    for (const int size : sizes) {
        const carpet::RasterCanvas area = DrawIcon(size);
        images.push_back(size == 256 ? render::EncodeRgbaPng(area) : EncodeDib(area));
    }

    std::string ico;
    PutU16(ico, 0);
    PutU16(ico, 1);  // an icon
    PutU16(ico, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto side = static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]);
        ico += side;
        ico += side;
        ico += '\0';  // no palette
        ico += '\0';
        PutU16(ico, 1);   // planes
        PutU16(ico, 32);  // bits per pixel
        PutU32(ico, static_cast<std::uint32_t>(images[i].size()));
        PutU32(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) {
        ico += image;
    }

    std::ofstream out(argv[1], std::ios::binary);
    out.write(ico.data(), static_cast<std::streamsize>(ico.size()));
    if (!out.flush()) {
        std::cerr << "make-icon: cannot write " << argv[1] << '\n';
        return 2;
    }
    return 0;
}
