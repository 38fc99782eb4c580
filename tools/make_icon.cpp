// make-icon: draws the program's icon with the carpet itself and writes it
//   make-icon OUTPUT.ico         as a .ico with 32-bit images of 256 (PNG-compressed),
//                                128, 64, 48, 32 and 16 pixels;
//   make-icon --png SIZE OUT     as one PNG of SIZE pixels square;
//   make-icon --svg OUT          as a scalable SVG of the same artwork.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/icon.hpp"
#include "carpet/picture.hpp"
#include "carpet/raster_canvas.hpp"
#include "codec/png_codec.hpp"

namespace {

void PutU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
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
    const std::vector<std::uint8_t> pixels = carpet::picture::ToBgraBottomUp(area, 0xFF);
    dib.append(pixels.begin(), pixels.end());
    const std::size_t mask_row = ((static_cast<std::size_t>(size) + 31) / 32) * 4;
    dib.append(mask_row * static_cast<std::size_t>(size), '\0');
    return dib;
}

}  // namespace

bool WriteWhole(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << "make-icon: cannot write " << path << '\n';
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--png" && argc == 4) {
        const int size = std::atoi(argv[2]);
        if (size < 16 || size > 1024) {
            std::cerr << "make-icon: size 16 to 1024\n";
            return 2;
        }
        std::string png;
        std::string err;
        if (!codec::EncodeRgbaPng(carpet::DrawIcon(size), &png, &err)) {
            std::cerr << "make-icon: " << err << "\n";
            return 2;
        }
        return WriteWhole(argv[3], png) ? 0 : 2;
    }
    if (mode == "--svg" && argc == 3) {
        return WriteWhole(argv[2], carpet::IconSvg(256)) ? 0 : 2;  // the PNGs' pixel grid
    }
    if (argc != 2 || mode.rfind("--", 0) == 0) {
        std::cerr << "usage: make-icon OUTPUT.ico | --png SIZE OUTPUT.png | --svg OUTPUT.svg\n";
        return 2;
    }
    const int sizes[] = {256, 128, 64, 48, 32, 16};
    std::vector<std::string> images;
    for (const int size : sizes) {
        const carpet::RasterCanvas area = carpet::DrawIcon(size);
        std::string image;
        std::string err;
        if (size != 256) {
            image = EncodeDib(area);
        } else if (!codec::EncodeRgbaPng(area, &image, &err)) {
            std::cerr << "make-icon: " << err << "\n";
            return 2;
        }
        images.push_back(std::move(image));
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

    return WriteWhole(argv[1], ico) ? 0 : 2;
}
