/* A peer for the renderer's PDF: cairo's own PDF surface drawing the squares of a carpet as
   cairo_poster does, each square filled white and its outline stroked black on pixel
   centres, on a page of SIZE pixels at DPI. PATTERN is the nine 0/1 flags, row by row from
   the top. Usage: cairo_pdf PATTERN SIZE DEPTH DPI OUT.pdf */
#include <cairo-pdf.h>
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* The corners as the renderer rounds them: to the nearest, halves to even. */
static double corner(double value) {
    return nearbyint(value);
}

static const char* pattern;

static void square(cairo_t* cr, int levels, double x1, double y1, double x2, double y2) {
    if (levels == 0) {
        return;
    }
    const double left = corner(x1), top = corner(y1), right = corner(x2), bottom = corner(y2);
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
            if (pattern[row * 3 + column] != '1') {
                continue;
            }
            square(cr, levels - 1, xs[column], ys[row], xs[column + 1], ys[row + 1]);
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: cairo_pdf PATTERN SIZE DEPTH DPI OUT.pdf\n");
        return 2;
    }
    pattern = argv[1];
    const int size = atoi(argv[2]);
    const double points_per_pixel = 72.0 / atof(argv[4]);
    cairo_surface_t* surface =
        cairo_pdf_surface_create(argv[5], size * points_per_pixel, size * points_per_pixel);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, points_per_pixel, points_per_pixel);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    square(cr, atoi(argv[3]), 0, 0, size, size);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const int status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(surface);
    return status;
}
