/* A poster of the densest carpet drawn and saved with cairo: a peer for the renderer's
   speed, pixel for pixel the same picture. Usage: cairo_poster SIZE DEPTH OUT.png */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* The corners as the renderer rounds them: to the nearest, halves to even. */
static double corner(double value) {
    return nearbyint(value);
}

static void square(cairo_t* cr, int levels, double x1, double y1, double x2, double y2) {
    if (levels == 0) {
        return;
    }
    const double left = corner(x1), top = corner(y1), right = corner(x2), bottom = corner(y2);
    /* Fill the covered pixels white, then stroke one pixel inside on pixel centres. */
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    const double xs[] = {x1, x1 * 2 / 3 + x2 / 3, x2 * 2 / 3 + x1 / 3, x2};
    const double ys[] = {y1, y1 * 2 / 3 + y2 / 3, y2 * 2 / 3 + y1 / 3, y2};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            square(cr, levels - 1, xs[column], ys[row], xs[column + 1], ys[row + 1]);
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: cairo_poster SIZE DEPTH OUT.png\n");
        return 2;
    }
    const int size = atoi(argv[1]);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    square(cr, atoi(argv[2]), 0, 0, size, size);
    cairo_destroy(cr);
    const int status = cairo_surface_write_to_png(surface, argv[3]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(surface);
    return status;
}
