#!/usr/bin/python3
"""The web page in headless Chromium, driven by Selenium through its real events: layout
and scaling, dark mode, presses by mouse, keyboard and touch (a finger's target), the menu
by its own button (a tap on a phone, Tab), sharing the picture (or copying the link), the
files an installed app is started with (the manifest's file handlers, launchQueue), pixels
exactly the raster canvas's, history by keys and by the browser (past the core's limit
too), links, opening, dropping and pasting pictures (files of any size), saving PNG and
SVG that carpet-render redraws, exporting pictures of any size (progress and Cancel),
printing the carpet for the paper (Chromium's PDF rasterised by poppler), the pattern
editor (its cells by their keys, its neighbours, its previews against carpet-render), About, the
canvas's description and the live region, axe-core's checks and the page without
JavaScript, the installable site offline (with a maskable icon), and the single file,
its script minified.

Usage: page_test.py BUILD_WEB_FOLDER CARPET_RENDER FIXTURES [TEST...], TEST as unittest
names one (ExportTest, PrintTest.test_...). Exit status 77 (skipped) when the page has
not been built."""
import base64
import functools
import http.server
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SITE = SINGLE_FILE = RENDER = FIXTURES = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Lets a test choose the tick count of the next press; the page reads performance.now().
CHOSEN_TICK = """
(() => {
    const real = performance.now.bind(performance);
    performance.now = () => (window.chosenTick === undefined ? real() : window.chosenTick);
})();"""

# A browser without a save dialog for pages, as most offer none: an export downloads.
NO_SAVE_DIALOG = "delete window.showSaveFilePicker;"


def start_chromium(downloads, language, flooding_protection=False, save_dialog=False):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    # The browser's language, whatever the desktop's: navigator.languages.
    options.add_argument("--lang=" + language)
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-quic",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--force-device-scale-factor=1", "--window-size=800,700"):
        options.add_argument(flag)
    if not flooding_protection:
        # A thousand scripted presses in a row, which no hand makes, are a thousand
        # history entries at once.
        options.add_argument("--disable-ipc-flooding-protection")
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "intl.accept_languages": language,
    })
    # Page events (a file chooser opening) reach the test through the performance log.
    # The console's messages too, where the browser says what it refused.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": False, "enablePage": True})
    service = Service(executable_path=shutil.which("chromedriver"))
    driver = webdriver.Chrome(options=options, service=service)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                           {"source": CHOSEN_TICK + ("" if save_dialog else NO_SAVE_DIALOG)})
    return driver


def wait_for(condition, what, cap=15.0):
    """condition() until it is true (returned), for at most cap seconds."""
    deadline = time.monotonic() + cap
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.02)


def render(*arguments):
    return subprocess.run([RENDER, *arguments], check=True, capture_output=True).stdout


def raster_canvas(bits):
    """The drawing area of this pattern, as carpet-render draws it: RGB bytes."""
    return Image.open(io.BytesIO(render("--pattern", bits, "--format", "png"))).convert("RGB").tobytes()


BLANK = bytes([240, 240, 240]) * (560 * 485)

# The page's menu as it shows, whether a right click, the keyboard or its button opens it.
MENU_ITEMS = ["Copy picture Ctrl+C", "Save picture as\u2026 Ctrl+S", "Save as SVG", "Export picture\u2026 Ctrl+E",
              "Print\u2026 Ctrl+P", "Download for this screen", "Open picture\u2026 Ctrl+O",
              "Edit pattern\u2026 Ctrl+M", "Previous carpet Ctrl+Z", "Next carpet Ctrl+Y",
              "Copy link", "Share\u2026", "About Carpet F1"]


def menu_items(driver):
    menu = driver.find_element(By.ID, "PictureMenu")
    return [item.text.replace("\n", " ") for item in menu.find_elements(By.TAG_NAME, "button")]


def read_axe():
    axe = os.path.join(ROOT, "node_modules", "axe-core", "axe.min.js")
    if not os.path.exists(axe):
        raise AssertionError(axe + " is missing: scripts/install-deps.sh web installs it")
    with open(axe, encoding="utf-8") as file:
        return file.read()


def png_chunks(path):
    """A PNG's chunks, each its type and its data."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks = 8, []
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def png_rows(path):
    """A palette PNG's rows, as the programs write them, each as two bits a
    pixel: 1 black, 2 white, 0 any other colour. Streamed, so that a 65,536-pixel poster
    is compared without holding it."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, palette, inflater, pending, above = 8, b"", zlib.decompressobj(), b"", b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, bits, colour_type = int.from_bytes(body[:4], "big"), body[8], body[9]
            assert colour_type == 3 and bits in (1, 2), (path, colour_type, bits)
            stride = 1 + (width * bits + 7) // 8
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            pending += inflater.decompress(body)
            whole = len(pending) - len(pending) % stride
            for row_at in range(0, whole, stride):
                kind_of_filter, row = pending[row_at], pending[row_at + 1:row_at + stride]
                # None, or Up (the difference from the row above), as the posters write them.
                assert kind_of_filter in (0, 2), path + ": a row filtered otherwise"
                if kind_of_filter == 2:
                    row = bytes((a + b) & 0xFF for a, b in zip(row, above))
                above = row
                yield _two_bits(row, bits, palette)
            pending = pending[whole:]
    assert pending == b"" and inflater.eof, path + ": the image data does not end with its rows"


def _colour_code(colour):
    return {b"\x00\x00\x00": 1, b"\xff\xff\xff": 2}.get(colour, 0)


@functools.lru_cache(maxsize=8)
def _row_tables(bits, palette):
    """bytes.translate tables from a row's bytes to two-bit bytes of colour codes: one
    for 2-bit rows, two (first and last four pixels of a byte) for 1-bit rows."""
    codes = [_colour_code(colour) for colour in palette] + [0] * 4
    def packed(values):
        return sum(code << (6 - 2 * i) for i, code in enumerate(values))
    if bits == 2:
        return (bytes(packed([codes[(b >> (6 - 2 * i)) & 3] for i in range(4)]) for b in range(256)),)
    return tuple(bytes(packed([codes[(b >> (7 - i - half)) & 1] for i in range(4)]) for b in range(256))
                 for half in (0, 4))


def _two_bits(row, bits, palette):
    tables = _row_tables(bits, tuple(palette))
    if bits == 2:
        return row.translate(tables[0])
    out = bytearray(2 * len(row))
    out[0::2] = row.translate(tables[0])
    out[1::2] = row.translate(tables[1])
    return bytes(out)


def said_pattern(bits):
    """The pattern as the description says it in English: its rows, each cell on or off."""
    cells = ["on" if bit == "1" else "off" for bit in bits]
    rows = [", ".join(cells[row:row + 3]) for row in (0, 3, 6)]
    return "top row {}; middle row {}; bottom row {}".format(*rows)


def patterns_of_presses(ticks):
    """The pattern of each press at these tick counts, in one run without other moves."""
    return render("--seed", ",".join(map(str, ticks)), "--format", "pattern").decode().split()


class Site:
    """The built site on an HTTP server of its own, on 127.0.0.1."""

    def __init__(self, folder):
        class QuietHandler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *arguments):
                pass

        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class PageCase(unittest.TestCase):
    language = "en-US"
    flooding_protection = False
    save_dialog = False

    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.mkdtemp(prefix="carpet-web-test-")
        cls.driver = start_chromium(cls.downloads, cls.language, cls.flooding_protection, cls.save_dialog)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.driver.set_script_timeout(120)
        self.forget_stored()
        self.load("file://" + os.path.join(SITE, "index.html"))

    def forget_stored(self):
        """Each test starts as a first visit: what an earlier one left in the page's
        storage (file pages share one) is gone."""
        self.driver.get("file://" + os.path.join(SITE, "icon.svg"))
        self.driver.execute_script("localStorage.clear()")

    def load(self, address):
        # A page of its own each time, even where only the fragment differs.
        self.driver.get("about:blank")
        self.driver.get(address)
        wait_for(lambda: self.driver.execute_script("return document.body.dataset.ready") == "1",
                 "the page to start")
        self.button = self.driver.find_element(By.ID, "Button1")
        self.canvas = self.driver.find_element(By.ID, "PaintBox1")

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def pattern(self):
        return self.script("return document.body.dataset.pattern")

    def pixels(self):
        """The drawing area's pixels as RGB bytes."""
        return self.canvas_rgb(self.canvas)

    def canvas_rgb(self, canvas):
        """A canvas's pixels as RGB bytes."""
        return base64.b64decode(self.script("""
            const canvas = arguments[0];
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let i = 0; i < rgba.length; i += 4) {
                text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
            }
            return btoa(text);""", canvas))

    def assert_shows(self, bits, when):
        self.assertEqual(self.pattern(), bits, when)
        self.assertTrue(self.pixels() == raster_canvas(bits), when + ": pixels differ")

    def assert_shows_its_pattern(self, when):
        bits = self.pattern()
        self.assertIsNotNone(bits, when + ": no press")
        self.assertEqual(len(bits), 9)
        self.assert_shows(bits, when)
        return bits

    def press_at(self, tick):
        self.script("window.chosenTick = arguments[0]", tick)
        self.button.click()

    def keys(self, *keys, modifiers=()):
        chain = ActionChains(self.driver)
        for modifier in modifiers:
            chain.key_down(modifier)
        chain.send_keys(*keys)
        for modifier in reversed(modifiers):
            chain.key_up(modifier)
        chain.perform()

    def ctrl(self, key, shift=False):
        self.keys(key, modifiers=(Keys.CONTROL, Keys.SHIFT) if shift else (Keys.CONTROL,))

    def enabled(self, item):
        return self.driver.find_element(By.ID, item).is_enabled()

    def open_file(self, path):
        self.driver.find_element(By.ID, "OpenInput").send_keys(path)

    def listen_to_the_live_region(self):
        """From now on window.spoken gathers what the live region says: each time its text
        becomes another one that is not empty, as a screen reader hears it."""
        self.script("""
            window.spoken = [];
            const region = document.getElementById('Status');
            let last = region.textContent;
            new MutationObserver(() => {
                if (region.textContent !== last && region.textContent !== '') {
                    window.spoken.push(region.textContent);
                }
                last = region.textContent;
            }).observe(region, { childList: true, characterData: true, subtree: true });""")

    def assert_spoken_once(self, action, when):
        """action() makes the live region say the new carpet's description, once."""
        self.script("window.spoken = []")
        action()
        said = wait_for(lambda: self.script("return window.spoken.length ? window.spoken : null"),
                        "the live region after " + when, cap=5)
        time.sleep(0.3)  # a second announcement would come within this; none may
        description = self.canvas.get_attribute("aria-label")[len("Carpet: "):]
        self.assertEqual(self.script("return window.spoken"), [description], when)
        self.assertIn(said_pattern(self.pattern()), description)
        return said

    def chooser_opened(self):
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Page.fileChooserOpened":
                return message["params"]
        return None

    def record_prints(self):
        """The browser's print dialog, which headless Chromium cannot show, recorded from
        now on with the width of the picture it would print."""
        self.script("""
            window.print = () => {
                const picture = document.getElementById('PrintPicture');
                document.body.dataset.printed = picture.complete ? picture.naturalWidth : 0;
            };""")

    def hold_workers(self):
        """From now on to the test's end, each new worker waits before it runs its script,
        as for a debugger: an export stays running until it is cancelled, however fast
        the machine is."""
        self.driver.execute_cdp_cmd("Target.setAutoAttach",
                                    {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True})
        self.addCleanup(self.driver.execute_cdp_cmd, "Target.setAutoAttach",
                        {"autoAttach": False, "waitForDebuggerOnStart": False, "flatten": True})

    def empty_downloads(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def downloaded(self, name, cap=15.0):
        """The path of a finished download: Chromium may hold the name before the bytes
        are there, while its partial file is beside it."""
        path = os.path.join(self.downloads, name)
        wait_for(lambda: os.path.exists(path) and not any(other.endswith(".crdownload")
                                                          for other in os.listdir(self.downloads)),
                 name + " in the downloads", cap)
        return path


class WindowTest(PageCase):
    def test_layout_title_focus_and_head(self):
        self.assertEqual(self.driver.title, "Form1")
        form = self.driver.find_element(By.ID, "Form1").rect
        self.assertEqual((form["width"], form["height"]), (660, 510))
        canvas, button = self.canvas.rect, self.button.rect
        self.assertEqual((canvas["x"] - form["x"], canvas["y"] - form["y"], canvas["width"], canvas["height"]),
                         (8, 8, 560, 485))
        self.assertEqual((button["x"] - form["x"], button["y"] - form["y"], button["width"], button["height"]),
                         (576, 8, 75, 25))
        self.assertEqual(self.canvas.get_property("width"), 560)
        self.assertEqual(self.button.text, "Button1")
        self.assertEqual(self.driver.switch_to.active_element, self.button)
        self.assertEqual(self.script("return getComputedStyle(document.getElementById('Form1')).backgroundColor"),
                         "rgb(240, 240, 240)")
        self.assertEqual(self.script("return getComputedStyle(document.getElementById('PaintBox1')).imageRendering"),
                         "pixelated")
        self.assertTrue(self.pixels() == BLANK, "drawn before a press")
        self.assertIn("carpet", self.script("return document.querySelector('meta[name=description]').content"))
        self.assertEqual(self.script("return document.querySelector('meta[name=viewport]').content"),
                         "width=device-width, initial-scale=1")

    def test_favicons_are_the_program_icon(self):
        icons = self.script("""return [...document.querySelectorAll("link[rel=icon]")]
                               .map((link) => [link.type, link.href]);""")
        self.assertEqual(sorted(kind for kind, _ in icons), ["image/png", "image/svg+xml"])
        for kind, address in icons:
            self.assertTrue(address.startswith("file://"), address)
            with open(address[len("file://"):], "rb") as file:
                data = file.read()
            if kind == "image/png":
                with Image.open(io.BytesIO(data)) as icon:
                    # The classic carpet: the centre cell blank, its neighbours outlined.
                    icon = icon.convert("RGB")
                    self.assertEqual(icon.getpixel((icon.width // 2, icon.height // 2)), (255, 255, 255))
                    self.assertEqual(icon.getpixel((0, 0)), (0, 0, 0))
            else:
                self.assertIn(b"<rect", data)

    def test_click_space_enter_each_draw_a_carpet(self):
        self.button.click()
        self.assert_shows_its_pattern("after a click")
        for key in (Keys.SPACE, Keys.ENTER):
            time.sleep(0.02)  # a new millisecond count
            self.keys(key)
            self.assert_shows_its_pattern("after a key")
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_screenshot_shows_the_same_pixels(self):
        self.button.click()
        screenshot = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
        rect = self.canvas.rect
        area = screenshot.crop((rect["x"], rect["y"], rect["x"] + 560, rect["y"] + 485))
        self.assertTrue(area.tobytes() == self.pixels(), "the screen shows other pixels than the canvas")

    def test_context_menu_items_and_the_focus_back(self):
        ActionChains(self.driver).context_click(self.canvas).perform()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        self.assertTrue(menu.is_displayed())
        self.assertEqual(menu_items(self.driver), MENU_ITEMS)
        every = ("CopyItem", "SaveItem", "SaveSvgItem", "ExportItem", "PrintItem", "OpenItem",
                 "EditPatternItem", "PreviousItem", "NextItem", "CopyLinkItem", "ShareItem", "AboutItem")
        before = [item for item in every if self.enabled(item)]
        self.assertEqual(before, ["OpenItem", "EditPatternItem", "AboutItem"])
        self.keys(Keys.ESCAPE)
        self.assertFalse(menu.is_displayed())
        self.assertEqual(self.driver.switch_to.active_element, self.button)
        self.button.click()
        after = [item for item in every if self.enabled(item)]
        self.assertEqual(after, ["CopyItem", "SaveItem", "SaveSvgItem", "ExportItem", "PrintItem",
                                 "OpenItem", "EditPatternItem", "CopyLinkItem", "ShareItem", "AboutItem"])
        for item, shown in (("ExportItem", "Control+E"), ("PrintItem", "Control+P"), ("EditPatternItem", "Control+M")):
            self.assertEqual(self.driver.find_element(By.ID, item).get_attribute("aria-keyshortcuts"), shown)

    def test_each_menu_item_and_box_button_shows_its_access_key_and_answers_to_it(self):
        ActionChains(self.driver).context_click(self.canvas).perform()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        keys = []
        for item in menu.find_elements(By.TAG_NAME, "button"):
            underlined = item.find_element(By.TAG_NAME, "u").text
            self.assertEqual(underlined.lower(), item.get_attribute("data-access-key"), item.text)
            keys.append(underlined.lower())
        self.assertEqual(len(keys), len(set(keys)), keys)
        self.assertEqual(self.driver.find_element(By.ID, "SaveItem").get_attribute("aria-keyshortcuts"),
                         "Control+S")
        # A letter chooses its item while the menu is open, and the box's OK closes it.
        self.keys("a")
        box = self.driver.find_element(By.ID, "AboutBox")
        self.assertTrue(box.is_displayed())
        self.assertFalse(menu.is_displayed())
        close = box.find_element(By.CSS_SELECTOR, "button.close")
        self.assertEqual(close.find_element(By.TAG_NAME, "u").text.lower(), close.get_attribute("data-access-key"))
        self.keys(close.get_attribute("data-access-key"))
        self.assertFalse(box.is_displayed())
        self.assertEqual(self.driver.switch_to.active_element, self.button)
        # A disabled item's letter does nothing; with the menu closed, no letter chooses.
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.keys(self.driver.find_element(By.ID, "PreviousItem").get_attribute("data-access-key"))
        self.assertTrue(menu.is_displayed())
        self.keys(Keys.ESCAPE)
        self.keys("a")
        self.assertFalse(box.is_displayed())

    def test_keyboard_opens_the_menu_too(self):
        self.button.click()
        self.keys(Keys.F10, modifiers=(Keys.SHIFT,))
        self.assertTrue(self.driver.find_element(By.ID, "PictureMenu").is_displayed())
        self.assertTrue(self.enabled("CopyItem"))
        self.keys(Keys.ESCAPE)
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_about_box_by_f1_and_by_the_menu(self):
        for open_about in (lambda: self.keys(Keys.F1),
                           lambda: (ActionChains(self.driver).context_click(self.canvas).perform(),
                                    self.driver.find_element(By.ID, "AboutItem").click())):
            open_about()
            box = self.driver.find_element(By.ID, "AboutBox")
            self.assertTrue(box.is_displayed())
            text = box.text
            for expected in ("Carpet", "Version " + VERSION, "MIT License", "https://"):
                self.assertIn(expected, text)
            self.assertEqual(self.script("return document.getElementById('AboutBox').getAttribute('role')"),
                             "dialog")
            self.keys(Keys.ESCAPE)
            self.assertFalse(box.is_displayed())
            self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_canvas_describes_each_carpet_to_assistive_technology(self):
        self.assertEqual(self.canvas.get_attribute("role"), "img")
        self.assertEqual(self.canvas.get_attribute("aria-label"), "Carpet")
        live = self.driver.find_element(By.ID, "Status")
        self.assertEqual(live.get_attribute("aria-live"), "polite")
        for tick in (1, 2):
            self.press_at(tick)
            bits = self.pattern()
            label = self.canvas.get_attribute("aria-label")
            self.assertTrue(label.startswith("Carpet: "), label)
            self.assertIn(said_pattern(bits), label)
            self.assertIn("squares", label)
            self.assertEqual(self.script("return document.getElementById('Status').textContent"),
                             label[len("Carpet: "):])


class SpokenTest(PageCase):
    def test_each_new_carpet_is_spoken_once(self):
        fixture = os.path.join(FIXTURES, "saved-by-linux.png")
        self.listen_to_the_live_region()
        for when, action in (("a click", lambda: self.press_at(11)),
                             ("Space", lambda: (self.script("window.chosenTick = 22"), self.keys(Keys.SPACE))),
                             ("Previous carpet", lambda: self.ctrl("z")),
                             ("Next carpet", lambda: self.ctrl("y")),
                             ("the browser's Back", self.driver.back),
                             ("the browser's Forward", self.driver.forward),
                             ("Open", lambda: self.open_file(fixture)),
                             ("Open of the same picture again", lambda: self.open_file(fixture))):
            self.assert_spoken_once(action, when)


class AccessibilityTest(PageCase):
    """axe-core (npm, installed by scripts/install-deps.sh web) over the built page: no
    violation, best practices included, as it opens and with its menu and boxes open."""

    @classmethod
    def setUpClass(cls):
        cls.axe = read_axe()
        super().setUpClass()

    def violations(self):
        self.script(self.axe)
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, { runOnly: { type: "tag", values: arguments[0] }, resultTypes: ["violations"] })
                .then((results) => done({ rules: results.passes.length + results.inapplicable.length +
                                                 results.incomplete.length + results.violations.length,
                                          violations: results.violations.map((v) => [v.id, v.help,
                                              v.nodes.map((node) => node.target.join(" "))]) }),
                      (error) => done({ rules: 0, violations: [["axe", String(error), []]] }));""",
            ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"])

    def test_axe_finds_no_violation(self):
        for when, step in (("as it opens", lambda: None),
                           ("after a press", lambda: self.press_at(3)),
                           ("with its menu open",
                            lambda: ActionChains(self.driver).context_click(self.canvas).perform()),
                           ("with its menu open from the Menu button",
                            lambda: (self.keys(Keys.ESCAPE), self.driver.find_element(By.ID, "MenuButton").click())),
                           ("with About open", lambda: (self.keys(Keys.ESCAPE), self.keys(Keys.F1))),
                           ("with Edit pattern open", lambda: (self.keys(Keys.ESCAPE), self.ctrl("m"))),
                           ("with a neighbour chosen", lambda: (self.keys(Keys.TAB, Keys.ARROW_RIGHT, Keys.ENTER))),
                           ("with Export picture open", lambda: (self.keys(Keys.ESCAPE), self.ctrl("e"))),
                           ("with an export's progress", lambda: (self.hold_workers(), self.keys("65536", Keys.ENTER), wait_for(
                               self.driver.find_element(By.ID, "ProgressBox").is_displayed, "the progress")))):
            step()
            with self.subTest(when=when):
                found = self.violations()
                self.assertGreater(found["rules"], 20, "axe ran too few rules")
                self.assertEqual(found["violations"], [], when)

    def test_a_main_landmark_and_a_heading_for_assistive_technology_alone(self):
        self.assertEqual(len(self.driver.find_elements(By.TAG_NAME, "main")), 1)
        self.assertIn(self.driver.find_element(By.ID, "Form1"),
                      self.driver.find_element(By.TAG_NAME, "main").find_elements(By.ID, "Form1"))
        heading = self.driver.find_element(By.TAG_NAME, "h1")
        self.assertEqual(heading.get_attribute("textContent"), "Carpet")
        self.assertEqual(heading.size["width"] * heading.size["height"], 1, "the heading shows")


class NoScriptTest(PageCase):
    def setUp(self):
        pass

    def test_without_javascript_the_page_says_it_needs_it(self):
        for page in (os.path.join(SITE, "index.html"), SINGLE_FILE):
            with self.subTest(page=os.path.basename(page)):
                self.driver.get("about:blank")
                self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
                try:
                    self.driver.get("file://" + page)
                    notice = self.driver.find_element(By.ID, "NoScript")
                    self.assertTrue(notice.is_displayed())
                    self.assertIn("needs JavaScript", notice.text)
                finally:
                    self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
                self.load("file://" + page)
                self.assertEqual(self.driver.find_elements(By.ID, "NoScript"), [], "said with JavaScript on")


class GermanTest(PageCase):
    language = "de-DE"

    def test_started_in_german_the_menu_and_the_boxes_are_german(self):
        self.assertEqual(self.script("return [navigator.languages[0], document.documentElement.lang, "
                                     "document.body.dataset.language]"), ["de-DE", "de", "de"])
        # The window's own names stay as they are.
        self.assertEqual(self.driver.title, "Form1")
        self.assertEqual(self.button.text, "Button1")
        self.button.click()
        ActionChains(self.driver).context_click(self.canvas).perform()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        items = [item.text.replace("\n", " ") for item in menu.find_elements(By.TAG_NAME, "button")]
        self.assertEqual(items, ["Bild kopieren Strg+C", "Bild speichern unter\u2026 Strg+S",
                                 "Als SVG speichern", "Bild exportieren\u2026 Strg+E", "Drucken\u2026 Strg+P",
                                 "F\u00fcr diesen Bildschirm herunterladen", "Bild \u00f6ffnen\u2026 Strg+O",
                                 "Muster bearbeiten\u2026 Strg+M",
                                 "Vorheriger Teppich Strg+Z", "N\u00e4chster Teppich Strg+Y",
                                 "Link kopieren", "Teilen\u2026", "\u00dcber Carpet F1"])
        underlined = [item.find_element(By.TAG_NAME, "u").text for item in menu.find_elements(By.TAG_NAME, "button")]
        self.assertEqual(underlined, ["k", "s", "G", "x", "D", "h", "f", "M", "V", "N", "L", "T", "b"])
        self.assertEqual(self.driver.find_element(By.ID, "MenuButton").accessible_name, "Men\u00fc")
        # A German letter chooses the German item: "b" for "Über Carpet".
        self.keys("b")
        about = self.driver.find_element(By.ID, "AboutBox")
        self.assertTrue(about.is_displayed())
        self.assertIn("Zeichnet einen zuf\u00e4lligen selbst\u00e4hnlichen Teppich.", about.text)
        self.assertIn("Version " + VERSION, about.text)
        self.assertIn("Freie Software unter der MIT-Lizenz.", about.text)
        self.keys("o")
        self.assertFalse(about.is_displayed())
        # The export dialog, its letters and its buttons in German.
        self.ctrl("e")
        box = self.driver.find_element(By.ID, "ExportBox")
        self.assertTrue(box.is_displayed())
        self.assertEqual(box.find_element(By.TAG_NAME, "h2").text, "Bild exportieren")
        labels = [label.text for label in box.find_elements(By.TAG_NAME, "label")]
        self.assertEqual(labels, ["Gr\u00f6\u00dfe in Pixeln:", "Tiefe:", "Dateityp:"])
        self.assertEqual(self.driver.find_element(By.ID, "ExportCancel").text, "Abbrechen")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#ExportDepth option").text, "Automatisch")
        for letter, field in (("t", "ExportDepth"), ("d", "ExportType"), ("g", "ExportSize")):
            self.keys(letter, modifiers=(Keys.ALT,))
            self.assertEqual(self.script("return document.activeElement.id"), field, "Alt+" + letter)
        self.keys(Keys.ESCAPE)
        self.assertFalse(box.is_displayed())
        # The core describes the carpet in German too.
        label = self.canvas.get_attribute("aria-label")
        self.assertTrue(label.startswith("Teppich: Ein selbst\u00e4hnlicher Teppich nach einem 3-x-3-Muster: "
                                         "obere Reihe "), label)
        self.assertIn(" Quadrate)", label)

    def test_a_refused_file_is_explained_in_german(self):
        path = os.path.join(self.downloads, "nichts.png")
        with open(path, "wb") as file:
            file.write(b"not a picture")
        self.open_file(path)
        box = self.driver.find_element(By.ID, "MessageBox")
        wait_for(box.is_displayed, "the message")
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "Kein Teppich ge\u00f6ffnet")
        # The reader's reason too.
        self.assertEqual(self.driver.find_element(By.ID, "MessageText").text,
                         "Aus nichts.png wurde kein Teppich ge\u00f6ffnet:\nweder ein PNG- noch ein SVG-Bild")

    def test_a_refused_export_is_explained_in_german_with_german_digit_groups(self):
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=111111111")
        self.ctrl("e")
        self.keys("65536")
        self.driver.find_element(By.ID, "ExportType").send_keys(Keys.ARROW_DOWN)
        self.driver.find_element(By.ID, "ExportOk").click()
        wait_for(self.driver.find_element(By.ID, "MessageBox").is_displayed, "the message")
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "Bild exportieren")
        self.assertTrue(self.driver.find_element(By.ID, "MessageText").text.startswith(
            "Das Bild w\u00fcrde mehr als 5.000.000 Quadrate enthalten."))


    def test_the_colour_buttons_are_german_and_named_in_german(self):
        self.button.click()
        self.ctrl("e")
        names = [self.driver.find_element(By.ID, button).accessible_name for button in ("ExportOutline", "ExportFill")]
        self.assertEqual(names, ["Umrissfarbe: #000000", "F\u00fcllfarbe: #ffffff"])
        captions = [self.driver.find_element(By.ID, button).text for button in ("ExportOutline", "ExportFill", "ExportSwap")]
        self.assertEqual(captions, ["Umrissfarbe\u2026", "F\u00fcllfarbe\u2026", "Farben vertauschen"])
        # The German letters: Alt+V swaps, Alt+U reaches the outline's button.
        self.keys("v", modifiers=(Keys.ALT,))
        names = [self.driver.find_element(By.ID, button).accessible_name for button in ("ExportOutline", "ExportFill")]
        self.assertEqual(names, ["Umrissfarbe: #ffffff", "F\u00fcllfarbe: #000000"])
        self.keys("u", modifiers=(Keys.ALT,))
        self.assertEqual(self.script("return document.activeElement.id"), "ExportOutline")
        # The same colour twice is refused in German.
        self.script("""const input = document.getElementById('ExportFillColour');
                       input.value = '#ffffff';
                       input.dispatchEvent(new Event('input', { bubbles: true }));""")
        self.driver.find_element(By.ID, "ExportOk").click()
        refusal = self.driver.find_element(By.ID, "ExportColoursRefusal")
        self.assertTrue(refusal.is_displayed())
        self.assertIn("#ffffff", refusal.text)
        self.assertNotIn("the outline", refusal.text)


class GermanEditorTest(PageCase):
    language = "de-DE"

    def test_the_editor_speaks_german(self):
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=100000001")
        self.ctrl("m")
        box = self.driver.find_element(By.ID, "EditBox")
        self.assertTrue(box.is_displayed())
        self.assertEqual(box.find_element(By.TAG_NAME, "h2").text, "Muster bearbeiten")
        self.assertEqual(box.accessible_name, "Muster bearbeiten")
        self.assertEqual([group.accessible_name for group in box.find_elements(By.CSS_SELECTOR, "[role=toolbar]")],
                         ["Muster:", "Nachbarn, eine Zelle entfernt:"])
        cells = box.find_elements(By.CSS_SELECTOR, "#EditCells button")
        self.assertEqual([cells[0].accessible_name, cells[1].accessible_name],
                         ["Zeile 1, Spalte 1, an", "Zeile 1, Spalte 2, aus"])
        # Spoken anew as it changes.
        self.keys(Keys.SPACE)
        self.assertEqual(cells[0].accessible_name, "Zeile 1, Spalte 1, aus")
        neighbour = box.find_elements(By.CSS_SELECTOR, "#EditNeighbours button")[8]
        self.assertTrue(neighbour.accessible_name.startswith(
            "Zeile 3, Spalte 3 ausgeschaltet: Ein selbst\u00e4hnlicher Teppich nach einem 3-x-3-Muster: obere Reihe aus"),
            neighbour.accessible_name)
        preview = self.driver.find_element(By.ID, "EditPreview")
        self.assertTrue(preview.accessible_name.startswith("Vorschau: Ein selbst\u00e4hnlicher Teppich"),
                        preview.accessible_name)
        self.assertEqual(self.driver.find_element(By.ID, "EditCancel").text, "Abbrechen")
        # The German letters: M the cells, N the neighbours, O OK.
        self.assertEqual([u.text for u in box.find_elements(By.TAG_NAME, "u")], ["M", "N", "O"])
        self.keys("n")
        self.assertEqual(self.driver.switch_to.active_element, box.find_elements(By.CSS_SELECTOR, "#EditNeighbours button")[0])
        self.keys("m")
        self.assertEqual(self.driver.switch_to.active_element, cells[0])
        self.keys("o")
        self.assertFalse(box.is_displayed())
        self.assertEqual(self.pattern(), "000000001")


class UnknownLanguageTest(PageCase):
    language = "sv-SE"

    def test_a_language_without_a_catalogue_is_english(self):
        self.assertEqual(self.script("return [navigator.languages[0], document.documentElement.lang, "
                                     "document.body.dataset.language]"), ["sv-SE", "en", "en"])
        ActionChains(self.driver).context_click(self.canvas).perform()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        first = menu.find_elements(By.TAG_NAME, "button")[0].text.replace("\n", " ")
        self.assertEqual(first, "Copy picture Ctrl+C")


class TextsFitTest(unittest.TestCase):
    """In every language the menu and the boxes hold their texts whole: nothing clipped."""

    LANGUAGES = {"en-US": "en", "de-DE": "de", "fr-FR": "fr", "es-ES": "es", "pt-BR": "pt_BR",
                 "ja-JP": "ja", "zh-CN": "zh_CN"}
    # Each element's content against its box, and the box against the viewport.
    CLIPPED = """
        const clipped = [];
        for (const element of document.querySelectorAll(arguments[0])) {
            const box = element.getBoundingClientRect();
            if (element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight ||
                box.left < 0 || box.right > document.documentElement.clientWidth) {
                clipped.push(element.textContent);
            }
        }
        return clipped;"""

    def test_each_languages_menu_and_about_box_hold_their_texts(self):
        downloads = tempfile.mkdtemp(prefix="carpet-web-test-")
        self.addCleanup(shutil.rmtree, downloads, ignore_errors=True)
        for tag, language in self.LANGUAGES.items():
            with self.subTest(tag):
                driver = start_chromium(downloads, tag)
                try:
                    driver.get("file://" + os.path.join(SITE, "index.html"))
                    wait_for(lambda: driver.execute_script("return document.body.dataset.ready") == "1",
                             "the page to start")
                    self.assertEqual(driver.execute_script("return document.body.dataset.language"), language)
                    canvas = driver.find_element(By.ID, "PaintBox1")
                    ActionChains(driver).context_click(canvas).perform()
                    self.assertEqual(driver.execute_script(self.CLIPPED, "#PictureMenu, #PictureMenu button"), [])
                    self.assertEqual(driver.execute_script(self.CLIPPED, "#MenuButton"), [])
                    ActionChains(driver).send_keys(Keys.ESCAPE).send_keys(Keys.F1).perform()
                    self.assertTrue(driver.find_element(By.ID, "AboutBox").is_displayed())
                    self.assertEqual(driver.execute_script(self.CLIPPED, "#AboutBox, #AboutBox > *"), [])
                    ActionChains(driver).send_keys(Keys.ESCAPE).key_down(Keys.CONTROL).send_keys("m") \
                        .key_up(Keys.CONTROL).perform()
                    self.assertTrue(driver.find_element(By.ID, "EditBox").is_displayed())
                    self.assertEqual(driver.execute_script(self.CLIPPED, "#EditBox, #EditBox h2, #EditBox .label, "
                                                           "#EditBox .buttons button"), [])
                    letters = driver.execute_script(
                        "return [...document.querySelectorAll('#EditBox u')].map((u) => u.textContent.toLowerCase())")
                    self.assertEqual(len(letters), len(set(letters)), letters)
                    # The export dialog, its colour buttons too, each letter its own.
                    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
                    driver.find_element(By.ID, "Button1").click()
                    ActionChains(driver).key_down(Keys.CONTROL).send_keys("e").key_up(Keys.CONTROL).perform()
                    self.assertTrue(driver.find_element(By.ID, "ExportBox").is_displayed())
                    self.assertEqual(driver.execute_script(self.CLIPPED, "#ExportBox, #ExportBox h2, #ExportBox label, "
                                                           "#ExportBox button"), [])
                    letters = driver.execute_script(
                        "return [...document.querySelectorAll('#ExportBox u')].map((u) => u.textContent.toLowerCase())")
                    self.assertEqual(len(letters), len(set(letters)), letters)
                finally:
                    driver.quit()


class HistoryTest(PageCase):
    def test_moves_leave_the_next_press_as_it_was(self):
        ticks = [1000, 2000, 3000, 4000]
        expected = patterns_of_presses(ticks)
        for tick in ticks[:3]:
            self.press_at(tick)
        self.assertEqual(self.pattern(), expected[2])
        self.assertFalse(self.enabled("NextItem"))
        self.ctrl("z")
        self.assert_shows(expected[1], "back once")
        self.ctrl("z")
        self.assert_shows(expected[0], "back twice")
        self.assertFalse(self.enabled("PreviousItem"), "previous at the oldest")
        self.ctrl("z")
        self.assert_shows(expected[0], "back beyond the oldest")
        self.ctrl("y")
        self.assert_shows(expected[1], "forward once")
        self.ctrl("z", shift=True)
        self.assert_shows(expected[2], "forward by Ctrl+Shift+Z")
        self.ctrl("z")
        self.press_at(ticks[3])
        self.assert_shows(expected[3], "the press after the moves")
        self.assertFalse(self.enabled("NextItem"), "the entries after the shown one are gone")
        self.ctrl("y")
        self.assertEqual(self.pattern(), expected[3])
        self.assertTrue(self.enabled("PreviousItem"))

    def test_menu_moves_as_the_keys_do(self):
        self.press_at(10)
        first = self.pattern()
        self.press_at(20)
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "PreviousItem").click()
        self.assert_shows(first, "Previous carpet")
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_browser_back_and_forward_walk_the_carpets(self):
        ticks = [111, 222, 333]
        expected = patterns_of_presses(ticks)
        for tick in ticks:
            self.press_at(tick)
        self.assertTrue(self.driver.current_url.endswith("#pattern=%s&tick=%d" % (expected[2], ticks[2])),
                        self.driver.current_url)
        self.driver.back()
        wait_for(lambda: self.pattern() == expected[1], "Back")
        self.assert_shows(expected[1], "browser Back")
        self.driver.back()
        wait_for(lambda: self.pattern() == expected[0], "Back again")
        self.assert_shows(expected[0], "browser Back twice")
        self.driver.forward()
        wait_for(lambda: self.pattern() == expected[1], "Forward")
        self.assert_shows(expected[1], "browser Forward")
        self.assertTrue(self.driver.current_url.endswith("#pattern=%s&tick=%d" % (expected[1], ticks[1])))

    def test_browser_entries_keep_their_carpets_past_the_history_limit(self):
        """Past the core's 1,000 carpets the oldest go; each browser entry still finds its
        own carpet: by its address once the core has let it go, else in the core's
        history, and going there drops none of those after it. A scripted burst of
        presses, far faster than the browser takes history changes, gives entries to the
        first presses and the last."""
        ticks = list(range(1, 1051))
        expected = patterns_of_presses(ticks)
        self.script("""for (const tick of arguments[0]) {
                           window.chosenTick = tick;
                           document.getElementById('Button1').click();
                       }""", ticks)
        self.assert_shows(expected[-1], "the last press")
        wait_for(lambda: self.driver.current_url.endswith("&tick=1050"), "the address of the last press")
        # The entry before is one of the first 50 presses, which the core has let go.
        self.driver.back()
        wait_for(lambda: not self.driver.current_url.endswith("&tick=1050"), "Back")
        index = int(self.driver.current_url.rsplit("=", 1)[1]) - 1
        self.assertLess(index, 50)
        wait_for(lambda: self.pattern() == expected[index], "the carpet of the entry before")
        self.assert_shows(expected[index], "an entry's carpet by its address")
        # The last press's entry is in the core's history, before the carpet just shown.
        self.driver.forward()
        wait_for(lambda: self.pattern() == expected[-1], "Forward")
        self.ctrl("z")
        self.assert_shows(expected[-2], "Previous carpet after the browser's move")
        self.ctrl("y")
        self.ctrl("y")
        self.assert_shows(expected[index], "Next carpet: the one shown by its address")
        self.assertFalse(self.enabled("NextItem"))

    def test_a_link_shows_its_carpet_at_once(self):
        page = "file://" + os.path.join(SITE, "index.html")
        for fragment, bits in (("#pattern=101010101&tick=5", "101010101"), ("#pattern=111111111", "111111111")):
            self.load(page + fragment)
            self.assert_shows(bits, "loaded " + fragment)
            self.assertTrue(self.enabled("CopyItem"))
            self.assertFalse(self.enabled("PreviousItem"))
        for fragment in ("#pattern=12", "#pattern=101010101&tick=x", "#hello"):
            self.load(page + fragment)
            self.assertIsNone(self.pattern(), fragment)
            self.assertTrue(self.pixels() == BLANK, fragment + " drew something")


class FastPressesTest(PageCase):
    """Presses as fast as a held key gives them, in a browser that ignores history
    changes beyond its rate (Chromium's protection as it ships)."""

    flooding_protection = True

    def address_pattern(self):
        fragment = self.script("return location.hash")
        return dict(part.split("=", 1) for part in fragment.lstrip("#").split("&") if "=" in part).get("pattern")

    def assert_address_follows(self, when):
        wait_for(lambda: self.address_pattern() == self.pattern(), "the address after " + when)
        refused = [entry["message"] for entry in self.driver.get_log("browser") if "Throttling" in entry["message"]]
        self.assertEqual(refused, [], when + ": the browser refused history changes")

    def test_the_address_names_the_carpet_on_screen_however_fast_the_presses_come(self):
        self.driver.get_log("browser")
        # Space pressed 300 times, each down and up, far faster than the browser's 20
        # history changes a second.
        ActionChains(self.driver).send_keys(Keys.SPACE * 300).perform()
        self.assert_address_follows("300 quick presses")
        shown = self.pattern()
        # Previous carpet, at once after them, moves the address too.
        self.ctrl("z")
        self.assert_address_follows("Previous carpet after the presses")
        self.ctrl("y")
        self.assert_address_follows("Next carpet")
        self.assertEqual(self.pattern(), shown)
        # The browser's Back shows the carpet its entry names, which its address names.
        self.driver.back()
        wait_for(lambda: self.address_pattern() == self.pattern(), "the carpet of the entry before")
        address = self.driver.current_url
        bits = self.pattern()
        self.load(address)
        self.assert_shows(bits, "the address loaded again")


def rendered(bits, size):
    """carpet-render's picture of this pattern, size x size at depth auto: RGB bytes."""
    return Image.open(io.BytesIO(render("--pattern", bits, "--size", str(size), "--format", "png"))) \
        .convert("RGB").tobytes()


def switched(bits, index):
    return bits[:index] + ("0" if bits[index] == "1" else "1") + bits[index + 1:]


def cell_name(bits, index):
    """A cell as a screen reader says it in English, cells in reading order from 0."""
    return "row %d, column %d, %s" % (index // 3 + 1, index % 3 + 1, "on" if bits[index] == "1" else "off")


class EditPatternTest(PageCase):
    """Edit pattern… by its real keys and clicks: the cells' toggles, their names and their
    one tab stop, the nine neighbours, the preview against carpet-render, and the carpet
    OK shows, in history and in the address, with the next press as it would have been."""

    PREVIEW_SIZE = 162
    NEIGHBOUR_SIZE = 54

    def load(self, address):
        super().load(address)
        self.box = self.driver.find_element(By.ID, "EditBox")

    def open_editor(self):
        self.ctrl("m")
        self.assertTrue(self.box.is_displayed(), "Ctrl+M opened no box")

    def editing(self):
        return self.script("return document.body.dataset.editing")

    def focused(self):
        return self.driver.switch_to.active_element

    def cells(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#EditCells button")

    def neighbours(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#EditNeighbours button")

    def accessible_group(self, name):
        """The controls of the toolbar of this name as the browser hands them to a screen
        reader: each one's role, name, pressed state and whether it has the focus."""
        self.driver.execute_cdp_cmd("Accessibility.enable", {})
        try:
            nodes = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        finally:
            self.driver.execute_cdp_cmd("Accessibility.disable", {})
        by_id = {node["nodeId"]: node for node in nodes}
        group = [node for node in nodes if node["role"]["value"] == "toolbar" and
                 node.get("name", {}).get("value") == name]
        self.assertEqual(len(group), 1, name)
        controls = []
        for child in group[0].get("childIds", []):
            node = by_id[child]
            values = {item["name"]: item["value"].get("value") for item in node.get("properties", [])}
            controls.append((node["role"]["value"], node.get("name", {}).get("value"),
                             values.get("pressed"), bool(values.get("focused"))))
        return controls

    def assert_cells_show(self, bits, focus, when):
        """Each cell's state and spoken name, the focus and the one tab stop on the cell the
        core says, and the preview drawn as carpet-render draws the pattern."""
        cells = self.cells()
        self.assertEqual(self.editing(), bits, when)
        self.assertEqual(self.accessible_group("Pattern:"),
                         [("button", cell_name(bits, i), "true" if bits[i] == "1" else "false", i == focus)
                          for i in range(9)], when)
        self.assertEqual([cell.get_attribute("tabindex") for cell in cells],
                         ["0" if i == focus else "-1" for i in range(9)], when)
        self.assertEqual(self.focused(), cells[focus], when)
        preview = self.driver.find_element(By.ID, "EditPreview")
        self.assertTrue(self.canvas_rgb(preview) == rendered(bits, self.PREVIEW_SIZE), when + ": the preview differs")
        self.assertTrue(preview.accessible_name.startswith("Preview: A self-similar carpet of a 3 x 3 pattern: " +
                                                           said_pattern(bits) + " ("), when)

    def test_arrows_move_the_focus_space_toggles_and_enter_shows_the_carpet(self):
        self.press_at(5)
        before = self.pattern()
        self.open_editor()
        bits = before
        self.assert_cells_show(bits, 0, "as it opens")
        # Each key, the cell that holds the focus after it, and the cell it switches.
        steps = ((Keys.ARROW_RIGHT, 1, None), (Keys.SPACE, 1, 1), (Keys.ARROW_DOWN, 4, None),
                 (Keys.END, 5, None), (Keys.ARROW_RIGHT, 5, None), (Keys.SPACE, 5, 5),
                 (Keys.ARROW_DOWN, 8, None), (Keys.ARROW_DOWN, 8, None), (Keys.HOME, 6, None),
                 (Keys.ARROW_LEFT, 6, None), (Keys.ARROW_UP, 3, None), (Keys.ARROW_UP, 0, None),
                 (Keys.ARROW_UP, 0, None), (Keys.SPACE, 0, 0))
        for number, (key, focus, cell) in enumerate(steps):
            self.keys(key)
            bits = bits if cell is None else switched(bits, cell)
            self.assert_cells_show(bits, focus, "step %d" % number)
        self.assertEqual(self.pattern(), before, "the carpet on screen changed before OK")
        self.keys(Keys.ENTER)
        self.assertFalse(self.box.is_displayed(), "Enter left the box open")
        self.assertEqual(self.focused(), self.button)
        self.assert_shows(bits, "after OK")
        # The link names the pattern and no tick count.
        self.assertEqual(self.script("return location.hash"), "#pattern=" + bits)
        # In history as a press: Ctrl+Z brings back the one before, the browser walks both.
        self.ctrl("z")
        self.assert_shows(before, "Ctrl+Z after OK")
        self.ctrl("y")
        self.assert_shows(bits, "Ctrl+Y")
        self.driver.back()
        wait_for(lambda: self.pattern() == before, "the browser's Back")
        self.driver.forward()
        wait_for(lambda: self.pattern() == bits, "the browser's Forward")
        self.assert_shows(bits, "the browser's Forward")
        # The random source is untouched: the next press draws what it would have drawn.
        self.press_at(6)
        self.assertEqual(self.pattern(), patterns_of_presses([5, 6])[1])

    def test_an_edited_carpet_round_trips_through_png_svg_and_its_link(self):
        self.press_at(9)
        self.open_editor()
        self.keys(Keys.ARROW_DOWN, Keys.ARROW_RIGHT, Keys.SPACE, Keys.ENTER)
        bits = switched(patterns_of_presses([9])[0], 4)
        self.assert_shows(bits, "after OK")
        link = self.script("return location.href")
        self.empty_downloads()
        self.ctrl("s")
        png = self.downloaded("carpet-" + bits + ".png")
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "SaveSvgItem").click()
        svg = self.downloaded("carpet-" + bits + ".svg")
        # The recipes name the pattern and no tick count: carpet-render's --pattern picture.
        with Image.open(png) as saved:
            self.assertEqual(saved.text.get("Carpet Pattern"), bits)
            self.assertNotIn("Carpet Tick Count", saved.text)
        with open(svg, encoding="utf-8") as file:
            page_svg = file.read()
        renderer_svg = render("--pattern", bits, "--format", "svg").decode()
        self.assertEqual([line for line in page_svg.splitlines() if "Software" not in line],
                         [line for line in renderer_svg.splitlines() if "Software" not in line])
        for saved in (png, svg):
            redrawn = os.path.join(self.downloads, "redrawn.png")
            subprocess.run([RENDER, "--from", saved, "-o", redrawn], check=True)
            with Image.open(redrawn) as again:
                self.assertTrue(again.convert("RGB").tobytes() == raster_canvas(bits), saved)
        # Opened again, and from the link in a page of its own.
        self.press_at(10)
        self.open_file(png)
        wait_for(lambda: self.pattern() == bits, "the saved PNG opened")
        self.assert_shows(bits, "the saved PNG opened")
        self.load(link)
        self.assert_shows(bits, "the link loaded")

    def test_escape_and_cancel_change_nothing(self):
        self.press_at(7)
        self.press_at(8)
        self.ctrl("z")
        before, address = self.pattern(), self.script("return location.href")
        for close in (lambda: self.keys(Keys.ESCAPE),
                      lambda: self.driver.find_element(By.ID, "EditCancel").click()):
            self.open_editor()
            self.keys(Keys.SPACE, Keys.ARROW_RIGHT, Keys.SPACE)
            self.assertNotEqual(self.editing(), before)
            close()
            self.assertFalse(self.box.is_displayed())
            self.assertEqual(self.focused(), self.button)
            self.assert_shows(before, "after closing")
            self.assertEqual(self.script("return location.href"), address)
            self.assertTrue(self.enabled("NextItem"), "the entry after the one on screen was dropped")
            # Open again, it starts from the carpet on screen, not from the last edit.
            self.open_editor()
            self.assertEqual(self.editing(), before)
            self.keys(Keys.ESCAPE)

    def test_ok_after_going_back_drops_the_carpets_after_it_as_a_press_does(self):
        self.press_at(7)
        self.press_at(8)
        self.ctrl("z")
        before = self.pattern()
        self.open_editor()
        self.keys(Keys.SPACE, Keys.ENTER)
        edited = switched(before, 0)
        self.assert_shows(edited, "after OK")
        self.assertFalse(self.enabled("NextItem"), "the carpet after the one edited is still there")
        self.ctrl("z")
        self.assert_shows(before, "Ctrl+Z brings back the one edited")
        self.ctrl("z")
        self.assertFalse(self.enabled("PreviousItem"))

    def test_a_neighbour_chosen_is_the_pattern_edited(self):
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=101010101")
        bits = "101010101"
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "EditPatternItem").click()
        self.assertTrue(self.box.is_displayed(), "the menu's item opened no box")
        neighbours = self.neighbours()
        self.assertEqual(len(neighbours), 9)
        for index, neighbour in enumerate(neighbours):
            other = switched(bits, index)
            change = "row %d, column %d switched %s" % (index // 3 + 1, index % 3 + 1,
                                                         "on" if other[index] == "1" else "off")
            name = neighbour.accessible_name
            self.assertTrue(name.startswith(change + ": A self-similar carpet of a 3 x 3 pattern: " +
                                            said_pattern(other) + " ("), name)
            picture = neighbour.find_element(By.TAG_NAME, "canvas")
            self.assertTrue(self.canvas_rgb(picture) == rendered(other, self.NEIGHBOUR_SIZE),
                            "neighbour %d's picture differs" % index)
        # Tab goes from the cells' one stop to the neighbours' one, then OK and Cancel, and round.
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), neighbours[0])
        self.keys(Keys.TAB)
        self.assertEqual(self.focused().get_attribute("id"), "EditOk")
        self.keys(Keys.TAB)
        self.assertEqual(self.focused().get_attribute("id"), "EditCancel")
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), self.cells()[0])
        self.keys(Keys.TAB, modifiers=(Keys.SHIFT,))
        self.assertEqual(self.focused().get_attribute("id"), "EditCancel")
        # The arrows move among the neighbours too, stopping at the edges.
        self.keys(Keys.TAB, Keys.TAB, Keys.ARROW_LEFT, Keys.ARROW_DOWN, Keys.END, Keys.ARROW_RIGHT)
        self.assertEqual(self.focused(), neighbours[5])
        self.assertEqual([n.get_attribute("tabindex") for n in neighbours], ["0" if i == 5 else "-1" for i in range(9)])
        # Enter presses the neighbour: its pattern is edited, and its neighbours follow.
        self.keys(Keys.ENTER)
        chosen = switched(bits, 5)
        self.assertEqual(self.focused(), neighbours[5])
        self.assertEqual(self.cells()[5].get_attribute("aria-pressed"), "true")
        self.assertEqual(self.cells()[5].accessible_name, "row 2, column 3, on")
        self.assertTrue(neighbours[5].accessible_name.startswith("row 2, column 3 switched off: "))
        self.assertTrue(self.canvas_rgb(neighbours[5].find_element(By.TAG_NAME, "canvas")) ==
                        rendered(bits, self.NEIGHBOUR_SIZE), "the way back shows another picture")
        self.assertEqual(self.editing(), chosen)
        self.assertTrue(self.canvas_rgb(self.driver.find_element(By.ID, "EditPreview")) ==
                        rendered(chosen, self.PREVIEW_SIZE))
        # Its letter takes the focus to the cells' stop, where it was; a click on one
        # switches it, then a click on OK shows the carpet.
        self.keys("p")
        self.assertEqual(self.focused(), self.cells()[0])
        self.keys("n")
        self.assertEqual(self.focused(), neighbours[5])
        self.cells()[8].click()
        chosen = switched(chosen, 8)
        self.assert_cells_show(chosen, 8, "a cell clicked")
        self.driver.find_element(By.ID, "EditOk").click()
        self.assertFalse(self.box.is_displayed())
        self.assert_shows(chosen, "after OK")
        self.assertTrue(self.enabled("PreviousItem"))

    def test_before_the_first_carpet_it_starts_all_off_and_the_letter_o_is_ok(self):
        self.open_editor()
        self.assert_cells_show("000000000", 0, "before the first carpet")
        self.keys(Keys.ARROW_DOWN, Keys.ARROW_RIGHT, Keys.SPACE)
        self.assertEqual(self.editing(), "000010000")
        self.keys("o")
        self.assertFalse(self.box.is_displayed())
        self.assert_shows("000010000", "after the letter of OK")
        self.assertFalse(self.enabled("PreviousItem"))
        self.assertEqual(self.script("return location.hash"), "#pattern=000010000")


class EveryPatternTest(PageCase):
    def test_every_pattern_shows_the_raster_canvas_pixels(self):
        """The pass in WebAssembly against the native one, for all 512 patterns: each of
        carpet-render's pictures dropped on the page, and the CRC-32 of the canvas's RGB
        bytes against the picture's."""
        pictures, expected = [], []
        for mask in range(512):
            png = render("--pattern", format(mask, "09b"), "--format", "png")
            pictures.append(base64.b64encode(png).decode())
            expected.append(zlib.crc32(Image.open(io.BytesIO(png)).convert("RGB").tobytes()))
        crcs = self.driver.execute_async_script("""
            const [pictures, done] = [arguments[0], arguments[arguments.length - 1]];
            const table = Array.from({ length: 256 }, (_, n) => {
                for (let k = 0; k < 8; ++k) { n = n & 1 ? 0xEDB88320 ^ (n >>> 1) : n >>> 1; }
                return n >>> 0;
            });
            const canvas = document.getElementById('PaintBox1');
            const context = canvas.getContext('2d');
            (async () => {
                const crcs = [];
                for (let mask = 0; mask < pictures.length; ++mask) {
                    const bits = mask.toString(2).padStart(9, '0');
                    const transfer = new DataTransfer();
                    const bytes = Uint8Array.from(atob(pictures[mask]), (c) => c.charCodeAt(0));
                    transfer.items.add(new File([bytes], bits + '.png', { type: 'image/png' }));
                    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
                    while (document.body.dataset.pattern !== bits) {
                        await new Promise((resolve) => setTimeout(resolve, 0));
                    }
                    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
                    let crc = 0xFFFFFFFF;
                    for (let i = 0; i < rgba.length; ++i) {
                        if ((i & 3) !== 3) { crc = table[(crc ^ rgba[i]) & 0xFF] ^ (crc >>> 8); }
                    }
                    crcs.push((crc ^ 0xFFFFFFFF) >>> 0);
                }
                return crcs;
            })().then(done);""", pictures)
        for mask, crc in enumerate(crcs):
            self.assertEqual(crc, expected[mask], format(mask, "09b"))


class PicturesTest(PageCase):
    def test_opens_pictures_saved_by_the_windows(self):
        for name in ("saved-by-windows.png", "saved-by-linux.png"):
            path = os.path.join(FIXTURES, name)
            with Image.open(path) as picture:
                bits = picture.text["Carpet Pattern"]
            self.press_at(7)
            self.open_file(path)
            wait_for(lambda: self.pattern() == bits, "the carpet of " + name)
            self.assert_shows(bits, name)
            self.assertTrue(self.driver.current_url.endswith("#pattern=" + bits) or
                            "#pattern=%s&tick=" % bits in self.driver.current_url)
            self.ctrl("z")
            self.assertEqual(self.pattern(), patterns_of_presses([7])[0], "the opened carpet is in history")

    def test_ctrl_o_and_the_menu_open_the_system_chooser(self):
        path = os.path.join(FIXTURES, "saved-by-windows.png")
        with Image.open(path) as picture:
            bits = picture.text["Carpet Pattern"]
        choose_by_menu = lambda: (ActionChains(self.driver).context_click(self.canvas).perform(),
                                  self.driver.find_element(By.ID, "OpenItem").click())
        self.driver.execute_cdp_cmd("Page.enable", {})
        self.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        try:
            for choose in (lambda: self.ctrl("o"), choose_by_menu):
                self.load("file://" + os.path.join(SITE, "index.html"))
                self.driver.get_log("performance")
                choose()
                chooser = wait_for(self.chooser_opened, "the file chooser")
                self.assertEqual(chooser["mode"], "selectSingle")
                self.driver.execute_cdp_cmd("DOM.setFileInputFiles", {
                    "files": [path], "backendNodeId": chooser["backendNodeId"]})
                wait_for(lambda: self.pattern() == bits, "the chosen carpet")
                self.assert_shows(bits, "chosen")
        finally:
            self.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": False})

    def test_drop_opens_one_file(self):
        with open(os.path.join(FIXTURES, "saved-by-linux.png"), "rb") as file:
            data = base64.b64encode(file.read()).decode()
        with Image.open(os.path.join(FIXTURES, "saved-by-linux.png")) as picture:
            bits = picture.text["Carpet Pattern"]
        self.script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], "dropped.png", { type: "image/png" }));
            document.getElementById('PaintBox1').dispatchEvent(
                new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));""", data)
        wait_for(lambda: self.pattern() == bits, "the dropped carpet")
        self.assert_shows(bits, "dropped")

    def test_a_pasted_picture_file_shows_its_carpet(self):
        """A PNG file on the clipboard (as a file manager puts it there, which no real
        input here can: the event carries it), its recipe before any text."""
        with open(os.path.join(FIXTURES, "saved-by-windows.png"), "rb") as file:
            data = base64.b64encode(file.read()).decode()
        with Image.open(os.path.join(FIXTURES, "saved-by-windows.png")) as picture:
            bits = picture.text["Carpet Pattern"]
        self.press_at(8)
        self.script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], "copied.png", { type: "image/png" }));
            transfer.setData("text/plain", "#pattern=000000000");
            document.getElementById('Button1').dispatchEvent(
                new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));""", data)
        wait_for(lambda: self.pattern() == bits, "the pasted picture's carpet")
        self.assert_shows(bits, "pasted")
        self.ctrl("z")
        self.assertEqual(self.pattern(), patterns_of_presses([8])[0], "the pasted carpet is in history")

    def test_a_file_without_a_recipe_is_refused_and_nothing_changes(self):
        self.press_at(42)
        bits = self.pattern()
        folder = tempfile.mkdtemp(prefix="carpet-web-open-")
        try:
            plain = os.path.join(folder, "plain.png")
            Image.new("RGB", (560, 485), (240, 240, 240)).save(plain)
            not_a_picture = os.path.join(folder, "notes.svg")
            with open(not_a_picture, "w") as file:
                file.write("just some words")
            for path in (plain, not_a_picture):
                self.open_file(path)
                box = self.driver.find_element(By.ID, "MessageBox")
                wait_for(box.is_displayed, "the message")
                self.assertIn("No carpet opened", box.text)
                # The windows' words: the file, and the reader's reason on a line of its own.
                said = "No carpet was opened from " + os.path.basename(path) + ":\n"
                reason = self.driver.find_element(By.ID, "MessageText").text
                self.assertTrue(reason.startswith(said) and len(reason) > len(said), reason)
                self.assert_shows(bits, "after a refused file")
                self.assertFalse(self.enabled("PreviousItem"), "history changed")
                self.keys(Keys.ESCAPE)
                self.assertFalse(box.is_displayed())
                self.assertEqual(self.driver.switch_to.active_element, self.button)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_file_of_any_size_is_answered_from_its_front(self):
        """No more of a file is read than the reader takes before it answers, as
        carpet-render answers: a huge damaged PNG gets its reason at once (not the
        browser's failure to hold it), a poster SVG of over a hundred megabytes, whose
        recipe comes first, opens as in the Linux window, and so does a long SVG whose
        recipe is at its end, from the file's last megabyte."""
        self.press_at(42)
        bits = self.pattern()
        folder = tempfile.mkdtemp(prefix="carpet-web-large-")
        try:
            with open(os.path.join(FIXTURES, "saved-by-linux.png"), "rb") as file:
                png = file.read()
            svg = render("--pattern", "010111010", "--format", "svg")
            poster = os.path.join(folder, "poster.svg")
            render("--pattern", "111101111", "--size", "20000", "-o", poster)
            self.assertGreater(os.path.getsize(poster), 100 << 20)
            # An SVG of more than 16 MiB whose recipe is at its end, as carpet-render wrote a
            # run of many passes before its recipe came first: read from the file's end.
            metadata = svg[svg.index(b"<metadata>"):svg.index(b"</metadata>") + len(b"</metadata>")]
            squares = svg.replace(metadata, b"")
            rect = squares[squares.index(b"<rect"):squares.index(b"/>", squares.index(b"<rect")) + 2] + b"\n"
            ends = squares.replace(b"</svg>", rect * ((17 << 20) // len(rect)) + metadata + b"\n</svg>")
            # (name, the file's front or None for the poster, its size: the rest are zero
            # bytes that take no disk)
            for name, front, size in (("huge.png", png, 3 << 30),
                                      ("long.svg", svg.replace(b"</svg>", b"<!--" + b" " * (17 << 20) + b"--></svg>"), 0),
                                      ("recipe-at-the-end.svg", ends, 0),
                                      ("poster.svg", None, 0)):
                with self.subTest(name=name):
                    path = os.path.join(folder, name)
                    if front is not None:
                        with open(path, "wb") as file:
                            file.write(front)
                    if size:
                        os.truncate(path, size)
                    answer = subprocess.run([RENDER, "--from", path, "--format", "pattern"], capture_output=True)
                    self.open_file(path)
                    box = self.driver.find_element(By.ID, "MessageBox")
                    if answer.returncode != 0:
                        said = wait_for(lambda: box.is_displayed() and box.find_element(By.ID, "MessageText").text,
                                        "the message")
                        reason = answer.stderr.decode().strip().split("': ", 1)[-1]
                        self.assertEqual(said, "No carpet was opened from " + name + ":\n" + reason)
                        self.keys(Keys.ESCAPE)
                        self.assertFalse(box.is_displayed())
                        self.assert_shows(bits, "after " + name)
                    else:
                        opened = answer.stdout.decode().strip()
                        wait_for(lambda: self.pattern() == opened or box.is_displayed(), name + " opened")
                        self.assertFalse(box.is_displayed(), box.text)
                        self.assert_shows(opened, "after " + name)
                        self.ctrl("z")
                        self.assert_shows(bits, "back from " + name)
                        self.ctrl("y")
                        bits = opened
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_ctrl_s_saves_a_palette_png_that_redraws_bit_exact(self):
        self.empty_downloads()
        self.ctrl("s")
        time.sleep(0.5)  # nothing may arrive: no condition to wait on
        self.assertEqual(os.listdir(self.downloads), [], "saved before any press")
        self.button.click()
        bits = self.assert_shows_its_pattern("after a click")
        self.ctrl("s")
        saved = self.downloaded("carpet-" + bits + ".png")
        with Image.open(saved) as picture:
            self.assertEqual((picture.mode, picture.size), ("P", (560, 485)))
            self.assertEqual(picture.info.get("bits", 2), 2)
            self.assertEqual(picture.text.get("Carpet Pattern"), bits)
            self.assertIn("Carpet Tick Count", picture.text)
            self.assertTrue(picture.text.get("Software", "").startswith("carpet-web "))
            self.assertTrue(picture.convert("RGB").tobytes() == raster_canvas(bits))
        redrawn = os.path.join(self.downloads, "redrawn.png")
        subprocess.run([RENDER, "--from", saved, "-o", redrawn], check=True)
        with Image.open(redrawn) as again:
            self.assertTrue(again.convert("RGB").tobytes() == raster_canvas(bits))

    def test_save_as_svg_is_the_renderers_svg(self):
        self.empty_downloads()
        self.press_at(5)
        bits = self.pattern()
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "SaveSvgItem").click()
        saved = self.downloaded("carpet-" + bits + ".svg")
        with open(saved, "rb") as file:
            page_svg = file.read().decode()
        renderer_svg = render("--seed", "5", "--format", "svg").decode()
        software = [line for line in renderer_svg.splitlines() if "Software" in line]
        self.assertEqual(len(software), 1)
        self.assertEqual([line for line in page_svg.splitlines() if "Software" not in line],
                         [line for line in renderer_svg.splitlines() if "Software" not in line])
        redrawn = os.path.join(self.downloads, "redrawn.png")
        subprocess.run([RENDER, "--from", saved, "-o", redrawn], check=True)
        with Image.open(redrawn) as again:
            self.assertTrue(again.convert("RGB").tobytes() == raster_canvas(bits))


class LaunchTest(PageCase):
    """The page as an installed app: its manifest hands it PNG and SVG files, and a file
    the system starts it with opens as Open opens it. Headless Chromium installs no app,
    so the launch comes from the test: the consumer the page gives window.launchQueue,
    called with real file handles (of the origin's private file system) holding the
    files' bytes."""

    CATCH_CONSUMER = """
        const setConsumer = LaunchQueue.prototype.setConsumer;
        LaunchQueue.prototype.setConsumer = function (consumer) {
            window.launchConsumer = consumer;
            return setConsumer.call(this, consumer);
        };"""

    def setUp(self):
        self.site = Site(SITE)
        self.addCleanup(self.site.stop)
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": self.CATCH_CONSUMER})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": added["identifier"]})
        self.load(self.site.origin + "/index.html")

    def test_the_manifest_hands_the_page_png_and_svg_files(self):
        address = self.script("return document.querySelector('link[rel=manifest]').href")
        manifest = json.loads(self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then((r) => r.text()).then(done);""", address))
        self.assertEqual(manifest["file_handlers"], [
            {"action": "./", "accept": {"image/png": [".png"], "image/svg+xml": [".svg"]}}])
        # The action is the page itself, within the app's scope.
        action = self.script("return new URL(arguments[0], arguments[1]).href", "./", address)
        self.assertEqual(action, self.site.origin + "/")
        self.assertEqual(self.script("return new URL(arguments[0], arguments[1]).href", manifest["scope"], address),
                         action)
        self.assertEqual(self.driver.execute_cdp_cmd("Page.getAppManifest", {})["errors"], [])
        with open(os.path.join(SITE, "index.html"), "rb") as page:
            served = self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                fetch(arguments[0]).then((r) => r.text()).then(done);""", action)
            self.assertEqual(served, page.read().decode())

    def launch(self, name, data):
        """Starts the page's consumer as the browser does on a launch with this file."""
        self.driver.execute_async_script("""
            const [name, data, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
            (async () => {
                const folder = await navigator.storage.getDirectory();
                const handle = await folder.getFileHandle(name, { create: true });
                const writable = await handle.createWritable();
                await writable.write(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
                await writable.close();
                await window.launchConsumer({ files: [handle], targetURL: location.href });
            })().then(() => done(), (error) => done(String(error)));""", name, base64.b64encode(data).decode())

    def test_a_launch_opens_its_png_or_svg_as_open_does(self):
        self.assertTrue(self.script("return typeof window.launchConsumer === 'function'"), "no launch consumer")
        with open(os.path.join(FIXTURES, "saved-by-windows.png"), "rb") as file:
            png = file.read()
        with Image.open(io.BytesIO(png)) as picture:
            png_bits = picture.text["Carpet Pattern"]
        svg_bits = "101010101" if png_bits != "101010101" else "010101010"
        svg = render("--pattern", svg_bits, "--format", "svg")
        self.press_at(7)
        for name, data, bits in (("launched.png", png, png_bits), ("launched.svg", svg, svg_bits)):
            with self.subTest(name):
                self.launch(name, data)
                wait_for(lambda: self.pattern() == bits, "the launched carpet of " + name)
                self.assert_shows(bits, name)
                self.assertIn("#pattern=" + bits, self.driver.current_url)
        self.ctrl("z")
        self.assertEqual(self.pattern(), png_bits, "each launched carpet is in history")

    def test_a_launched_file_without_a_recipe_is_refused_as_open_refuses_it(self):
        self.press_at(42)
        bits = self.pattern()
        self.launch("notes.svg", b"just some words")
        box = self.driver.find_element(By.ID, "MessageBox")
        wait_for(box.is_displayed, "the message")
        reason = self.driver.find_element(By.ID, "MessageText").text
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "No carpet opened")
        self.assertTrue(reason.startswith("No carpet was opened from notes.svg:\n"), reason)
        self.keys(Keys.ESCAPE)
        self.assert_shows(bits, "after a refused launch")
        self.assertFalse(self.enabled("PreviousItem"), "history changed")


class ExportTest(PageCase):
    """Export picture…: the dialog as a user drives it, the file made in a worker, its
    pixels the renderer's at that size, progress and Cancel on a large one."""

    def export_box_shown(self):
        return self.driver.find_element(By.ID, "ExportBox").is_displayed()

    def focused(self):
        return self.script("return document.activeElement.id")

    def no_downloads_for(self, seconds, when):
        time.sleep(seconds)  # nothing may arrive: no condition to wait on
        self.assertEqual(os.listdir(self.downloads), [], when)

    def assert_renderers_png(self, saved, arguments, size, depth):
        with Image.open(saved) as picture:
            self.assertEqual((picture.mode, picture.size), ("P", (size, size)))
            self.assertEqual(picture.text.get("Carpet Size"), str(size))
            self.assertEqual(picture.text.get("Carpet Depth"), str(depth))
            ours = picture.convert("RGB").tobytes()
        with Image.open(io.BytesIO(render(*arguments, "--size", str(size), "--format", "png"))) as theirs:
            self.assertTrue(ours == theirs.convert("RGB").tobytes(), saved + ": pixels differ")
        # carpet-render draws it again from the file as from its own picture of it.
        theirs_file = os.path.join(self.downloads, "theirs.png")
        subprocess.run([RENDER, *arguments, "--size", str(size), "-o", theirs_file], check=True)
        again = [render("--from", path, "--format", "png") for path in (saved, theirs_file)]
        self.assertTrue(again[0] == again[1], saved + ": drawn again otherwise")
        os.remove(theirs_file)

    def export_by_keyboard(self, bits, size, cap=15.0):
        """The carpet of these flags exported as a PNG of this size through the dialog."""
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=" + bits)
        self.ctrl("e")
        self.keys(str(size), Keys.ENTER)
        return self.downloaded("carpet-%s-%d.png" % (bits, size), cap)

    def test_posters_are_one_bit_pngs_of_the_renderers_pixels(self):
        """A poster shows two colours, so its PNG is one bit a pixel, black and white, at
        any width (a row's last byte part-filled too); its pixels are carpet-render's."""
        self.empty_downloads()
        for bits, size in (("000000000", 3), ("111111111", 9), ("101010101", 100),
                           ("010111010", 257), ("111101111", 1001)):
            with self.subTest(bits=bits, size=size):
                saved = self.export_by_keyboard(bits, size)
                with open(saved, "rb") as file:
                    head = file.read(64)
                self.assertEqual(head[24:26], b"\x01\x03", "one bit a pixel, a palette")
                self.assertEqual(head[33:37] + head[37:41], b"\x00\x00\x00\x06PLTE")
                self.assertEqual(head[41:47], b"\x00\x00\x00\xff\xff\xff", "black and white")
                with Image.open(io.BytesIO(render("--pattern", bits, "--size", str(size), "--format", "png"))) as theirs:
                    depth = theirs.text["Carpet Depth"]
                self.assert_renderers_png(saved, ("--pattern", bits), size, depth)
                os.remove(saved)

    def test_a_poster_of_the_largest_size_is_the_renderers_image_data_byte_for_byte(self):
        """The page deflates carpet-render's chunks as it does and cuts the stream in its
        IDAT chunks: the files differ only in the recipe's program."""
        for bits in ("111111111", "101111101"):
            with self.subTest(bits=bits):
                self.empty_downloads()
                saved = self.export_by_keyboard(bits, 65536, cap=300)
                theirs = os.path.join(self.downloads, "theirs.png")
                try:
                    subprocess.run([RENDER, "--pattern", bits, "--size", "65536", "-o", theirs], check=True)
                    ours_chunks, their_chunks = png_chunks(saved), png_chunks(theirs)
                    self.assertEqual([body for kind, body in ours_chunks if kind == b"IDAT"],
                                     [body for kind, body in their_chunks if kind == b"IDAT"])
                    self.assertEqual([kind for kind, _ in ours_chunks], [kind for kind, _ in their_chunks])
                    self.assertLessEqual(os.path.getsize(saved), os.path.getsize(theirs))
                finally:
                    os.remove(theirs)
                    os.remove(saved)

    def test_by_keyboard_a_png_of_its_own_size_with_the_size_remembered(self):
        self.empty_downloads()
        self.assertFalse(self.enabled("ExportItem"))
        self.ctrl("e")
        self.assertFalse(self.export_box_shown(), "a dialog before any press")
        self.press_at(5)
        bits = self.pattern()
        self.assertTrue(self.enabled("ExportItem"))
        self.ctrl("e")
        self.assertTrue(self.export_box_shown())
        self.assertEqual(self.focused(), "ExportSize")
        self.assertEqual(self.driver.find_element(By.ID, "ExportSize").get_attribute("value"), "4096")
        # The number typed over the proposed one and stepped by the arrow keys, the rest
        # left as it is.
        self.keys("998", Keys.ARROW_UP, Keys.ARROW_UP)
        self.assertEqual(self.driver.find_element(By.ID, "ExportSize").get_attribute("value"), "1000")
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "ExportDepth")
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "ExportType")
        # Tab goes round the dialog's own controls, both ways, never to the page behind.
        for modifiers, order in (((), ("ExportOutline", "ExportFill", "ExportSwap", "ExportOk", "ExportCancel",
                                       "ExportSize", "ExportDepth", "ExportType")),
                                 ((Keys.SHIFT,), ("ExportDepth", "ExportSize", "ExportCancel", "ExportOk",
                                                  "ExportSwap", "ExportFill", "ExportOutline", "ExportType"))):
            for expected in order:
                self.keys(Keys.TAB, modifiers=modifiers)
                self.assertEqual(self.focused(), expected, "Shift+Tab" if modifiers else "Tab")
        # Alt and a label's underlined letter reach its field.
        for label in self.driver.find_elements(By.CSS_SELECTOR, "#ExportBox label"):
            field = label.get_attribute("for")
            letter = label.find_element(By.TAG_NAME, "u").text.lower()
            self.assertEqual(self.driver.find_element(By.ID, field).get_attribute("accesskey"), letter)
            self.keys(letter, modifiers=(Keys.ALT,))
            self.assertEqual(self.focused(), field, "Alt+" + letter)
        # OK's underlined letter too, as Enter does.
        ok = self.driver.find_element(By.ID, "ExportOk")
        self.keys(ok.find_element(By.TAG_NAME, "u").text.lower(), modifiers=(Keys.ALT,))
        saved = self.downloaded("carpet-" + bits + "-1000.png")
        self.assertFalse(self.export_box_shown())
        self.assertEqual(self.focused(), "Button1")
        self.assert_renderers_png(saved, ("--seed", "5"), 1000, 5)
        # Opened again, the page shows the carpet the file names.
        self.open_file(saved)
        wait_for(lambda: self.script("return history.length") >= 3, "the opened picture")
        self.assertEqual(self.pattern(), bits)
        # The size chosen by OK, not one typed and left by Escape.
        for typed in ("77", ""):
            self.ctrl("e")
            self.assertEqual(self.driver.find_element(By.ID, "ExportSize").get_attribute("value"), "1000")
            self.keys(typed + Keys.ESCAPE)
            self.assertFalse(self.export_box_shown())

    def test_from_the_menu_an_svg_at_a_depth_of_its_own_is_the_renderers(self):
        self.empty_downloads()
        self.press_at(7)
        bits = self.pattern()
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "ExportItem").click()
        size = self.driver.find_element(By.ID, "ExportSize")
        size.send_keys(Keys.CONTROL, "a")
        size.send_keys("300")
        self.driver.find_element(By.ID, "ExportDepth").send_keys("3")
        self.driver.find_element(By.ID, "ExportType").send_keys("S")
        self.driver.find_element(By.ID, "ExportOk").click()
        saved = self.downloaded("carpet-" + bits + "-300.svg")
        with open(saved, "rb") as file:
            page_svg = file.read().decode()
        renderer_svg = render("--seed", "7", "--size", "300", "--depth", "3", "--format", "svg").decode()
        self.assertIn("Carpet Depth", renderer_svg)
        self.assertEqual([line for line in page_svg.splitlines() if "Software" not in line],
                         [line for line in renderer_svg.splitlines() if "Software" not in line])

    def test_cancel_and_escape_leave_no_file(self):
        self.empty_downloads()
        self.button.click()
        for leave in (lambda: self.driver.find_element(By.ID, "ExportCancel").click(),
                      lambda: self.keys(Keys.ESCAPE)):
            self.ctrl("e")
            self.assertTrue(self.export_box_shown())
            leave()
            self.assertFalse(self.export_box_shown())
            self.assertEqual(self.focused(), "Button1")
        self.no_downloads_for(0.5, "a dialog left")

    def test_a_size_out_of_range_is_not_taken(self):
        self.empty_downloads()
        self.button.click()
        self.ctrl("e")
        for typed in ("2", "65537", "", "12.5"):
            with self.subTest(typed=typed):
                self.ctrl("a")
                self.keys(typed or Keys.DELETE, Keys.ENTER)
                size = self.driver.find_element(By.ID, "ExportSize")
                self.assertEqual(size.get_attribute("value"), typed)
                # The windows' reason, not the browser's own words.
                self.assertEqual(size.get_property("validationMessage"),
                                 "The size is a whole number of pixels from 3 to 65,536.")
                self.assertTrue(self.export_box_shown())
                self.assertEqual(self.focused(), "ExportSize")
        self.keys(Keys.ESCAPE)
        self.no_downloads_for(0.5, "sizes out of range")

    def start_large_export(self, held=True):
        """An export of the largest size, through the dialog, until its progress shows;
        its workers held until it is cancelled, or else on one core alone, as long as an
        export takes the page."""
        if held:
            self.hold_workers()
        else:
            self.driver.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride", {"hardwareConcurrency": 1})
            self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setHardwareConcurrencyOverride",
                            {"hardwareConcurrency": os.cpu_count() or 1})
        self.button.click()
        self.ctrl("e")
        self.keys("65536")
        self.keys(Keys.ENTER)
        progress = self.driver.find_element(By.ID, "ProgressBox")
        wait_for(progress.is_displayed, "the progress bar")
        return progress

    def test_a_long_export_shows_progress_answers_and_cancels_leaving_nothing(self):
        self.empty_downloads()
        progress = self.start_large_export(held=False)
        self.assertIn("65536", progress.text)
        bar = self.driver.find_element(By.ID, "ExportProgress")
        first = float(bar.get_attribute("value"))
        wait_for(lambda: float(bar.get_attribute("value")) > first, "the progress to move on")
        # The window keeps answering: a press draws a new carpet meanwhile.
        before = self.pattern()
        self.press_at(123456)
        self.assertNotEqual(self.pattern(), before)
        self.assert_shows_its_pattern("a press during an export")
        self.driver.find_element(By.ID, "ProgressCancel").click()
        self.assertFalse(progress.is_displayed())
        self.assertIsNone(self.script("return document.body.dataset.exporting"))
        self.no_downloads_for(2, "a cancelled export")
        # Escape cancels too.
        self.start_large_export()
        self.keys(Keys.ESCAPE)
        self.assertFalse(progress.is_displayed())
        self.no_downloads_for(1, "an export cancelled by Escape")

    def test_leaving_the_page_during_an_export_asks_nothing_and_leaves_nothing(self):
        self.empty_downloads()
        self.start_large_export()
        self.driver.get("about:blank")  # a question would hold the page here
        self.assertEqual(self.driver.current_url, "about:blank")
        self.no_downloads_for(2, "an export whose page closed")

    def test_a_large_export_finishes_whole(self):
        self.empty_downloads()
        self.press_at(99)
        bits = self.pattern()
        self.ctrl("e")
        # Whether its progress shows depends on the machine's speed (the 65,536-pixel
        # export shows it); either way no bar is left once the file is there.
        self.keys("12000", Keys.ENTER)
        saved = self.downloaded("carpet-" + bits + "-12000.png")
        wait_for(lambda: not self.script("return document.body.dataset.exporting"), "the export's end")
        self.assertFalse(self.driver.find_element(By.ID, "ProgressBox").is_displayed())
        self.assert_renderers_png(saved, ("--seed", "99"), 12000, 8)
        # Its parts, deflated apart, make the same file on one worker as on several.
        with open(saved, "rb") as file:
            on_several = file.read()
        os.remove(saved)
        self.driver.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride", {"hardwareConcurrency": 1})
        try:
            self.ctrl("e")
            self.keys(Keys.ENTER)
            with open(self.downloaded("carpet-" + bits + "-12000.png"), "rb") as file:
                self.assertTrue(file.read() == on_several, "another file on one worker")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride",
                                        {"hardwareConcurrency": os.cpu_count() or 1})

    def test_an_svg_of_too_many_squares_is_refused_with_the_reason(self):
        self.empty_downloads()
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=111111111")
        self.ctrl("e")
        self.keys("65536")
        self.driver.find_element(By.ID, "ExportType").send_keys("S")
        self.driver.find_element(By.ID, "ExportOk").click()
        message = self.driver.find_element(By.ID, "MessageBox")
        wait_for(message.is_displayed, "the message")
        # Titled as the windows title it: the dialog's refusal, not a failed write.
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "Export picture")
        self.assertIn("more than 5,000,000 squares", message.text)
        self.no_downloads_for(0.5, "a refused export")

    def test_the_progress_stays_until_the_export_ends_whatever_opens_meanwhile(self):
        """The page keeps answering during an export, and a box opened meanwhile gives
        way to the progress again when it closes, as does a picture opened: Escape or
        Cancel can still end the export."""
        self.empty_downloads()
        folder = tempfile.mkdtemp(prefix="carpet-web-export-")
        try:
            refused = os.path.join(folder, "notes.svg")
            with open(refused, "w") as file:
                file.write("just some words")
            message_ok = lambda: self.driver.find_element(By.CSS_SELECTOR, "#MessageBox button").click()
            # About opened before the progress shows stays until it is closed.
            self.hold_workers()
            self.button.click()
            self.ctrl("e")
            self.keys("65536", Keys.ENTER)
            self.keys(Keys.F1)
            about = self.driver.find_element(By.ID, "AboutBox")
            progress = self.driver.find_element(By.ID, "ProgressBox")
            time.sleep(1)  # past the moment the progress shows: no condition to wait on
            self.assertTrue(about.is_displayed(), "About when the progress would show")
            self.keys(Keys.ESCAPE)
            self.assertFalse(about.is_displayed())
            self.assertTrue(progress.is_displayed(), "the progress after About")
            for what, show, box, close in (("About by F1", lambda: self.keys(Keys.F1), "AboutBox",
                                            lambda: self.keys(Keys.ESCAPE)),
                                           ("a refused file", lambda: self.open_file(refused), "MessageBox",
                                            message_ok)):
                show()
                shown = self.driver.find_element(By.ID, box)
                wait_for(shown.is_displayed, what)
                close()
                self.assertFalse(shown.is_displayed(), what)
                self.assertTrue(progress.is_displayed(), "the progress after " + what)
                self.assertEqual(self.focused(), "ProgressCancel", what)
            picture = os.path.join(FIXTURES, "saved-by-linux.png")
            with Image.open(picture) as opened:
                bits = opened.text["Carpet Pattern"]
            self.open_file(picture)
            wait_for(lambda: self.pattern() == bits, "the opened picture")
            self.assertTrue(progress.is_displayed(), "the progress after a picture opened")
            self.keys(Keys.ESCAPE)
            self.assertFalse(progress.is_displayed())
            self.assertIsNone(self.script("return document.body.dataset.exporting"))
            self.no_downloads_for(2, "an export cancelled after other boxes")
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_export_and_print_wait_for_the_running_export(self):
        self.empty_downloads()
        self.record_prints()
        progress = self.start_large_export()
        # The menu by Shift+F10: the box lies over the canvas's middle.
        self.keys(Keys.F10, modifiers=(Keys.SHIFT,))
        self.assertTrue(self.driver.find_element(By.ID, "PictureMenu").is_displayed())
        self.assertEqual([self.enabled(item) for item in ("ExportItem", "PrintItem", "SaveItem")],
                         [False, False, True], "the menu during an export")
        # Escape closes the menu alone; the export goes on.
        self.keys(Keys.ESCAPE)
        self.assertFalse(self.driver.find_element(By.ID, "PictureMenu").is_displayed())
        self.assertTrue(progress.is_displayed(), "the progress after the menu closed")
        self.ctrl("e")
        self.ctrl("p")
        time.sleep(0.3)  # no dialog and no print may come: no condition to wait on
        self.assertFalse(self.export_box_shown(), "Ctrl+E during an export")
        self.assertIsNone(self.script("return document.body.dataset.printed"), "Ctrl+P during an export")
        self.assertTrue(progress.is_displayed())
        self.driver.find_element(By.ID, "ProgressCancel").click()
        self.assertEqual([self.enabled(item) for item in ("ExportItem", "PrintItem")], [True, True],
                         "the menu after the export")
        self.ctrl("p")
        wait_for(lambda: self.script("return document.body.dataset.printed"), "a print after the export")
        self.ctrl("e")
        self.assertTrue(self.export_box_shown(), "Ctrl+E after the export")
        self.keys(Keys.ESCAPE)
        self.no_downloads_for(1, "a cancelled export")

    def test_shortcuts_do_nothing_behind_an_open_box(self):
        """The dialog and the boxes are modal, as the windows' are: the page's shortcuts
        neither act behind them nor reach the browser; Escape closes them."""
        self.empty_downloads()
        self.record_prints()
        self.driver.execute_cdp_cmd("Page.enable", {})
        self.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        try:
            self.press_at(5)
            self.press_at(6)
            bits = self.pattern()
            size = self.driver.find_element(By.ID, "ExportSize")
            boxes = ("ExportBox", "AboutBox", "EditBox", "MessageBox")
            for name, show in (("ExportBox", lambda: (self.ctrl("e"), self.keys("777"))),
                               ("AboutBox", lambda: self.keys(Keys.F1)),
                               ("EditBox", lambda: self.ctrl("m"))):
                box = self.driver.find_element(By.ID, name)
                show()
                self.assertTrue(box.is_displayed(), name)
                self.driver.get_log("performance")
                for key in ("e", "s", "p", "o", "m", "y", "z", "c", Keys.F1):
                    if key == Keys.F1:
                        self.keys(key)
                    else:
                        self.ctrl(key)
                    self.assertTrue(box.is_displayed(), name)
                    self.assertEqual([self.driver.find_element(By.ID, other).is_displayed()
                                      for other in boxes if other != name], [False] * (len(boxes) - 1), name)
                time.sleep(0.3)  # nothing may come: no condition to wait on
                self.assertEqual(self.pattern(), bits, name)
                self.assertIsNone(self.script("return document.body.dataset.printed"), name)
                self.assertIsNone(self.script("return document.body.dataset.copied"), name)
                self.assertIsNone(self.chooser_opened(), name)
                self.assertEqual(os.listdir(self.downloads), [], name)
                if name == "ExportBox":
                    # Ctrl+Z stays the field's own undo.
                    self.assertEqual(size.get_attribute("value"), "4096")
                self.keys(Keys.ESCAPE)
                self.assertFalse(box.is_displayed(), name)
        finally:
            self.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": False})


class ScreenPictureTest(PageCase):
    """Download for this screen: the picture the windows set as the desktop background, at
    the screen's size times the device pixel ratio, made through the export's workers."""

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def assert_screen_picture(self, saved, bits, width, height):
        side = min(width, height)
        expected = Image.new("RGB", (width, height), (255, 255, 255))
        with Image.open(io.BytesIO(render("--pattern", bits, "--size", str(side), "--format", "png"))) as square:
            expected.paste(square.convert("RGB"), ((width - side) // 2, (height - side) // 2))
        with Image.open(saved) as picture:
            self.assertEqual((picture.mode, picture.size), ("P", (width, height)))
            self.assertEqual(picture.text.get("Carpet Size"), str(side))
            self.assertTrue(picture.convert("RGB").tobytes() == expected.tobytes(), saved + ": pixels differ")
        with open(saved, "rb") as file:
            self.assertEqual(file.read(26)[24:26], b"\x01\x03", "one bit a pixel, a palette")

    def test_by_keys_the_menu_downloads_the_screens_picture(self):
        self.empty_downloads()
        self.assertFalse(self.enabled("ScreenItem"))
        bits = "101011110"
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=" + bits)
        self.assertTrue(self.enabled("ScreenItem"))
        width, height = self.script("return [Math.round(screen.width * devicePixelRatio), "
                                    "Math.round(screen.height * devicePixelRatio)]")
        self.keys(Keys.F10, modifiers=(Keys.SHIFT,))
        self.keys(self.driver.find_element(By.ID, "ScreenItem").get_attribute("data-access-key"))
        saved = self.downloaded("carpet-wallpaper-%s-%dx%d.png" % (bits, width, height), cap=60)
        self.assert_screen_picture(saved, bits, width, height)
        self.assertEqual(self.script("return document.activeElement.id"), "Button1")
        os.remove(saved)

    def test_the_device_pixel_ratio_multiplies_the_screens_size(self):
        self.empty_downloads()
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 800, "height": 600, "deviceScaleFactor": 2, "mobile": False,
            "screenWidth": 700, "screenHeight": 390})
        bits = "111101111"
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=" + bits)
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "ScreenItem").click()
        saved = self.downloaded("carpet-wallpaper-%s-1400x780.png" % bits, cap=60)
        self.assert_screen_picture(saved, bits, 1400, 780)
        os.remove(saved)


class RememberedTest(PageCase):
    """The export dialog's choice, kept by the browser between visits; a stored value that
    is damaged or hostile is read as the dialog's first value."""

    def shown(self):
        return [self.driver.find_element(By.ID, field).get_attribute("value")
                for field in ("ExportSize", "ExportDepth", "ExportType")]

    def revisit(self):
        self.load("file://" + os.path.join(SITE, "index.html"))
        self.button.click()
        self.ctrl("e")
        values = self.shown()
        self.keys(Keys.ESCAPE)
        return values

    def test_the_choice_made_by_ok_comes_back_in_the_next_visit(self):
        self.empty_downloads()
        self.button.click()
        bits = self.pattern()
        self.ctrl("e")
        self.assertEqual(self.shown(), ["4096", "0", "png"])
        self.keys(Keys.CONTROL + "a")
        self.keys("1234", Keys.TAB, "3", Keys.TAB, "S", Keys.ENTER)
        self.downloaded("carpet-%s-1234.svg" % bits)
        self.assertEqual(self.script("return [localStorage.getItem('carpet.ExportSize'), "
                                     "localStorage.getItem('carpet.ExportDepth'), "
                                     "localStorage.getItem('carpet.ExportType')]"),
                         ["1234", "3", "svg"])
        self.assertEqual(self.revisit(), ["1234", "3", "svg"])
        # Escape keeps nothing.
        self.ctrl("e")
        self.keys(Keys.CONTROL + "a")
        self.keys("77", Keys.ESCAPE)
        self.assertEqual(self.revisit(), ["1234", "3", "svg"])

    def test_damaged_values_are_read_as_the_first_ones(self):
        cases = [
            ("a size out of range", {"carpet.ExportSize": "70000"}),
            ("a size too small", {"carpet.ExportSize": "2"}),
            ("a size past every integer", {"carpet.ExportSize": "9" * 400}),
            ("a negative size", {"carpet.ExportSize": "-1000"}),
            ("a size in another notation", {"carpet.ExportSize": "1e3"}),
            ("a fraction", {"carpet.ExportSize": "1000.5"}),
            ("a size with spaces", {"carpet.ExportSize": " 1000 "}),
            ("a huge value", {"carpet.ExportSize": "1" * 1000000}),
            ("a depth too deep", {"carpet.ExportDepth": "65"}),
            ("a depth of thirteen digits", {"carpet.ExportDepth": "9999999999999"}),
            ("a depth as a word", {"carpet.ExportDepth": "auto"}),
            ("a type not offered", {"carpet.ExportType": "pdf"}),
            ("a type as markup", {"carpet.ExportType": "<img src=x onerror=alert(1)>"}),
            ("values of another kind", {"carpet.ExportSize": "[object Object]", "carpet.ExportDepth": "null"}),
            ("control characters", {"carpet.ExportSize": "10\u0000 00", "carpet.ExportType": "svg\n"}),
        ]
        for what, values in cases:
            with self.subTest(what):
                self.script("localStorage.clear(); for (const [name, value] of Object.entries(arguments[0])) "
                            "localStorage.setItem(name, value);", values)
                self.assertEqual(self.revisit(), ["4096", "0", "png"], what)
        # Storage that the browser refuses keeps no export from being made.
        self.empty_downloads()
        self.load("file://" + os.path.join(SITE, "index.html"))
        self.script("""Object.defineProperty(window, 'localStorage', {
                           get() { throw new DOMException('refused', 'SecurityError'); } });""")
        self.button.click()
        bits = self.pattern()
        self.ctrl("e")
        self.keys(Keys.CONTROL + "a")
        self.keys("300", Keys.ENTER)
        self.downloaded("carpet-%s-300.png" % bits)


def png_palette(path):
    """A PNG's bits a pixel and its palette's colours, each "#rrggbb"."""
    with open(path, "rb") as file:
        data = file.read()
    at, bits, palette = 8, None, []
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            bits = body[8]
        elif kind == b"PLTE":
            palette = ["#" + body[i:i + 3].hex() for i in range(0, len(body), 3)]
    return bits, palette


class ColoursTest(PageCase):
    """The export dialog's two colour buttons and Swap: each shows its colour and is named
    with it, opens the browser's colour chooser, and the file leaves in the colours chosen,
    which the next dialog starts from; the same colour twice is refused in the dialog."""

    BUTTONS = ("ExportOutline", "ExportFill")

    def shown_colours(self):
        """Each button's name and its swatch's colour."""
        return [(self.driver.find_element(By.ID, button).accessible_name,
                 self.script("return getComputedStyle(document.querySelector(arguments[0])).backgroundColor",
                             "#" + button + " .swatch"))
                for button in self.BUTTONS]

    def pick(self, field, colour):
        """A colour picked in the browser's chooser, which lies outside the page: its field
        takes the value, with the input and change events that a pick sends."""
        self.script("""
            const input = document.getElementById(arguments[0]);
            input.value = arguments[1];
            input.dispatchEvent(new Event('input', { bubbles: true }));
            input.dispatchEvent(new Event('change', { bubbles: true }));""", field, colour)

    def test_the_buttons_show_their_colours_open_the_chooser_and_swap(self):
        self.button.click()
        self.ctrl("e")
        self.assertEqual(self.shown_colours(), [("Outline colour: #000000", "rgb(0, 0, 0)"),
                                                ("Fill colour: #ffffff", "rgb(255, 255, 255)")])
        captions = [self.driver.find_element(By.ID, button).text for button in (*self.BUTTONS, "ExportSwap")]
        self.assertEqual(captions, ["Outline colour\u2026", "Fill colour\u2026", "Swap colours"])
        # Alt and a button's letter open its field's chooser, as Enter on it does.
        self.script("""window.pickers = [];
                       HTMLInputElement.prototype.showPicker = function () { window.pickers.push(this.id); };""")
        self.keys("u", modifiers=(Keys.ALT,))
        self.assertEqual(self.script("return document.activeElement.id"), "ExportOutline")
        self.keys("f", modifiers=(Keys.ALT,))
        self.keys(Keys.ENTER)
        self.assertTrue(self.driver.find_element(By.ID, "ExportBox").is_displayed(), "Enter on a colour button")
        self.assertEqual(self.script("return window.pickers"),
                         ["ExportOutlineColour", "ExportFillColour", "ExportFillColour"])
        self.pick("ExportOutlineColour", "#1a2b3c")
        self.assertEqual(self.shown_colours()[0], ("Outline colour: #1a2b3c", "rgb(26, 43, 60)"))
        self.keys("w", modifiers=(Keys.ALT,))
        self.assertEqual(self.shown_colours(), [("Outline colour: #ffffff", "rgb(255, 255, 255)"),
                                                ("Fill colour: #1a2b3c", "rgb(26, 43, 60)")])
        self.driver.find_element(By.ID, "ExportSwap").click()
        self.assertEqual(self.shown_colours(), [("Outline colour: #1a2b3c", "rgb(26, 43, 60)"),
                                                ("Fill colour: #ffffff", "rgb(255, 255, 255)")])
        # Escape keeps nothing: the next dialog starts from black on white again.
        self.keys(Keys.ESCAPE)
        self.ctrl("e")
        self.assertEqual([name for name, _ in self.shown_colours()],
                         ["Outline colour: #000000", "Fill colour: #ffffff"])

    def test_the_export_is_in_the_colours_chosen_and_the_next_dialog_starts_from_them(self):
        self.empty_downloads()
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011")
        self.ctrl("e")
        self.keys("300")
        self.pick("ExportOutlineColour", "#1a2b3c")
        self.pick("ExportFillColour", "#f0e0d0")
        self.keys(Keys.ENTER)
        saved = self.downloaded("carpet-110101011-300.png")
        self.assertEqual(png_palette(saved), (1, ["#1a2b3c", "#f0e0d0"]))
        with Image.open(saved) as picture, \
                Image.open(io.BytesIO(render("--pattern", "110101011", "--size", "300", "--colours",
                                             "#1a2b3c,#f0e0d0", "--format", "png"))) as theirs:
            self.assertEqual(picture.text.get("Carpet Colours"), "#1a2b3c,#f0e0d0")
            self.assertTrue(picture.convert("RGB").tobytes() == theirs.convert("RGB").tobytes())
        # The window itself still shows black on white.
        self.assert_shows("110101011", "after a coloured export")
        self.assertEqual(self.script("return localStorage.getItem('carpet.ExportColours')"), "#1a2b3c,#f0e0d0")
        # The next visit's dialog starts from them, and its SVG carries them.
        self.empty_downloads()
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011")
        self.ctrl("e")
        self.assertEqual([name for name, _ in self.shown_colours()],
                         ["Outline colour: #1a2b3c", "Fill colour: #f0e0d0"])
        self.keys("30", Keys.TAB, Keys.TAB, "S", Keys.ENTER)
        with open(self.downloaded("carpet-110101011-30.svg"), "rb") as file:
            ours = file.read().decode()
        theirs = render("--pattern", "110101011", "--size", "30", "--colours", "#1a2b3c,#f0e0d0",
                        "--format", "svg").decode()
        self.assertIn("#f0e0d0", theirs)
        self.assertEqual([line for line in ours.splitlines() if "Software" not in line],
                         [line for line in theirs.splitlines() if "Software" not in line])
        # A carpet that names colours of its own starts the dialog from those.
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011&colours=ff0000,00ff00")
        self.ctrl("e")
        self.assertEqual([name for name, _ in self.shown_colours()],
                         ["Outline colour: #ff0000", "Fill colour: #00ff00"])
        # Swapped back to black on white, the file is the one it always was.
        self.empty_downloads()
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011")
        self.ctrl("e")
        self.keys("300")
        self.driver.find_element(By.ID, "ExportType").send_keys("P")  # SVG was the last type
        self.pick("ExportOutlineColour", "#ffffff")
        self.pick("ExportFillColour", "#000000")
        self.keys("w", modifiers=(Keys.ALT,))
        self.keys("o", modifiers=(Keys.ALT,))  # Enter would press Swap, which has the focus
        saved = self.downloaded("carpet-110101011-300.png")
        self.assertEqual(png_palette(saved), (1, ["#000000", "#ffffff"]))
        with Image.open(saved) as picture:
            self.assertIsNone(picture.text.get("Carpet Colours"))
        self.assertEqual(self.script("return localStorage.getItem('carpet.ExportColours')"), "#000000,#ffffff")

    def test_the_same_colour_twice_is_refused_in_the_dialog(self):
        self.empty_downloads()
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011")
        self.ctrl("e")
        self.keys("300")
        self.pick("ExportFillColour", "#000000")
        self.keys(Keys.ENTER)
        refusal = self.driver.find_element(By.ID, "ExportColoursRefusal")
        self.assertTrue(self.driver.find_element(By.ID, "ExportBox").is_displayed())
        self.assertTrue(refusal.is_displayed())
        self.assertEqual(refusal.text, "the outline and the fill are the same colour, #000000: "
                                       "choose two different colours")
        self.assertEqual(self.script("return document.activeElement.id"), "ExportFill")
        self.no_downloads_for(0.5, "the same colour twice")
        self.assertIsNone(self.script("return localStorage.getItem('carpet.ExportColours')"))
        # Another colour takes the refusal away, and OK exports.
        self.pick("ExportFillColour", "#00ff00")
        self.assertFalse(refusal.is_displayed())
        self.driver.find_element(By.ID, "ExportOk").click()
        self.assertEqual(png_palette(self.downloaded("carpet-110101011-300.png")), (1, ["#000000", "#00ff00"]))

    def no_downloads_for(self, seconds, when):
        time.sleep(seconds)  # nothing may arrive: no condition to wait on
        self.assertEqual(os.listdir(self.downloads), [], when)

    def test_the_print_and_the_screens_picture_are_in_the_colours_chosen_last(self):
        """The browser's print dialog and the screen's download have no box of the page's
        own: they are in the colours an export box would start from, the carpet's own,
        else the last ones chosen."""
        self.empty_downloads()
        bits = "110101011"
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=" + bits)
        self.ctrl("e")
        self.keys("30")
        self.pick("ExportOutlineColour", "#1a2b3c")
        self.pick("ExportFillColour", "#f0e0d0")
        self.keys(Keys.ENTER)
        self.downloaded("carpet-%s-30.png" % bits)
        self.empty_downloads()
        printed_svg = """
            const done = arguments[arguments.length - 1];
            fetch(document.getElementById('PrintPicture').src).then((r) => r.text()).then(done);"""
        for link, colours in (("", ["#1a2b3c", "#f0e0d0"]), ("&colours=ff0000,00ff00", ["#ff0000", "#00ff00"])):
            self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=" + bits + link)
            self.record_prints()
            self.ctrl("p")
            wait_for(lambda: self.script("return document.body.dataset.printed"), "the print dialog")
            svg = self.driver.execute_async_script(printed_svg)
            # Checked by search: the printed SVG is far too long to show.
            for colour in colours:
                self.assertTrue('fill="%s"' % colour in svg, "%s: %s not printed" % (link, colour))
            self.assertFalse('fill="#fff"' in svg, link + ": printed on white")
            width, height = self.script("return [Math.round(screen.width * devicePixelRatio), "
                                        "Math.round(screen.height * devicePixelRatio)]")
            ActionChains(self.driver).context_click(self.canvas).perform()
            self.driver.find_element(By.ID, "ScreenItem").click()
            saved = self.downloaded("carpet-wallpaper-%s-%dx%d.png" % (bits, width, height), cap=60)
            self.assertEqual(png_palette(saved), (1, colours), link)
            os.remove(saved)

    def test_damaged_colours_are_read_as_black_on_white(self):
        for value in ("#000000,#000000", "#FFFFFF,#ffffff", "#12345,#abcdef", "red,blue", "#1a2b3c",
                      "#1a2b3c,#f0e0d0,#000000", "1a2b3c,f0e0d0", "#1a2b3c;#f0e0d0", "#" + "1" * 100000,
                      "<b>#1a2b3c</b>,#f0e0d0", "#1a2b3c ,#f0e0d0"):
            with self.subTest(value[:40]):
                self.script("localStorage.clear(); localStorage.setItem('carpet.ExportColours', arguments[0])",
                            value)
                self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011")
                self.ctrl("e")
                self.assertEqual([name for name, _ in self.shown_colours()],
                                 ["Outline colour: #000000", "Fill colour: #ffffff"])
        # Stored in capitals, colours are read as they are.
        self.script("localStorage.setItem('carpet.ExportColours', '#1A2B3C,#F0E0D0')")
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011")
        self.ctrl("e")
        self.assertEqual([name for name, _ in self.shown_colours()],
                         ["Outline colour: #1a2b3c", "Fill colour: #f0e0d0"])


class ModalTest(PageCase):
    """Behind a modal box the window takes no mouse clicks, as a window behind a system's
    modal dialog takes none; the box keeps the focus."""

    def test_clicks_behind_an_open_box_reach_neither_button1_nor_the_canvas(self):
        self.press_at(5)
        bits = self.pattern()
        address = self.script("return location.hash")
        self.script("window.chosenTick = 6")  # a press behind the box would name tick 6
        menu = self.driver.find_element(By.ID, "PictureMenu")
        for name, show in (("ExportBox", lambda: self.ctrl("e")), ("AboutBox", lambda: self.keys(Keys.F1))):
            with self.subTest(box=name):
                box = self.driver.find_element(By.ID, name)
                show()
                self.assertTrue(box.is_displayed())
                focused = self.script("return document.activeElement.id")
                # Real pointer events where Button1 and the canvas's corner lie, beside
                # the box in the middle of the page.
                ActionChains(self.driver).move_to_element(self.button).click().perform()
                ActionChains(self.driver).move_to_element_with_offset(self.canvas, -250, -200).click() \
                    .context_click().perform()
                self.assertEqual(self.script("return location.hash"), address, name + ": a press behind the box")
                self.assertEqual(self.pattern(), bits, name)
                self.assertFalse(menu.is_displayed(), name + ": the menu behind the box")
                self.assertTrue(box.is_displayed(), name)
                self.assertEqual(self.script("return document.activeElement.id"), focused, name)
                self.keys(Keys.ESCAPE)
                self.assertFalse(box.is_displayed(), name)
        # Closed, the window takes clicks again.
        ActionChains(self.driver).move_to_element(self.button).click().perform()
        self.assertTrue(self.script("return location.hash").endswith("&tick=6"), "a press after the boxes closed")
        ActionChains(self.driver).move_to_element_with_offset(self.canvas, -250, -200).context_click().perform()
        self.assertTrue(menu.is_displayed(), "the menu after the boxes closed")


class PrintTest(PageCase):
    """Print…: the page as Chromium prints it (Page.printToPDF, what its print dialog
    previews and sends), rasterised by poppler: the carpet alone, centred, square, as large
    as fits, its squares drawn for the paper."""

    MARGIN = 0.5  # inches, the page's own
    PICTURE = 2250  # pixels across the printed carpet, 7.5 inches at 300 dots an inch

    def printed(self, width, height, dpi):
        """The page printed on paper of width x height inches, in grey at dpi."""
        pdf = base64.b64decode(self.driver.execute_cdp_cmd(
            "Page.printToPDF", {"paperWidth": width, "paperHeight": height})["data"])
        folder = tempfile.mkdtemp(prefix="carpet-print-")
        try:
            with open(os.path.join(folder, "page.pdf"), "wb") as file:
                file.write(pdf)
            subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", "-singlefile",
                            os.path.join(folder, "page.pdf"), os.path.join(folder, "page")], check=True)
            with Image.open(os.path.join(folder, "page.png")) as page:
                return page.convert("L")
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def assert_prints_the_renderers_carpet(self, seed, when):
        """On Letter at 300 dots an inch the carpet is exactly carpet-render's of its size,
        on the printable area's middle, with nothing else on the paper."""
        page = self.printed(8.5, 11, 300)
        self.assertEqual(page.size, (2550, 3300), when)
        margin, side = int(self.MARGIN * 300), self.PICTURE
        top = (3300 - side) // 2
        box = (margin, top, margin + side, top + side)
        # Ink where a pixel is more than half covered, as a printer without greys puts it.
        ink = page.point(lambda value: 255 if value < 128 else 0)
        with Image.open(io.BytesIO(render("--seed", str(seed), "--size", str(side), "--format", "png"))) as theirs:
            theirs_ink = theirs.convert("L").point(lambda value: 255 if value < 128 else 0)
            self.assertTrue(ink.crop(box).tobytes() == theirs_ink.tobytes(), when + ": squares differ")
        ink.paste(0, box)
        self.assertIsNone(ink.getbbox(), when + ": more on the paper")

    def test_ctrl_p_and_the_menu_print_the_carpet_drawn_for_the_paper(self):
        # The page printed as the recorded dialog prints it.
        self.record_prints()
        self.assertFalse(self.enabled("PrintItem"))
        self.ctrl("p")
        time.sleep(0.3)  # no print may start: no condition to wait on
        self.assertIsNone(self.script("return document.body.dataset.printed"), "printed before any press")
        self.press_at(5)
        for how, choose in (("Ctrl+P", lambda: self.ctrl("p")),
                            ("the menu", lambda: (ActionChains(self.driver).context_click(self.canvas).perform(),
                                                  self.driver.find_element(By.ID, "PrintItem").click()))):
            self.script("delete document.body.dataset.printed")
            choose()
            printed = wait_for(lambda: self.script("return document.body.dataset.printed"), "the print dialog")
            self.assertEqual(printed, str(self.PICTURE), how + ": the dialog before its picture")
            self.assertFalse(self.driver.find_element(By.ID, "PictureMenu").is_displayed())
            self.assertEqual(self.driver.switch_to.active_element, self.button)
            self.assert_prints_the_renderers_carpet(5, how)
        # The browser's own print command prints the carpet on screen too.
        self.press_at(7)
        self.assert_prints_the_renderers_carpet(7, "a print after another press")

    def test_a_linked_carpets_colours_are_exported_and_printed_and_kept_in_its_link(self):
        """A link's colours stay in the page's link and leave the window with the carpet:
        its export is carpet-render's poster in them, and on the paper the outlines are
        carpet-render's and the fill is the colour inside them, not white."""
        colours = "#1a2b3c,#f0e0d0"
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=110101011&tick=5&colours=1A2B3C,F0E0D0")
        self.assertTrue(self.driver.current_url.endswith("#pattern=110101011&tick=5&colours=1a2b3c,f0e0d0"),
                        self.driver.current_url)
        self.ctrl("e")
        self.keys("300" + Keys.ENTER)
        with Image.open(self.downloaded("carpet-110101011-300.png")) as picture, \
                Image.open(io.BytesIO(render("--pattern", "110101011", "--size", "300", "--colours", colours,
                                             "--format", "png"))) as theirs:
            self.assertEqual(picture.text.get("Carpet Colours"), colours)
            self.assertTrue(picture.convert("RGB").tobytes() == theirs.convert("RGB").tobytes())
        self.record_prints()
        self.ctrl("p")
        wait_for(lambda: self.script("return document.body.dataset.printed"), "the print dialog")
        page = self.printed(8.5, 11, 300)
        margin, side = int(self.MARGIN * 300), self.PICTURE
        top = (3300 - side) // 2
        box = (margin, top, margin + side, top + side)
        ink = page.point(lambda value: 255 if value < 128 else 0)
        with Image.open(io.BytesIO(render("--pattern", "110101011", "--size", str(side), "--colours", colours,
                                          "--format", "png"))) as theirs:
            theirs_ink = theirs.convert("L").point(lambda value: 255 if value < 128 else 0)
            # Chromium's PDF of coloured paths blends a few pixels where squares' corners
            # meet (six of five million here), where its black ones stay exact.
            differing = ImageChops.difference(ink.crop(box), theirs_ink).histogram()[255]
            self.assertLessEqual(differing, 16, "the outlines differ")
        # The fill, #f0e0d0, is a grey of about 227 on paper; white is 255.
        inside = page.crop(box).histogram()
        filled, white = sum(inside[215:241]), inside[255]
        self.assertGreater(filled, side * side // 4, "the fill's colour")
        self.assertLess(white, side * side // 100, "white inside the carpet")

    def test_before_the_first_carpet_the_browsers_print_shows_the_window_as_it_shows(self):
        """The page's Print waits for a carpet, as the windows' does; the browser's own
        prints the window as it shows, its empty drawing area in the button face's grey,
        not a blank page."""
        self.assertFalse(self.enabled("PrintItem"))
        page = self.printed(8.5, 11, 96)
        grey = page.point(lambda value: 255 if abs(value - 240) <= 2 else 0)
        left, _, _, bottom = grey.getbbox()
        # The 560 x 485 area, as large as the browser lays the page on the paper (about
        # a CSS pixel a dot), measured along its bottom row and its left column, where
        # Button1's face is not.
        row = grey.crop((0, bottom - 1, grey.width, bottom)).getbbox()
        column = grey.crop((left, 0, left + 1, grey.height)).getbbox()
        across, down = row[2] - row[0], column[3] - column[1]
        self.assertGreater(across, 500, "the drawing area across")
        self.assertAlmostEqual(across / down, 560 / 485, delta=0.01, msg="the drawing area's shape")
        self.assertIsNotNone(page.point(lambda value: 255 if value < 128 else 0).getbbox(), "Button1's caption")

    def test_the_carpet_is_centred_square_and_as_large_as_fits_on_any_paper(self):
        self.press_at(5)
        # Sizes in whole points, as Chromium rounds a PDF's page.
        for paper, width, height in (("Letter", 8.5, 11), ("A4 across", 842 / 72, 595 / 72),
                                     ("a strip", 12, 4)):
            with self.subTest(paper=paper):
                side = min(width, height) - 2 * self.MARGIN
                # Fine enough that the carpet's thinnest lines show.
                dpi = math.ceil(self.PICTURE / side)
                page = self.printed(width, height, dpi)
                left, top, right, bottom = page.point(lambda value: 255 if value < 128 else 0).getbbox()
                side *= dpi
                # Within a CSS pixel, which the browser's layout rounds to.
                close = dpi / 96 + 1
                self.assertLessEqual(abs((right - left) - side), close, "as large as fits")
                self.assertLessEqual(abs((bottom - top) - side), close, "square")
                self.assertLessEqual(abs(left - (page.width - right)), close, "centred across")
                self.assertLessEqual(abs(top - (page.height - bottom)), close, "centred down")


class ScreensTest(PageCase):
    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def screen(self, width, height, ratio, mobile=False):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=111101111")

    def test_the_area_scales_as_one_crisp_where_it_can(self):
        # (viewport, device pixels a CSS pixel) -> device pixels a carpet pixel
        for width, height, ratio, device_pixels in ((375, 667, 1, 375 / 660), (375, 667, 2, 2 * 375 / 660),
                                                    (1280, 1024, 1, 1), (1280, 1024, 2, 3),
                                                    (3840, 2160, 1, 4), (3840, 2160, 2, 8)):
            with self.subTest(width=width, height=height, ratio=ratio):
                self.screen(width, height, ratio)
                scale = float(self.script("return document.body.dataset.scale"))
                self.assertAlmostEqual(scale * ratio, device_pixels, places=6)
                form = self.script("return document.getElementById('Form1').getBoundingClientRect().toJSON()")
                self.assertAlmostEqual(form["width"], 660 * scale, places=3)
                # Centred, and wholly inside the viewport.
                self.assertLessEqual(abs(form["left"] * 2 + form["width"] - width), 2 / ratio)
                self.assertLessEqual(abs(form["top"] * 2 + form["height"] - height), 2 / ratio)
                self.assertGreaterEqual(min(form["left"], form["top"]), 0)
                self.assertEqual(self.canvas.get_property("width"), 560)
                self.assert_shows("111101111", "scaled")
                if device_pixels == int(device_pixels) and width * ratio <= 4000:
                    self.assert_screen_blocks(int(device_pixels))

    def assert_screen_blocks(self, block):
        """Each carpet pixel on screen is a block x block square of its own colour."""
        rect = self.script("return document.getElementById('PaintBox1').getBoundingClientRect().toJSON()")
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": {
            "x": rect["left"], "y": rect["top"], "width": 120, "height": 100, "scale": 1}})
        screen = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        expected = Image.frombytes("RGB", (560, 485), raster_canvas("111101111"))
        wide, high = screen.width // block, screen.height // block
        expected = expected.crop((0, 0, wide, high)).resize((wide * block, high * block), Image.NEAREST)
        self.assertTrue(screen.crop((0, 0, wide * block, high * block)).tobytes() == expected.tobytes(),
                        "blurred or shifted at %d device pixels a pixel" % block)

    def test_the_surround_follows_dark_mode_and_the_window_stays_as_it_is(self):
        def look(scheme):
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            self.load("file://" + os.path.join(SITE, "index.html") + "#pattern=111101111")
            ActionChains(self.driver).move_to_element_with_offset(self.canvas, -8, 200).perform()  # off the button
            form = self.script("return document.getElementById('Form1').getBoundingClientRect().toJSON()")
            shot = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
            window = shot.crop((round(form["left"]), round(form["top"]),
                                round(form["left"] + form["width"]), round(form["top"] + form["height"])))
            return (self.script("return getComputedStyle(document.body).backgroundColor"),
                    self.script("return getComputedStyle(document.documentElement).colorScheme"),
                    shot.getpixel((2, 2)), window.tobytes())
        try:
            light, dark = look("light"), look("dark")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.assertEqual(light[0], "rgb(109, 109, 109)")
        self.assertEqual(dark[0], "rgb(32, 32, 32)")
        self.assertEqual(dark[2], (32, 32, 32), "the surround on screen")
        self.assertIn("dark", dark[1])
        self.assertTrue(light[3] == dark[3], "the window's pixels differ in dark mode")

    def test_a_tap_presses_button1_once_anywhere_in_its_touch_target(self):
        """On a phone the button is drawn small, but a finger's 44 x 44 CSS pixels around
        its middle take its taps; each tap is one press."""
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 375, "height": 667, "deviceScaleFactor": 2, "mobile": True})
        self.load("file://" + os.path.join(SITE, "index.html"))
        button = self.script("return document.getElementById('Button1').getBoundingClientRect().toJSON()")
        self.assertLess(button["height"], 44)
        x, y = button["left"] + button["width"] / 2, button["top"] + button["height"] / 2
        for dx, dy in ((0, 0), (0, -21), (0, 21), (-21, -21), (21, 21)):
            with self.subTest(dx=dx, dy=dy):
                self.load("file://" + os.path.join(SITE, "index.html"))
                self.script("""window.presses = 0;
                               document.getElementById('Button1').addEventListener('click', () => ++window.presses);""")
                hit = self.script("return document.elementFromPoint(arguments[0], arguments[1]).id", x + dx, y + dy)
                self.assertEqual(hit, "Button1", "the tap's target")
                for kind, points in (("touchStart", [{"x": x + dx, "y": y + dy}]), ("touchEnd", [])):
                    self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
                wait_for(self.pattern, "a press by the tap")
                time.sleep(0.3)  # a second press would come within this; none may
                self.assertEqual(self.script("return window.presses"), 1)
                self.assertFalse(self.enabled("PreviousItem"), "two carpets from one tap")
                self.assert_shows_its_pattern("after a tap")

    def test_a_tap_presses_button1_on_a_phone(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 375, "height": 667, "deviceScaleFactor": 2, "mobile": True})
        self.load("file://" + os.path.join(SITE, "index.html"))
        button = self.script("return document.getElementById('Button1').getBoundingClientRect().toJSON()")
        self.assertGreater(button["width"], 30)
        x, y = button["left"] + button["width"] / 2, button["top"] + button["height"] / 2
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        wait_for(self.pattern, "a press by the tap")
        self.assert_shows_its_pattern("after a tap")


class MenuButtonTest(PageCase):
    """The menu's own button, for touch screens where no right click opens the menu: the
    same items by a tap on a phone, by Tab and Enter, named for assistive technology,
    clear of the carpet, and nothing that axe-core finds."""

    @classmethod
    def setUpClass(cls):
        cls.axe = read_axe()
        super().setUpClass()

    violations = AccessibilityTest.violations

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def phone(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 375, "height": 667, "deviceScaleFactor": 2, "mobile": True})
        self.load("file://" + os.path.join(SITE, "index.html"))

    def bounds(self, element_id):
        return self.script("return document.getElementById(arguments[0]).getBoundingClientRect().toJSON()", element_id)

    def tap(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap_middle(self, element_id):
        box = self.bounds(element_id)
        self.tap(box["left"] + box["width"] / 2, box["top"] + box["height"] / 2)

    def assert_wholly_in_view(self, element_id):
        box = self.bounds(element_id)
        width, height = self.script("return [document.documentElement.clientWidth, document.documentElement.clientHeight]")
        self.assertGreaterEqual(min(box["left"], box["top"]), 0, box)
        self.assertLessEqual(box["right"], width, box)
        self.assertLessEqual(box["bottom"], height, box)

    def test_a_tap_on_a_phone_opens_the_same_menu_and_axe_finds_nothing(self):
        self.phone()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        self.tap_middle("Button1")
        bits = wait_for(self.pattern, "a press by the tap")
        self.tap_middle("MenuButton")
        wait_for(menu.is_displayed, "the menu by a tap")
        self.assertEqual(menu_items(self.driver), MENU_ITEMS)
        self.assertTrue(self.enabled("ShareItem") and self.enabled("CopyItem"))
        self.assert_wholly_in_view("PictureMenu")
        self.assertEqual(self.driver.find_element(By.ID, "MenuButton").get_attribute("aria-expanded"), "true")
        with self.subTest("axe, the menu open on a phone"):
            found = self.violations()
            self.assertGreater(found["rules"], 20, "axe ran too few rules")
            self.assertEqual(found["violations"], [])
        # A second tap closes it, and an item tapped does its work.
        self.tap_middle("MenuButton")
        wait_for(lambda: not menu.is_displayed(), "the menu to close")
        self.assertEqual(self.driver.find_element(By.ID, "MenuButton").get_attribute("aria-expanded"), "false")
        self.assertEqual(self.pattern(), bits, "the tap on the menu button pressed Button1")
        self.tap_middle("MenuButton")
        wait_for(menu.is_displayed, "the menu by a tap")
        self.tap_middle("AboutItem")
        wait_for(self.driver.find_element(By.ID, "AboutBox").is_displayed, "About by a tap")
        with self.subTest("axe, the window on a phone"):
            self.keys(Keys.ESCAPE)
            self.assertEqual(self.script("return window.getComputedStyle(document.getElementById('AboutBox')).display"),
                             "none")
            self.assertEqual(self.violations()["violations"], [])

    def test_it_covers_no_carpet_and_takes_no_tap_of_button1_or_the_carpet(self):
        """Its finger's target on a phone lies beside the drawing area and far from Button1's."""
        self.phone()
        menu_button, canvas = self.bounds("MenuButton"), self.bounds("PaintBox1")
        self.assertGreaterEqual(menu_button["left"], canvas["right"])
        hits = self.script("""
            const canvas = document.getElementById('PaintBox1').getBoundingClientRect();
            const hits = new Set();
            for (let y = canvas.top + 0.5; y < canvas.bottom; y += 2) {
                for (const x of [canvas.left + 0.5, canvas.right - 0.5]) {
                    hits.add(document.elementFromPoint(x, y).id);
                }
            }
            return [...hits];""")
        self.assertEqual(hits, ["PaintBox1"], "the carpet's edges are covered")
        # 44 CSS pixels square around its middle are its own, and none of that is Button1's.
        x, y = menu_button["left"] + menu_button["width"] / 2, menu_button["top"] + menu_button["height"] / 2
        for dx, dy in ((0, 0), (-21, -21), (21, -21), (21, 21), (-21, 21)):
            self.assertEqual(self.script("return document.elementFromPoint(arguments[0], arguments[1]).id",
                                         x + dx, y + dy), "MenuButton", (dx, dy))
        button = self.bounds("Button1")
        self.assertEqual(self.script("return document.elementFromPoint(arguments[0], arguments[1]).id",
                                     button["left"] + button["width"] / 2,
                                     button["top"] + button["height"] / 2 + 21), "Button1")

    def test_tab_reaches_it_named_and_enter_opens_the_menu_with_the_focus_back_after(self):
        menu_button = self.driver.find_element(By.ID, "MenuButton")
        self.assertEqual(self.driver.switch_to.active_element, self.button)
        self.keys(Keys.TAB)
        self.assertEqual(self.driver.switch_to.active_element, menu_button)
        self.assertEqual(menu_button.accessible_name, "Menu")
        self.assertEqual((menu_button.get_attribute("aria-haspopup"), menu_button.get_attribute("aria-controls")),
                         ("menu", "PictureMenu"))
        form = self.bounds("Form1")
        box = self.bounds("MenuButton")
        self.assertEqual((box["left"] - form["left"], box["top"] - form["top"], box["width"], box["height"]),
                         (576, 468, 75, 25))
        menu = self.driver.find_element(By.ID, "PictureMenu")
        for key in (Keys.ENTER, Keys.SPACE):
            with self.subTest(key=key):
                self.keys(key)
                self.assertTrue(menu.is_displayed())
                self.assertEqual(menu_items(self.driver), MENU_ITEMS)
                self.assertEqual(self.driver.switch_to.active_element, self.driver.find_element(By.ID, "OpenItem"))
                self.assert_wholly_in_view("PictureMenu")
                self.keys(Keys.ESCAPE)
                self.assertFalse(menu.is_displayed())
                self.assertEqual(self.driver.switch_to.active_element, menu_button)
        self.assertIsNone(self.pattern(), "the menu button pressed Button1")


class SaveDialogTest(PageCase):
    """Where the browser has a save dialog for pages, an export asks where to save, as the
    windows' export does, and writes the file there as its parts come. The dialog, which
    headless Chromium cannot show, answers with a file of the origin's private file
    system, whose writable stream is the one a chosen file gets."""

    save_dialog = True
    PICKER = """
        window.showSaveFilePicker = async (options) => {
            window.pickerOptions = options;
            if (window.pickerAnswer === 'cancel') {
                throw new DOMException('The user aborted a request.', 'AbortError');
            }
            const folder = await navigator.storage.getDirectory();
            return folder.getFileHandle('chosen', { create: true });
        };"""

    def setUp(self):
        self.site = Site(SITE)
        self.load(self.site.origin + "/index.html")
        self.script(self.PICKER)

    def tearDown(self):
        self.site.stop()

    def chosen_file(self):
        """The bytes of the file the dialog chose, None for none."""
        encoded = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.storage.getDirectory()
                .then((folder) => folder.getFileHandle('chosen'))
                .then((handle) => handle.getFile())
                .then((file) => file.arrayBuffer())
                .then((buffer) => {
                    let text = '';
                    for (const byte of new Uint8Array(buffer)) {
                        text += String.fromCharCode(byte);
                    }
                    done(btoa(text));
                }, () => done(null));""")
        return None if encoded is None else base64.b64decode(encoded)

    def export(self, size, kind_key=None):
        self.ctrl("e")
        self.keys(str(size))
        if kind_key:
            self.driver.find_element(By.ID, "ExportType").send_keys(kind_key)
        self.driver.find_element(By.ID, "ExportOk").click()

    def test_an_export_is_written_where_the_dialog_says_with_the_proposed_name(self):
        self.empty_downloads()
        self.press_at(5)
        bits = self.pattern()
        for size, key, name, accept in ((1001, None, "carpet-%s-1001.png" % bits, {"image/png": [".png"]}),
                                        (300, "S", "carpet-%s-300.svg" % bits, {"image/svg+xml": [".svg"]})):
            with self.subTest(name=name):
                self.export(size, key)
                wait_for(lambda: self.script("return window.pickerOptions"), "the save dialog")
                options = self.script("return window.pickerOptions")
                self.assertEqual(options["suggestedName"], name)
                self.assertEqual([kind["accept"] for kind in options["types"]], [accept])
                wait_for(lambda: self.script("return document.body.dataset.exported") == name, "the export's end")
                chosen = os.path.join(self.downloads, name + ".chosen")
                with open(chosen, "wb") as file:
                    file.write(self.chosen_file())
                theirs = render("--seed", "5", "--size", str(size), "--format", "png")
                with Image.open(io.BytesIO(theirs)) as picture:
                    their_pixels = picture.convert("RGB").tobytes()
                # Drawn again from the file, carpet-render's pixels.
                with Image.open(io.BytesIO(render("--from", chosen, "--format", "png"))) as again:
                    self.assertTrue(again.convert("RGB").tobytes() == their_pixels, name)
                if name.endswith(".png"):
                    with Image.open(chosen) as picture:
                        self.assertTrue(picture.convert("RGB").tobytes() == their_pixels, name)
                os.remove(chosen)
                self.script("delete window.pickerOptions; delete document.body.dataset.exported")
        self.assertEqual(os.listdir(self.downloads), [], "a download beside the chosen file")

    def test_a_cancelled_dialog_or_export_writes_nothing(self):
        self.empty_downloads()
        self.press_at(5)
        self.script("window.pickerAnswer = 'cancel'")
        self.export(1001)
        wait_for(lambda: self.script("return window.pickerOptions"), "the save dialog")
        self.assertIsNone(self.script("return document.body.dataset.exporting"), "an export without a file")
        self.assertFalse(self.driver.find_element(By.ID, "MessageBox").is_displayed())
        self.assertIsNone(self.chosen_file())
        # An export cancelled while it runs leaves the chosen file as it was: empty.
        self.script("window.pickerAnswer = 'save'")
        self.hold_workers()
        self.export(65536)
        progress = self.driver.find_element(By.ID, "ProgressBox")
        wait_for(progress.is_displayed, "the progress")
        self.driver.find_element(By.ID, "ProgressCancel").click()
        self.assertFalse(progress.is_displayed())
        self.assertEqual(self.chosen_file(), b"")
        self.assertEqual(os.listdir(self.downloads), [])


class SiteTest(PageCase):
    """The site from a server: the clipboard, the manifest, the service worker, offline."""

    def setUp(self):
        self.site = Site(SITE)
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.site.origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.load(self.site.origin + "/index.html")

    def tearDown(self):
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.script("""return navigator.serviceWorker.getRegistrations()
                       .then((all) => Promise.all(all.map((one) => one.unregister())))""")
        self.site.stop()

    def test_ctrl_c_copies_the_png_with_its_recipe(self):
        self.button.click()
        bits = self.assert_shows_its_pattern("after a click")
        self.ctrl("c")
        wait_for(lambda: self.script("return document.body.dataset.copied"), "the copy")
        self.assertEqual(self.script("return document.body.dataset.copied"), bits)
        self.assertFalse(self.driver.find_element(By.ID, "MessageBox").is_displayed())
        png = base64.b64decode(self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.clipboard.read().then(async (items) => {
                const bytes = new Uint8Array(await (await items[0].getType('image/png')).arrayBuffer());
                let text = '';
                for (const b of bytes) { text += String.fromCharCode(b); }
                done(btoa(text));
            }).catch(() => done(''));"""))
        with Image.open(io.BytesIO(png)) as picture:
            self.assertTrue(picture.convert("RGB").tobytes() == raster_canvas(bits))

    def test_a_copy_the_browser_refuses_says_so(self):
        self.driver.execute_cdp_cmd("Browser.setPermission", {
            "origin": self.site.origin, "permission": {"name": "clipboard-write"}, "setting": "denied"})
        self.button.click()
        bits = self.pattern()
        self.ctrl("c")
        box = self.driver.find_element(By.ID, "MessageBox")
        wait_for(box.is_displayed, "the message")
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "Picture not copied")
        self.assertTrue(self.driver.find_element(By.ID, "MessageText").text)
        self.keys(Keys.ESCAPE)
        self.assertEqual(self.driver.switch_to.active_element, self.button)
        self.assert_shows(bits, "after the refused copy")
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "CopyLinkItem").click()
        wait_for(box.is_displayed, "the message")
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "Link not copied")
        self.keys(Keys.ESCAPE)

    def test_copy_link_names_the_carpet_on_screen(self):
        self.press_at(77)
        bits = self.pattern()
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "CopyLinkItem").click()
        wait_for(lambda: self.script("return document.body.dataset.linkCopied"), "the link")
        link = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.clipboard.readText().then(done, () => done(''));""")
        self.assertEqual(link, self.site.origin + "/index.html#pattern=%s&tick=77" % bits)
        self.load(link)
        self.assert_shows(bits, "the copied link")

    # A browser that shares files (headless Chromium on Linux offers no share at all):
    # what the page asks and shares is recorded, with whether the click's activation, which
    # a real share needs, was still there; the share answers as told.
    SHARING_BROWSER = """
        const [answer, filesShare] = [arguments[0], arguments[1]];
        window.shareAsked = [];
        window.shared = null;
        navigator.canShare = (data) => {
            window.shareAsked.push(Object.keys(data).sort());
            return filesShare;
        };
        navigator.share = async (data) => {
            const activated = navigator.userActivation.isActive;
            const file = data.files[0];
            const bytes = new Uint8Array(await file.arrayBuffer());
            window.shared = { name: file.name, type: file.type, url: data.url, title: data.title,
                              text: data.text, files: data.files.length, activated: activated,
                              bytes: btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join("")) };
            if (answer) {
                throw new DOMException("told to", answer);
            }
        };"""

    def choose_share(self):
        ActionChains(self.driver).context_click(self.canvas).perform()
        self.driver.find_element(By.ID, "ShareItem").click()

    def test_share_gives_the_saved_picture_and_the_link_where_the_browser_shares_files(self):
        self.press_at(61)
        bits = self.pattern()
        self.script(self.SHARING_BROWSER, None, True)
        for when, choose in (("from the menu", self.choose_share),
                             ("by its letter", lambda: (ActionChains(self.driver).context_click(self.canvas).perform(),
                                                        self.keys("h")))):
            with self.subTest(when):
                self.script("window.shared = null; delete document.body.dataset.shared")
                choose()
                shared = wait_for(lambda: self.script("return window.shared"), "the share")
                self.assertTrue(shared["activated"], "shared without the click's activation")
                # The picture Save writes, under the name it proposes.
                self.assertEqual((shared["name"], shared["type"], shared["files"]),
                                 ("carpet-%s.png" % bits, "image/png", 1))
                self.assertEqual(shared["url"], self.site.origin + "/index.html#pattern=%s&tick=61" % bits)
                self.assertEqual(shared["title"], self.driver.title)
                self.assertIn(said_pattern(bits), shared["text"])
                self.assertIn(["files"], self.script("return window.shareAsked"))
                with Image.open(io.BytesIO(base64.b64decode(shared["bytes"]))) as picture:
                    self.assertEqual(picture.text["Carpet Pattern"], bits)
                    self.assertTrue(picture.convert("RGB").tobytes() == raster_canvas(bits))
                wait_for(lambda: self.script("return document.body.dataset.shared") == bits, "the share's end")
                self.assertFalse(self.driver.find_element(By.ID, "MessageBox").is_displayed())
                self.assertFalse(self.driver.find_element(By.ID, "PictureMenu").is_displayed())

    def test_share_copies_the_link_where_the_browser_shares_no_files(self):
        self.press_at(62)
        bits = self.pattern()
        for when, browser in (("no share at all", None), ("no files shared", (None, False))):
            with self.subTest(when):
                self.put_text_on_the_clipboard("")
                self.script("delete document.body.dataset.linkCopied")
                if browser:
                    self.script(self.SHARING_BROWSER, *browser)
                self.choose_share()
                wait_for(lambda: self.script("return document.body.dataset.linkCopied"), "the link")
                link = self.driver.execute_async_script("""
                    const done = arguments[arguments.length - 1];
                    navigator.clipboard.readText().then(done, () => done(''));""")
                self.assertEqual(link, self.site.origin + "/index.html#pattern=%s&tick=62" % bits)
                self.assertIsNone(self.script("return window.shared || null"))

    def test_a_refused_share_says_so_and_a_cancelled_one_says_nothing(self):
        self.press_at(63)
        box = self.driver.find_element(By.ID, "MessageBox")
        self.script(self.SHARING_BROWSER, "AbortError", True)
        self.choose_share()
        wait_for(lambda: self.script("return window.shared"), "the share")
        time.sleep(0.3)  # a message would come within this; none may
        self.assertFalse(box.is_displayed(), "a cancelled share reported")
        self.script(self.SHARING_BROWSER, "NotAllowedError", True)
        self.choose_share()
        wait_for(box.is_displayed, "the message")
        self.assertEqual(self.driver.find_element(By.ID, "MessageTitle").text, "Picture not shared")
        self.assertIn("NotAllowedError", self.driver.find_element(By.ID, "MessageText").text)
        self.keys(Keys.ESCAPE)
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def put_text_on_the_clipboard(self, text):
        self.driver.execute_async_script("""
            const [text, done] = [arguments[0], arguments[arguments.length - 1]];
            navigator.clipboard.writeText(text).then(done, done);""", text)

    def test_ctrl_v_pastes_the_carpet_a_text_names_and_speaks_it(self):
        self.press_at(5)
        self.listen_to_the_live_region()
        for text, bits in (("#pattern=011011011&tick=9", "011011011"),
                           ("#pattern=011011011&tick=9", "011011011"),  # the same again: spoken again
                           ("  110110110\n", "110110110")):
            self.put_text_on_the_clipboard(text)
            self.assert_spoken_once(lambda: self.ctrl("v"), "pasting " + text)
            self.assert_shows(bits, "pasted " + text)
            self.assertEqual(self.driver.switch_to.active_element, self.button)
        self.ctrl("z")
        self.assertEqual(self.pattern(), "011011011", "the pasted carpet is in history")
        self.put_text_on_the_clipboard("no carpet here")
        self.ctrl("v")
        time.sleep(0.3)  # nothing may change: no condition to wait on
        self.assertEqual(self.pattern(), "011011011")
        self.assertFalse(self.driver.find_element(By.ID, "MessageBox").is_displayed())

    def assert_maskable_icon(self, manifest):
        """A maskable icon: the window's colour out to its edges, and the artwork wholly
        inside the circle of four fifths of its size that every mask keeps."""
        maskable = [icon for icon in manifest["icons"] if "maskable" in icon.get("purpose", "").split()]
        self.assertEqual(len(maskable), 1, manifest["icons"])
        with open(os.path.join(SITE, maskable[0]["src"]), "rb") as file:
            icon = Image.open(io.BytesIO(file.read())).convert("RGB")
        self.assertEqual("%dx%d" % icon.size, maskable[0]["sizes"])
        size = icon.width
        face = (240, 240, 240)
        for corner in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
            self.assertEqual(icon.getpixel(corner), face)
        drawn = [(x, y) for y in range(size) for x in range(size) if icon.getpixel((x, y)) != face]
        self.assertGreater(len(drawn), size * size // 10, "no artwork")
        centre = (size - 1) / 2
        farthest = max(((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 for x, y in drawn)
        self.assertLessEqual(farthest, 0.4 * size, "the artwork reaches out of the safe circle")
        self.assertEqual(icon.getpixel((size // 2, size // 2)), (255, 255, 255), "the carpet's blank centre")

    def test_installable_and_offline_after_one_visit(self):
        manifest = json.loads(self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.text()).then(done);"""))
        self.assertEqual((manifest["name"], manifest["display"]), ("Carpet", "standalone"))
        self.assertEqual(sorted(icon["sizes"] for icon in manifest["icons"]
                                if icon["type"] == "image/png" and icon.get("purpose", "any") == "any"),
                         ["192x192", "512x512"])
        self.assert_maskable_icon(manifest)
        for key in ("theme_color", "background_color", "start_url"):
            self.assertIn(key, manifest)
        wait_for(lambda: self.script("return navigator.serviceWorker.controller !== null") or
                 self.driver.refresh() or False, "the service worker to control the page", cap=30)
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors.get("installabilityErrors"), [], errors)

        self.site.stop()
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.load(self.site.origin + "/index.html#pattern=010111010")
        self.assert_shows("010111010", "offline, from a link")
        self.button.click()
        self.assert_shows_its_pattern("offline, a press")
        self.site = Site(SITE)  # for tearDown


class SingleFileTest(PageCase):
    def setUp(self):
        self.load("file://" + SINGLE_FILE)

    def test_the_page_script_is_minified_in_the_site_and_the_single_file(self):
        with open(os.path.join(ROOT, "app", "web", "page.js"), encoding="utf-8") as file:
            source = file.read()
        with open(os.path.join(SITE, "page.js"), encoding="utf-8") as file:
            served = file.read()
        with open(SINGLE_FILE, encoding="utf-8") as file:
            single = file.read()
        # With the deflate library, minified already, its licence kept.
        with open(os.path.join(ROOT, "node_modules", "pako", "dist", "pako_deflate.min.js"), encoding="utf-8") as file:
            library = file.read()
        self.assertLess(len(served), len(source) * 0.6 + len(library))
        self.assertIn(library[:library.index("*/") + 2], served)
        for kept_by_the_source in ("// The page's window", "\n    const ", "function openFile("):
            self.assertIn(kept_by_the_source, source)
            self.assertNotIn(kept_by_the_source, served)
            self.assertNotIn(kept_by_the_source, single)
        self.assertIn(served.strip(), single)

    def test_works_alone_from_disk(self):
        with open(SINGLE_FILE, encoding="utf-8") as file:
            page = file.read()
        self.assertNotIn("<script src", page)
        self.assertNotIn('rel="manifest"', page)
        self.assertIn('rel="icon" href="data:image/png;base64,', page)
        self.empty_downloads()
        self.button.click()
        bits = self.assert_shows_its_pattern("single file, a press")
        self.ctrl("s")
        with Image.open(self.downloaded("carpet-" + bits + ".png")) as picture:
            self.assertEqual(picture.text.get("Carpet Pattern"), bits)
            self.assertTrue(picture.convert("RGB").tobytes() == raster_canvas(bits))
        # The export's worker runs the page's own script again, inline here.
        self.ctrl("e")
        self.keys("300" + Keys.ENTER)
        with Image.open(self.downloaded("carpet-" + bits + "-300.png")) as picture, \
                Image.open(io.BytesIO(render("--pattern", bits, "--size", "300", "--format", "png"))) as theirs:
            self.assertTrue(picture.convert("RGB").tobytes() == theirs.convert("RGB").tobytes())


if __name__ == "__main__":
    build, RENDER, FIXTURES = (os.path.abspath(argument) for argument in sys.argv[1:4])
    SITE, SINGLE_FILE = os.path.join(build, "site"), os.path.join(build, "dist", "carpet.html")
    if not os.path.exists(os.path.join(SITE, "carpet.js")):
        print("page_test: the page is not built (cmake --preset web && cmake --build --preset web)")
        sys.exit(77)
    VERSION = render("--version").decode().split()[1]
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
