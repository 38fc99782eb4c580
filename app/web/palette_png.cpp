/*
 * Builds a whole PNG in memory: the rows are gathered into one string, deflated by the function
 * passed in, and framed as chunks behind the head.
 */
#include "palette_png.hpp"

#include "carpet/png_chunks.hpp"

namespace web_png {

std::string EncodePalettePng(const carpet::PaletteImage& image,
                             const carpet::recipe::Entries& entries, Deflate deflate) {
    namespace chunks = carpet::png_chunks;
    std::string rows;
    // One filter byte goes before each row: 100 rows of stride 25 take 26 * 100 = 2600 bytes.
    rows.reserve((image.stride + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows += '\0';  // no filter
        rows.append(reinterpret_cast<const char*>(image.rows.data()) +
                        static_cast<std::size_t>(y) * image.stride,
                    image.stride);
    }
    std::string png =
        chunks::PaletteHead(static_cast<std::uint32_t>(image.width),
                            static_cast<std::uint32_t>(image.height), image.colours, entries);
    png += chunks::Chunk("IDAT", deflate(rows));
    png += chunks::Chunk("IEND", "");
    return png;
}

}  // namespace web_png
