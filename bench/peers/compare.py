#!/usr/bin/env python3
"""Times the densest carpet drawn and saved as PNG, as whole processes: carpet-render,
a Python + Pillow script, a C program using cairo and the I/O floor (a static program
that writes carpet-render's bytes as it writes a file), alternating runs, and checks
first that the peers write the same pixels and the floor the same bytes. --today names
another carpet-render (such as one built from an earlier commit) to time with them.
Usage: compare.py CARPET_RENDER CAIRO_PEER IO_FLOOR [RUNS] [--today CARPET_RENDER]"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def file_name(name):
    return "".join(c for c in name if c.isalnum()) + ".png"


def main():
    words = sys.argv[1:]
    today = None
    if "--today" in words:
        at = words.index("--today")
        today = words[at + 1]
        del words[at:at + 2]
    render, cairo_peer, io_floor = words[0], words[1], words[2]
    runs = int(words[3]) if len(words) > 3 else 31
    with tempfile.TemporaryDirectory() as folder:
        commands = {
            "carpet-render": lambda out: [render, "--pattern", "111111111", "-o", out],
            "Python + Pillow": lambda out: [sys.executable, os.path.join(HERE, "pillow_carpet.py"), out],
            "C + cairo": lambda out: [cairo_peer, out],
            "I/O floor": lambda out: [io_floor, out],
            "I/O floor + dir": lambda out: [io_floor, "--sync-folder", out],
        }
        if today:
            commands["today"] = lambda out: [today, "--pattern", "111111111", "-o", out]
        pictures = {}
        files = {}
        for name, command in commands.items():
            out = os.path.join(folder, file_name(name))
            subprocess.run(command(out), check=True)
            pictures[name] = Image.open(out).convert("RGB").tobytes()
            with open(out, "rb") as written:
                files[name] = written.read()
        for floor in ("I/O floor", "I/O floor + dir"):
            if files[floor] != files["carpet-render"]:
                sys.exit(f"compare: {floor} writes other bytes than carpet-render")
        reference = pictures["carpet-render"]
        for name, pixels in pictures.items():
            if pixels != reference:
                sys.exit(f"compare: {name} draws other pixels than carpet-render")

        times = {name: [] for name in commands}
        # Each round in its own order: a program that flushes to disk pays for what the one
        # before it left unwritten, so no program always follows the same one.
        order = list(commands)
        shuffle = random.Random(19)
        for _ in range(runs):
            shuffle.shuffle(order)
            for name in order:
                command = commands[name]
                # Each writes over its own last picture, as a user running it again would.
                words = command(os.path.join(folder, file_name(name)))
                # posix_spawn and waitpid: as little of Python's own time in each figure
                # as can be.
                start = time.perf_counter()
                pid = os.posix_spawn(words[0], words, os.environ)
                _, status = os.waitpid(pid, 0)
                times[name].append(time.perf_counter() - start)
                if status != 0:
                    sys.exit(f"compare: {name} failed")
        medians = {name: statistics.median(values) * 1000 for name, values in times.items()}
        for name, median in medians.items():
            print(f"{name:16} {median:8.2f} ms (median of {runs})")
        ours = medians["carpet-render"]
        print(f"Pillow / carpet-render:    {medians['Python + Pillow'] / ours:.1f} (goal: at least 25)")
        print(f"cairo / carpet-render:     {medians['C + cairo'] / ours:.1f} (goal: at least 7)")
        print(f"carpet-render / I/O floor: {ours / medians['I/O floor']:.2f} (goal: at most 2)")
        print(f"carpet-render / I/O floor flushing the folder too, as carpet-render does: "
              f"{ours / medians['I/O floor + dir']:.2f}")
        if today:
            print(f"carpet-render / today:     {ours / medians['today']:.3f} (goal: at most 1.0)")


if __name__ == "__main__":
    main()
