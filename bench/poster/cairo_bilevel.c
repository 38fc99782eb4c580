/* A peer for the poster's PNG: cairo writing the same pixels as a 1-bit image (an A1
   surface, which cairo saves as a 1-bit grey PNG). Usage: cairo_bilevel RAW1 SIZE OUT.png,
   RAW1 the packed rows of carpet_png_rows raw1. */
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: cairo_bilevel RAW1 SIZE OUT.png\n");
        return 2;
    }
    const int size = atoi(argv[2]);
    FILE* in = fopen(argv[1], "rb");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, size, size);
    if (in == NULL || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "cairo_bilevel: cannot read %s or make the surface\n", argv[1]);
        return 2;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const size_t packed = ((size_t)size + 7) / 8;
    /* cairo's A1 words hold the leftmost pixel in their lowest bit: on a little-endian
       machine, each byte's bits reversed. */
    unsigned char reversed[256];
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char r = 0;
        for (int bit = 0; bit < 8; ++bit) {
            r |= (unsigned char)(((byte >> bit) & 1) << (7 - bit));
        }
        reversed[byte] = r;
    }
    cairo_surface_flush(surface);
    for (int y = 0; y < size; ++y) {
        unsigned char* row = data + (size_t)y * (size_t)stride;
        if (fread(row, 1, packed, in) != packed) {
            fprintf(stderr, "cairo_bilevel: %s is short\n", argv[1]);
            return 2;
        }
        for (size_t i = 0; i < packed; ++i) {
            row[i] = reversed[row[i]];
        }
    }
    fclose(in);
    cairo_surface_mark_dirty(surface);
    const int status = cairo_surface_write_to_png(surface, argv[3]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(surface);
    return status;
}
