#!/usr/bin/python3
"""The page's speed against its floors, in one run: the densest pass in WebAssembly
(under Node, Chromium's engine) beside the same pass built natively, and in headless
Chromium a click on Button1 that draws the densest carpet, to the next frame, beside a
click on a blank page's button that does nothing. Alternating rounds; the passes' fastest
rounds and the clicks' medians printed.

With CARPET_RENDER, also a 65,536-pixel PNG exported by the page (from OK to the file)
beside carpet-render writing the same picture on every core and on one (-j1), for the
densest carpet and 111101111, with both files' sizes.

Usage: page_bench.py BUILD_WEB_FOLDER NATIVE_PASS_TIMING [ROUNDS [CARPET_RENDER]]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

DENSEST_TICK = 88  # a press at this tick count draws 111111111

# Times each click with the page's own clock, from its first listener to the end of its
# handlers and to the frame after it; the page's presses all get the densest carpet's
# tick count.
MEASURE = """
(() => {
    const now = performance.now.bind(performance);
    performance.now = () => %d;
    window.clickTimes = [];
    window.taskTimes = [];
    const after = (then) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = then;
        channel.port2.postMessage(0);
    };
    let start = 0;
    // Capturing on the window runs before the page's handler, bubbling there after it.
    window.addEventListener("click", () => {
        start = now();
        requestAnimationFrame(() => after(() => window.clickTimes.push(now() - start)));
    }, true);
    window.addEventListener("click", () => window.taskTimes.push(now() - start));
})();""" % DENSEST_TICK

BLANK_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>blank</title></head>
<body style="margin: 0"><button id="Button1" type="button" style="position: absolute; left: 576px;
top: 8px; width: 75px; height: 25px">Button1</button>
<script>document.getElementById("Button1").addEventListener("click", () => {});
document.body.dataset.ready = "1";</script></body></html>"""


def timings(command):
    """The pass and picture lines of pass-timing, in microseconds."""
    lines = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split("\n")
    return {name: float(value) for name, value in (line.split() for line in lines if line)}


def start_chromium(downloads=None):
    options = webdriver.ChromeOptions()
    if downloads:
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-sync",
                 "--disable-background-networking", "--disable-component-update",
                 "--force-device-scale-factor=1", "--window-size=800,700",
                 "--disable-frame-rate-limit", "--disable-gpu-vsync"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(options=options, service=Service(executable_path=shutil.which("chromedriver")))
    # Headless Chromium offers the save dialog but cannot show it, so the exports go to
    # the downloads, as in a browser without one.
    script = MEASURE + ("delete window.showSaveFilePicker;" if downloads else "")
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    return driver


def click_times(driver, address, clicks):
    driver.get(address)
    for _ in range(200):
        if driver.execute_script("return document.body.dataset.ready") == "1":
            break
        driver.implicitly_wait(0.05)
    box = driver.execute_script("return document.getElementById('Button1').getBoundingClientRect().toJSON()")
    x, y = box["left"] + box["width"] / 2, box["top"] + box["height"] / 2
    for _ in range(clicks):
        for kind in ("mousePressed", "mouseReleased"):
            driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            requestAnimationFrame(() => requestAnimationFrame(() => done()));""")
    times = driver.execute_script("return [window.clickTimes, window.taskTimes]")
    return [one[2:] for one in times]  # the first clicks warm the engine up


def export_seconds(driver, page, bits, downloads):
    """Seconds from OK to the file of a 65,536-pixel PNG of this carpet, and its size."""
    driver.get(page + "#pattern=" + bits)
    while driver.execute_script("return document.body.dataset.ready") != "1":
        time.sleep(0.02)
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("e").key_up(Keys.CONTROL).send_keys("65536").perform()
    start = time.monotonic()
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    while driver.execute_script("return document.body.dataset.exporting"):
        time.sleep(0.005)
    seconds = time.monotonic() - start
    path = os.path.join(downloads, "carpet-%s-65536.png" % bits)
    while not os.path.exists(path) or any(name.endswith(".crdownload") for name in os.listdir(downloads)):
        time.sleep(0.05)
    size = os.path.getsize(path)
    os.remove(path)
    return seconds, size


def exports(build, render, rounds):
    page = "file://" + os.path.join(build, "site", "index.html")
    folder = tempfile.mkdtemp(prefix="carpet-web-bench-")
    driver = start_chromium(folder)
    try:
        for bits in ("111111111", "111101111"):
            ours, theirs, one_job = [], [], []
            for _ in range(rounds):
                seconds, our_size = export_seconds(driver, page, bits, folder)
                ours.append(seconds)
                output = os.path.join(folder, "theirs.png")
                for jobs, times in ((), theirs), (("-j1",), one_job):
                    start = time.monotonic()
                    subprocess.run([render, "--pattern", bits, "--size", "65536", *jobs, "-q", "-o", output],
                                   check=True)
                    times.append(time.monotonic() - start)
                    their_size = os.path.getsize(output)
                    os.remove(output)
            print("65,536-px PNG %s, page:              %6.2f s  %10d bytes" % (bits, min(ours), our_size))
            print("65,536-px PNG %s, carpet-render:     %6.2f s  %10d bytes  (page %.2fx its time, %.2fx its size)"
                  % (bits, min(theirs), their_size, min(ours) / min(theirs), our_size / their_size))
            print("65,536-px PNG %s, carpet-render -j1: %6.2f s  (page %.2fx its time; goal at most 2x)"
                  % (bits, min(one_job), min(ours) / min(one_job)))
    finally:
        driver.quit()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    build, native_timing = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    wasm_timing = ["node", os.path.join(build, "app", "web", "carpet_pass_timing.js")]
    page = "file://" + os.path.join(build, "site", "index.html")
    folder = tempfile.mkdtemp(prefix="carpet-web-bench-")
    blank = os.path.join(folder, "blank.html")
    with open(blank, "w") as file:
        file.write(BLANK_PAGE)

    passes = {"native": [], "wasm": []}
    pictures = {"native": [], "wasm": []}
    clicks = {"page": [], "blank": []}
    tasks = {"page": [], "blank": []}
    driver = start_chromium()
    try:
        for _ in range(rounds):
            for name, command in (("native", [native_timing]), ("wasm", wasm_timing)):
                figures = timings(command)
                passes[name].append(figures["pass"])
                pictures[name].append(figures["picture"])
            for name, address in (("blank", "file://" + blank), ("page", page)):
                frames, handled = click_times(driver, address, 22)
                clicks[name] += frames
                tasks[name] += handled
    finally:
        driver.quit()
        shutil.rmtree(folder, ignore_errors=True)

    native, wasm = min(passes["native"]), min(passes["wasm"])
    print("densest pass, native:               %8.1f us" % native)
    print("densest pass, WebAssembly (Node):   %8.1f us  (%.2fx native; goal at most 2x)" % (wasm, wasm / native))
    print("press's picture and RGBA, native:   %8.1f us" % min(pictures["native"]))
    print("press's picture and RGBA, wasm:     %8.1f us" % min(pictures["wasm"]))
    page_click, blank_click = statistics.median(clicks["page"]), statistics.median(clicks["blank"])
    page_task, blank_task = statistics.median(tasks["page"]), statistics.median(tasks["blank"])
    print("click handlers, blank page:         %8.3f ms" % blank_task)
    print("click handlers, densest press:      %8.3f ms" % page_task)
    print("click to next frame, blank page:    %8.2f ms" % blank_click)
    print("click to next frame, densest press: %8.2f ms  (%.2fx blank; goal at most 3x)"
          % (page_click, page_click / blank_click))
    if len(sys.argv) > 4:
        exports(build, os.path.abspath(sys.argv[4]), min(rounds, 3))


if __name__ == "__main__":
    main()
