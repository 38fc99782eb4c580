#!/usr/bin/env python3
"""Posters: carpet-render's time and peak memory at 4,096, 16,384 and 65,536 pixels, what
depth past the pixel costs, how close it comes to zlib alone on the same rows, and two
peers drawing the same squares at 4,096 pixels. Whole processes, medians of alternating
runs; the peers' pictures are checked pixel for pixel first.
Usage: poster_bench.py CARPET_RENDER ZLIB_FLOOR CAIRO_POSTER [RUNS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
DENSEST = "111111111"
# The renderer's zlib level for posters (tools/picture_writers.cpp).
LEVEL = "6"


def run(words):
    """Seconds and peak resident KiB of one process."""
    start = time.perf_counter()
    pid = os.posix_spawn(words[0], words, os.environ)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"poster_bench: {' '.join(words)} failed")
    return seconds, usage.ru_maxrss


def median_run(words, runs):
    results = [run(words) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def main():
    render, floor, cairo_peer = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "poster.png")

        def poster(size, *extra):
            return [render, "--pattern", DENSEST, "--size", str(size), "-q", *extra, "-o", out]

        print("carpet-render, densest pattern, depth auto:")
        times = {}
        for size, count in ((4096, runs), (16384, runs), (65536, 1)):
            seconds, peak = median_run(poster(size), count)
            times[size] = seconds
            print(f"  {size:6} pixels: {seconds * 1000:9.1f} ms, peak {peak / 1024:5.1f} MB "
                  f"(goal: at most 64 MB)")
        print(f"t(16384) / t(4096): {times[16384] / times[4096]:.2f} "
              f"(goal: at most {1.2 * 16:.1f}, 16 times the pixels)")

        deep = [median_run(poster(16384, "--depth", str(depth)), runs)[0] for depth in (12, 64)]
        print(f"t(depth 64) / t(depth 12) at 16384: {deep[1] / deep[0]:.3f} (goal: at most 1.1)")

        run(poster(16384))
        floors = []
        for _ in range(runs):
            text = subprocess.run([floor, out, LEVEL], check=True, capture_output=True,
                                  text=True).stdout
            floors.append(float(text.split()[0]))
        zlib = statistics.median(floors)
        print(f"zlib alone on the same rows at level {LEVEL}: {zlib * 1000:.1f} ms; "
              f"carpet-render / zlib: {times[16384] / zlib:.2f} (goal: at most 1.5)")

        peers = {
            "carpet-render": poster(4096),
            "Python + Pillow": [sys.executable, os.path.join(HERE, "pillow_poster.py"), "4096",
                                "7", os.path.join(folder, "pillow.png")],
            "C + cairo": [cairo_peer, "4096", "7", os.path.join(folder, "cairo.png")],
        }
        for command in peers.values():
            run(command)
        reference = Image.open(out).convert("RGB").tobytes()
        for name, command in peers.items():
            if Image.open(command[-1]).convert("RGB").tobytes() != reference:
                sys.exit(f"poster_bench: {name} draws other pixels than carpet-render")
        medians = {name: [] for name in peers}
        for _ in range(runs):
            for name, command in peers.items():
                medians[name].append(run(command)[0])
        ours = statistics.median(medians["carpet-render"])
        for name, values in medians.items():
            print(f"  4096 pixels, {name:16} {statistics.median(values) * 1000:9.1f} ms")
        print(f"Pillow / carpet-render: {statistics.median(medians['Python + Pillow']) / ours:.1f} "
              f"(goal: at least 10)")
        print(f"cairo / carpet-render:  {statistics.median(medians['C + cairo']) / ours:.1f} "
              f"(goal: at least 5)")


if __name__ == "__main__":
    main()
