#!/usr/bin/env python3
"""A poster of the densest carpet drawn and saved with Pillow: a peer for the renderer's
speed, pixel for pixel the same picture. Usage: pillow_poster.py SIZE DEPTH OUT.png"""
import sys

from PIL import Image, ImageDraw


def squares(levels, x1, y1, x2, y2, out):
    # Python's floats are doubles and round() goes to even, as the renderer's corners do;
    # no corner lies near enough a half for the renderer's wider sums to tell otherwise.
    if levels == 0:
        return
    out.append((round(x1), round(y1), round(x2), round(y2)))
    xs = (x1, x1 * 2 / 3 + x2 / 3, x2 * 2 / 3 + x1 / 3, x2)
    ys = (y1, y1 * 2 / 3 + y2 / 3, y2 * 2 / 3 + y1 / 3, y2)
    for row in range(3):
        for column in range(3):
            squares(levels - 1, xs[column], ys[row], xs[column + 1], ys[row + 1], out)


def main():
    size, depth = int(sys.argv[1]), int(sys.argv[2])
    image = Image.new("L", (size, size), 255)
    draw = ImageDraw.Draw(image)
    rects = []
    squares(depth, 0.0, 0.0, float(size), float(size), rects)
    for x1, y1, x2, y2 in rects:
        # Pillow's corners are inclusive: the pixels x1..x2-1 and y1..y2-1.
        draw.rectangle((x1, y1, x2 - 1, y2 - 1), fill=255, outline=0)
    image.save(sys.argv[3])


if __name__ == "__main__":
    main()
