#!/usr/bin/env python3
"""Posters: carpet-render's 1-bit PNG against its goals. Whole processes, medians of
alternating runs, peak memory the largest of them.
- At 16,384 and 65,536 pixels, the densest pattern and the carpet 111101111: time, memory
  and file against libvips, Pillow and cairo writing 1-bit PNGs of the same pixels (each
  output checked pixel for pixel first), against the parallel zlib floor (zlib on the same
  1-bit rows in one call, divided by the cores), and against today's carpet-render when
  --today names one; then the same on one thread (-j1).
- Memory at 65,536 pixels at depths from auto to 64, what depth past auto costs, and what
  depth past the last one that draws new pixels costs.
- At 4,096 pixels, Pillow and cairo drawing the squares themselves.
- PDF at 16,384 pixels against cairo's own PDF surface drawing the same squares (each
  page first rasterised by poppler at a small size and checked pixel for pixel), and
  memory at 65,536 pixels.
Usage: poster_bench.py CARPET_RENDER ZLIB_FLOOR PNG_ROWS CAIRO_BILEVEL CAIRO_POSTER CAIRO_PDF
                       PEAK_RSS [--today CARPET_RENDER] [--runs N] [--pdf-only]"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PATTERNS = ("111111111", "111101111")
SIZES = (16384, 65536)
# The renderer's zlib level for posters (tools/picture_writers.cpp), as the peers'.
LEVEL = "6"
# At 65,536 pixels, the deepest depth that still draws new pixels: its finest squares are
# 65536 / 3^10, about a pixel; deeper ones fall under a pixel and draw the same picture.
LAST_PIXEL_DEPTH = 11
# cairo's image surfaces are at most this many pixels across.
CAIRO_LARGEST = 32767
# What starts each timed process (peak_rss.c); from the command line.
PEAK_RSS = None


def run(words):
    """Seconds and peak resident KiB of one process, started by peak_rss so that the
    bench's own peak, which Linux would carry into a process it starts, is not counted."""
    done = subprocess.run([PEAK_RSS, *words], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"poster_bench: {' '.join(words)} failed: {done.stderr.decode(errors='replace')}")
    seconds, peak = done.stderr.split()[-2:]
    return float(seconds), int(peak)


def medians(commands, runs):
    """Each command's median seconds and largest peak, its runs alternating with the others'."""
    results = {name: [] for name in commands}
    for _ in range(runs):
        for name, words in commands.items():
            results[name].append(run(words))
    return {name: (statistics.median(r[0] for r in values), max(r[1] for r in values))
            for name, values in results.items()}


def cores():
    return len(os.sched_getaffinity(0))


def poster(render, pattern, size, out, *extra):
    return [render, "--pattern", pattern, "--size", str(size), "-q", *extra, "-o", out]


def goals_table(args, folder, runs):
    rows = []
    for size in SIZES:
        count = runs if size < 65536 else max(1, runs // 2)
        for pattern in PATTERNS:
            ours = os.path.join(folder, "ours.png")
            run(poster(args.render, pattern, size, ours))
            raw1 = os.path.join(folder, "raw1")
            raw8 = os.path.join(folder, "raw8")
            subprocess.run([args.rows, "raw1", ours, raw1], check=True)
            subprocess.run([args.rows, "raw8", ours, raw8], check=True)
            peers = {
                "libvips": ["/usr/bin/vips", "rawload", raw8,
                            os.path.join(folder, "vips.png") + "[bitdepth=1]",
                            str(size), str(size), "1"],
                "Pillow": ["/usr/bin/python3", os.path.join(HERE, "pillow_bilevel.py"), raw1,
                           str(size), os.path.join(folder, "pillow.png")],
            }
            outputs = {"libvips": "vips.png", "Pillow": "pillow.png"}
            if size <= CAIRO_LARGEST:
                peers["cairo"] = [args.cairo_bilevel, raw1, str(size),
                                  os.path.join(folder, "cairo.png")]
                outputs["cairo"] = "cairo.png"
            for name, words in peers.items():
                run(words)
                theirs = os.path.join(folder, outputs[name])
                if subprocess.run([args.rows, "same", ours, theirs]).returncode != 0:
                    sys.exit(f"poster_bench: {name} wrote other pixels than carpet-render")
            commands = {"carpet-render": poster(args.render, pattern, size, ours),
                        "carpet-render -j1": poster(args.render, pattern, size, ours, "-j1")}
            if args.today:
                commands["today"] = poster(args.today, pattern, size,
                                           os.path.join(folder, "today.png"))
            timed = medians(commands, count)
            timed.update(medians(peers, 1 if size >= 65536 else count))
            floor = statistics.median(
                float(subprocess.run([args.floor, ours, LEVEL], check=True, capture_output=True,
                                     text=True).stdout.split()[0]) for _ in range(count))
            sizes = {name: os.path.getsize(os.path.join(folder, outputs[name])) for name in peers}
            sizes["carpet-render"] = os.path.getsize(ours)
            rows.append((size, pattern, timed, floor, sizes))
            print_goals(rows[-1:], args.today is not None, header=len(rows) == 1)
            for path in (raw1, raw8):
                os.remove(path)
    return rows


def print_goals(rows, today_given, header=True):
    if header:
        print(f"Every core ({cores()}), zlib level {LEVEL}; medians of whole processes.")
        print(HEADER + (f" {'today/us':>8}" if today_given else ""))
    for size, pattern, timed, floor, sizes in rows:
        ours, peak = timed["carpet-render"]
        parallel_floor = floor / cores()
        smallest = min(sizes[name] for name in sizes if name != "carpet-render")
        line = (f"{size:6} {pattern:9} {ours * 1000:8.1f} {peak / 1024:5.1f} "
                f"{sizes['carpet-render'] / 1e6:8.3f} {timed['libvips'][0] * 1000:8.1f} "
                f"{timed['libvips'][0] / ours:7.1f} {parallel_floor * 1000:10.1f} "
                f"{ours / parallel_floor:8.2f} {smallest / 1e6:16.3f}")
        if today_given:
            line += f" {timed['today'][0] / ours:8.1f}"
        print(line, flush=True)


def print_details(rows, today_given):
    print("Goals: vips/us >= 10, us/floor <= 1.2, file <= the smallest peer's, "
          "memory <= 64 MB" + (", today/us >= 8" if today_given else ""))
    print("Peers, ms and MB of file (cairo's PNG is the 8-bit grey it writes from a 1-bit "
          f"surface; its surfaces stop at {CAIRO_LARGEST} pixels):")
    for size, pattern, timed, _, sizes in rows:
        print(f"  {size:6} {pattern}: " + ", ".join(
            f"{name} {timed[name][0] * 1000:.0f} ms {sizes[name] / 1e6:.3f} MB"
            for name in sizes if name != "carpet-render"))
    print("On one thread (-j1):")
    for size, pattern, timed, floor, _ in rows:
        one = timed["carpet-render -j1"][0]
        line = f"  {size:6} {pattern}: {one * 1000:8.1f} ms, {one / floor:.2f} x zlib in one call"
        if today_given:
            line += f", today / -j1: {timed['today'][0] / one:.2f} (goal: at least 1.8)"
        print(line, flush=True)


HEADER = (f"{'size':>6} {'pattern':9} {'ours ms':>8} {'MB':>5} {'file MB':>8} "
          f"{'vips ms':>8} {'vips/us':>7} {'floor/c ms':>10} {'us/floor':>8} "
          f"{'smallest peer MB':>16}")


def depth_table(args, folder, runs):
    out = os.path.join(folder, "deep.png")
    print("Depth past auto at 65536 pixels (memory goal: at most 64 MB at every depth):")
    for pattern in PATTERNS:
        commands = {depth: poster(args.render, pattern, 65536, out, "--depth", depth)
                    for depth in ("auto", "10", "11", "12", "16", "32", "64")}
        timed = medians(commands, max(1, runs // 2))
        base = timed["auto"][0]
        print(f"  {pattern}: " + ", ".join(
            f"{depth} {seconds / base:.2f}x {peak / 1024:.0f} MB"
            for depth, (seconds, peak) in timed.items()), flush=True)
        # Past it, the same picture: the goal is that more depth costs nothing.
        floor = timed[str(LAST_PIXEL_DEPTH)][0]
        print(f"  {pattern} against depth {LAST_PIXEL_DEPTH}, the last that draws new pixels: "
              + ", ".join(f"{depth} {timed[depth][0] / floor:.2f}x" for depth in timed
                          if depth != "auto" and int(depth) > LAST_PIXEL_DEPTH), flush=True)


def drawing_peers(args, folder, runs):
    from PIL import Image  # Debian's python3-pil

    out = os.path.join(folder, "poster.png")
    commands = {
        "carpet-render": poster(args.render, "111111111", 4096, out),
        "Python + Pillow": [sys.executable, os.path.join(HERE, "pillow_poster.py"), "4096", "7",
                            os.path.join(folder, "pillow.png")],
        "C + cairo": [args.cairo_poster, "4096", "7", os.path.join(folder, "cairo.png")],
    }
    for words in commands.values():
        run(words)
    reference = Image.open(out).convert("RGB").tobytes()
    for name, words in commands.items():
        if Image.open(words[-1]).convert("RGB").tobytes() != reference:
            sys.exit(f"poster_bench: {name} draws other pixels than carpet-render")
    timed = medians(commands, runs)
    print("At 4096 pixels, the peers drawing the squares themselves:")
    for name, (seconds, _) in timed.items():
        print(f"  {name:16} {seconds * 1000:9.1f} ms")


def pdf_poster(render, pattern, size, depth, out, *extra):
    return [render, "--pattern", pattern, "--size", str(size), "--depth", str(depth), "-q",
            *extra, "-o", out]


def same_pdf_pixels(args, folder, pattern):
    """Whether our page and cairo's rasterise to the PNG's pixels, at 729 pixels."""
    from PIL import Image  # Debian's python3-pil

    png = os.path.join(folder, "check.png")
    pages = {"ours": os.path.join(folder, "check.pdf"),
             "cairo": os.path.join(folder, "check-cairo.pdf")}
    run(pdf_poster(args.render, pattern, 729, 5, png))
    run(pdf_poster(args.render, pattern, 729, 5, pages["ours"]))
    run([args.cairo_pdf, pattern, "729", "5", "300", pages["cairo"]])
    reference = Image.open(png).convert("RGB").tobytes()
    for name, page in pages.items():
        prefix = os.path.join(folder, "raster-" + name)
        subprocess.run(["/usr/bin/pdftoppm", "-r", "300", "-aa", "no", "-aaVector", "no",
                        "-singlefile", "-png", page, prefix], check=True)
        if Image.open(prefix + ".png").convert("RGB").tobytes() != reference:
            sys.exit(f"poster_bench: {name} PDF draws other pixels than the PNG")


def pdf_table(args, folder, runs):
    """The PDF against cairo's surface at 16,384 pixels (depth 8, as auto chooses there),
    and our memory at 65,536 pixels, depth 8."""
    size, depth = 16384, 8
    print(f"PDF at {size} pixels, depth {depth}, 300 dpi; medians of whole processes "
          "(cairo once: it holds the whole page in memory). Goals: no slower than cairo, "
          "no larger, memory <= 128 MB.")
    print(f"{'pattern':9} {'ours ms':>8} {'MB':>5} {'file MB':>8} {'1 core ms':>9} "
          f"{'cairo ms':>9} {'MB':>6} {'file MB':>8} {'cairo/us':>8}"
          + (f" {'today ms':>9} {'MB':>5} {'file MB':>8}" if args.today else ""))
    ours = os.path.join(folder, "ours.pdf")
    theirs = os.path.join(folder, "cairo.pdf")
    for pattern in PATTERNS:
        same_pdf_pixels(args, folder, pattern)
        commands = {"ours": pdf_poster(args.render, pattern, size, depth, ours),
                    # One core by affinity, which the page's threads follow.
                    "one core": ["/usr/bin/taskset", "-c", "0",
                                 *pdf_poster(args.render, pattern, size, depth, ours)]}
        if args.today:
            commands["today"] = pdf_poster(args.today, pattern, size, depth,
                                           os.path.join(folder, "today.pdf"))
        timed = medians(commands, runs)
        sizes = {"ours": os.path.getsize(ours)}
        if args.today:
            sizes["today"] = os.path.getsize(os.path.join(folder, "today.pdf"))
        timed.update(medians({"cairo": [args.cairo_pdf, pattern, str(size), str(depth), "300",
                                        theirs]}, 1))
        sizes["cairo"] = os.path.getsize(theirs)
        line = (f"{pattern:9} {timed['ours'][0] * 1000:8.0f} {timed['ours'][1] / 1024:5.1f} "
                f"{sizes['ours'] / 1e6:8.3f} {timed['one core'][0] * 1000:9.0f} "
                f"{timed['cairo'][0] * 1000:9.0f} {timed['cairo'][1] / 1024:6.0f} "
                f"{sizes['cairo'] / 1e6:8.3f} {timed['cairo'][0] / timed['ours'][0]:8.1f}")
        if args.today:
            line += (f" {timed['today'][0] * 1000:9.0f} {timed['today'][1] / 1024:5.0f} "
                     f"{sizes['today'] / 1e6:8.3f}")
        print(line, flush=True)
        for path in (ours, theirs):
            os.remove(path)
    print("PDF memory at 65536 pixels, depth 8: " + ", ".join(
        f"{pattern} {peak / 1024:.1f} MB" for pattern, (_, peak) in medians(
            {pattern: pdf_poster(args.render, pattern, 65536, 8, ours) for pattern in PATTERNS},
            1).items()), flush=True)


def main():
    parser = argparse.ArgumentParser()
    for name in ("render", "floor", "rows", "cairo_bilevel", "cairo_poster", "cairo_pdf", "peak_rss"):
        parser.add_argument(name)
    parser.add_argument("--today", help="another carpet-render to compare with")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pdf-only", action="store_true", help="the PDF's table alone")
    args = parser.parse_args()
    global PEAK_RSS
    PEAK_RSS = args.peak_rss
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(args.rows))) as folder:
        if not args.pdf_only:
            rows = goals_table(args, folder, args.runs)
            print_details(rows, args.today is not None)
            depth_table(args, folder, args.runs)
            drawing_peers(args, folder, args.runs)
        pdf_table(args, folder, args.runs)


if __name__ == "__main__":
    main()
