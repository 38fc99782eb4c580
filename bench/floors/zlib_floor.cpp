// The floor under a poster's PNG: zlib compressing, in one call at the renderer's level,
// the very filtered rows that the PNG holds. Reads the PNG, times compress2 alone and
// prints its seconds. Usage: carpet_zlib_floor PNG LEVEL
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: carpet_zlib_floor PNG LEVEL\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        std::fprintf(stderr, "carpet_zlib_floor: not a PNG it can read\n");
        return 2;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    // Each row after its filter byte, 0 (none), as the renderer writes them.
    std::vector<unsigned char> rows((stride + 1) * height, 0);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, rows.data() + y * (stride + 1) + 1, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);

    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> compressed(size);
    const auto start = std::chrono::steady_clock::now();
    const int status = compress2(compressed.data(), &size, rows.data(),
                                 static_cast<uLong>(rows.size()), std::atoi(argv[2]));
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != Z_OK) {
        std::fprintf(stderr, "carpet_zlib_floor: compress2 failed\n");
        return 1;
    }
    std::printf("%.6f %lu\n", seconds, static_cast<unsigned long>(size));
    return 0;
}
