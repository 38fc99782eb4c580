#include "picture_writers.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace render {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// x + 0.5, the centre line of the pixel column or row x.
std::string PixelCentre(std::int64_t x) {
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(x) + 0.5);
    return text;
}

std::string HexColour(carpet::Pixel pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(pixel & 0xFFFFFFu));
    return text;
}

}  // namespace

std::string EncodePng(const carpet::RasterCanvas& area, bool with_alpha) {
    std::string bytes;
    const std::size_t channels = with_alpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<std::size_t>(area.Width()) * channels, 0xFF);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the PNG encoder failed");
    }
    png_set_write_fn(png, &bytes, AppendToString, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(area.Width()),
                 static_cast<png_uint_32>(area.Height()), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < area.Height(); ++y) {
        for (int x = 0; x < area.Width(); ++x) {
            const carpet::Pixel pixel = area.At(x, y);
            png_byte* rgb = &row[static_cast<std::size_t>(x) * channels];
            rgb[0] = static_cast<png_byte>(pixel >> 16);
            rgb[1] = static_cast<png_byte>(pixel >> 8);
            rgb[2] = static_cast<png_byte>(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string EncodeSvg(const std::vector<carpet::Rect>& rects, carpet::Pixel background, int width,
                      int height) {
    std::string svg;
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    svg +=
        "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + HexColour(background) + "\"/>\n";
    svg += "<g fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1\">\n";
    for (const carpet::Rect& rect : rects) {
        // The stroke is centred half a pixel inside, so outline and fill cover exactly
        // the pixels X1..X2-1 and Y1..Y2-1 that the window shows.
        const std::int64_t left = std::min(rect.X1, rect.X2);
        const std::int64_t top = std::min(rect.Y1, rect.Y2);
        const std::int64_t right = std::max(rect.X1, rect.X2);
        const std::int64_t bottom = std::max(rect.Y1, rect.Y2);
        if (right - left < 1 || bottom - top < 1) {
            continue;
        }
        if (right - left == 1 || bottom - top == 1) {
            // All outline: a one-pixel line.
            svg += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) +
                   "\" width=\"" + std::to_string(right - left) + "\" height=\"" +
                   std::to_string(bottom - top) + "\" fill=\"#000000\" stroke=\"none\"/>\n";
            continue;
        }
        svg += "<rect x=\"" + PixelCentre(left) + "\" y=\"" + PixelCentre(top) + "\" width=\"" +
               std::to_string(right - left - 1) + "\" height=\"" +
               std::to_string(bottom - top - 1) + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

std::string FormatRects(const std::vector<carpet::Rect>& rects) {
    std::string text;
    text.reserve(rects.size() * 16);
    for (const carpet::Rect& rect : rects) {
        text += std::to_string(rect.X1) + ' ' + std::to_string(rect.Y1) + ' ' +
                std::to_string(rect.X2) + ' ' + std::to_string(rect.Y2) + '\n';
    }
    return text;
}

std::string FormatPatterns(const std::vector<carpet::Pattern>& patterns) {
    std::string text;
    for (const carpet::Pattern& pattern : patterns) {
        text += pattern.ToBits() + '\n';
    }
    return text;
}

}  // namespace render
