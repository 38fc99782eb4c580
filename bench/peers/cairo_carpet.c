/* The densest carpet (all nine cells on) drawn and saved with cairo: a peer for the
   renderer's speed, pixel for pixel the same picture. Usage: cairo_carpet OUT.png */
#include <cairo.h>
#include <stdio.h>

static void square(cairo_t* cr, int level, int left, int top, int side) {
    /* Fill the covered pixels white, then stroke one pixel inside on pixel centres. */
    cairo_rectangle(cr, left, top, side, side);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_rectangle(cr, left + 0.5, top + 0.5, side - 1, side - 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    if (level == 1) {
        return;
    }
    const int third = side / 3;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            square(cr, level - 1, left + column * third, top + row * third, third);
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: cairo_carpet OUT.png\n");
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 560, 485);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0);
    cairo_paint(cr);
    square(cr, 5, 1, 1, 405);
    cairo_destroy(cr);
    const int status = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(surface);
    return status;
}
