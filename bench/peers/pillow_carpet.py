#!/usr/bin/env python3
"""The densest carpet (all nine cells on) drawn and saved with Pillow: a peer for the
renderer's speed, pixel for pixel the same picture. Usage: pillow_carpet.py OUT.png"""
import sys

from PIL import Image, ImageDraw


def squares(level, left, top, side, out):
    # Sides are 405, 135, 45, 15, 5: exact in integers.
    out.append((left, top, left + side, top + side))
    if level == 1:
        return
    third = side // 3
    for row in range(3):
        for column in range(3):
            squares(level - 1, left + column * third, top + row * third, third, out)


def main():
    image = Image.new("RGB", (560, 485), (240, 240, 240))
    draw = ImageDraw.Draw(image)
    rects = []
    squares(5, 1, 1, 405, rects)
    for x1, y1, x2, y2 in rects:
        # Pillow's corners are inclusive: the pixels x1..x2-1 and y1..y2-1.
        draw.rectangle((x1, y1, x2 - 1, y2 - 1), fill=(255, 255, 255), outline=(0, 0, 0))
    image.save(sys.argv[1])


if __name__ == "__main__":
    main()
