#!/usr/bin/env python3
"""A peer for the poster's PNG: Pillow writing the same pixels as a 1-bit image (mode "1",
its default zlib level). Usage: pillow_bilevel.py RAW1 SIZE OUT.png, RAW1 the packed rows of
carpet_png_rows raw1."""
import sys

from PIL import Image


def main():
    size = int(sys.argv[2])
    with open(sys.argv[1], "rb") as raw:
        image = Image.frombytes("1", (size, size), raw.read())
    image.save(sys.argv[3])


if __name__ == "__main__":
    main()
