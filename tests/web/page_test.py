#!/usr/bin/python3
"""The web page in headless Chromium, driven by Selenium: its layout, presses by mouse and
keyboard, pixels exactly the raster canvas's, the screenshot, the context menu, and a
saved picture that carpet-render redraws from its recipe.

Usage: page_test.py SITE_FOLDER CARPET_RENDER. Exit status 77 (skipped) when the page
has not been built."""
import base64
import functools
import http.server
import io
import threading
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SITE = RENDER = None


def start_chromium(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-quic",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--force-device-scale-factor=1", "--window-size=800,700"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
    })
    service = Service(executable_path=shutil.which("chromedriver"))
    return webdriver.Chrome(options=options, service=service)


def raster_canvas(bits):
    """The drawing area of this pattern, as carpet-render draws it: RGB bytes."""
    png = subprocess.run([RENDER, "--pattern", bits, "--format", "png"], check=True,
                         capture_output=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGB").tobytes()


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.mkdtemp(prefix="carpet-web-test-")
        cls.driver = start_chromium(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.driver.get("file://" + os.path.join(SITE, "index.html"))
        for _ in range(100):
            if self.driver.execute_script("return document.body.dataset.ready") == "1":
                break
            time.sleep(0.05)
        self.button = self.driver.find_element(By.ID, "Button1")
        self.canvas = self.driver.find_element(By.ID, "PaintBox1")

    def shown(self):
        """The canvas's pixels as RGB bytes, and the pattern the page reports."""
        data = self.driver.execute_script("""
            const canvas = document.getElementById('PaintBox1');
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let i = 0; i < rgba.length; i += 4) {
                text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
            }
            return btoa(text);""")
        return base64.b64decode(data), self.driver.execute_script("return document.body.dataset.pattern")

    def assert_shows_its_pattern(self, when):
        pixels, bits = self.shown()
        self.assertIsNotNone(bits, when + ": no press")
        self.assertEqual(len(bits), 9)
        self.assertTrue(pixels == raster_canvas(bits), when + ": pixels differ")
        return bits

    def test_layout_title_and_focus(self):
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
        colour = self.driver.execute_script(
            "return getComputedStyle(document.getElementById('Form1')).backgroundColor")
        self.assertEqual(colour, "rgb(240, 240, 240)")
        # On denser screens the bitmap is scaled without smoothing.
        self.assertEqual(self.driver.execute_script(
            "return getComputedStyle(document.getElementById('PaintBox1')).imageRendering"), "pixelated")

    def test_click_space_and_enter_each_draw_a_carpet(self):
        self.button.click()
        self.assert_shows_its_pattern("after a click")
        for key in (Keys.SPACE, Keys.ENTER):
            time.sleep(0.02)  # a new millisecond count
            ActionChains(self.driver).send_keys(key).perform()
            self.assert_shows_its_pattern("after a key")
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_screenshot_shows_the_same_pixels(self):
        self.button.click()
        pixels, _ = self.shown()
        screenshot = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
        rect = self.canvas.rect
        area = screenshot.crop((rect["x"], rect["y"], rect["x"] + 560, rect["y"] + 485))
        self.assertTrue(area.tobytes() == pixels, "the screen shows other pixels than the canvas")

    def test_context_menu_offers_copy_and_save_and_gives_the_focus_back(self):
        ActionChains(self.driver).context_click(self.canvas).perform()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        self.assertTrue(menu.is_displayed())
        items = [item.text.replace("\n", " ") for item in menu.find_elements(By.TAG_NAME, "button")]
        self.assertEqual(items, ["Copy picture Ctrl+C", "Save picture as\u2026 Ctrl+S", "Save as SVG",
                                 "Open picture\u2026 Ctrl+O", "Previous carpet Ctrl+Z", "Next carpet Ctrl+Y",
                                 "Copy link", "About Carpet F1"])
        self.assertFalse(self.driver.find_element(By.ID, "CopyItem").is_enabled(), "enabled before a press")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertFalse(menu.is_displayed())
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_keyboard_opens_the_menu_too(self):
        self.button.click()
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
        menu = self.driver.find_element(By.ID, "PictureMenu")
        self.assertTrue(menu.is_displayed())
        self.assertTrue(self.driver.find_element(By.ID, "CopyItem").is_enabled())
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertEqual(self.driver.switch_to.active_element, self.button)

    def test_ctrl_c_copies_the_png_with_its_recipe(self):
        # The clipboard is for pages from a server, with the user's permission.
        class QuietHandler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *arguments):
                pass

        handler = functools.partial(QuietHandler, directory=SITE)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            origin = "http://127.0.0.1:%d" % server.server_address[1]
            self.driver.execute_cdp_cmd("Browser.grantPermissions", {
                "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
            self.driver.get(origin + "/index.html")
            for _ in range(100):
                if self.driver.execute_script("return document.body.dataset.ready") == "1":
                    break
                time.sleep(0.05)
            self.button = self.driver.find_element(By.ID, "Button1")
            self.button.click()
            bits = self.assert_shows_its_pattern("after a click")
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
            for _ in range(100):
                state = self.driver.execute_script(
                    "return [document.body.dataset.copied, document.body.dataset.copyError]")
                if any(state):
                    break
                time.sleep(0.05)
            self.assertEqual(state, [bits, None])
            png = base64.b64decode(self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                navigator.clipboard.read().then(async (items) => {
                    const blob = await items[0].getType('image/png');
                    const bytes = new Uint8Array(await blob.arrayBuffer());
                    let text = '';
                    for (const b of bytes) { text += String.fromCharCode(b); }
                    done(btoa(text));
                }).catch((error) => done(''));"""))
            with Image.open(io.BytesIO(png)) as picture:
                self.assertTrue(picture.convert("RGB").tobytes() == raster_canvas(bits))
        finally:
            server.shutdown()
            server.server_close()

    def test_ctrl_s_downloads_a_picture_that_redraws_bit_exact(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("s").key_up(Keys.CONTROL).perform()
        time.sleep(0.5)
        self.assertEqual(os.listdir(self.downloads), [], "saved before any press")
        self.button.click()
        bits = self.assert_shows_its_pattern("after a click")
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("s").key_up(Keys.CONTROL).perform()
        saved = os.path.join(self.downloads, "carpet-" + bits + ".png")
        for _ in range(100):
            if os.path.exists(saved):
                break
            time.sleep(0.05)
        self.assertTrue(os.path.exists(saved), os.listdir(self.downloads))
        with Image.open(saved) as picture:
            self.assertEqual(picture.text.get("Carpet Pattern"), bits)
            self.assertTrue(picture.convert("RGB").tobytes() == raster_canvas(bits))
        redrawn = os.path.join(self.downloads, "redrawn.png")
        subprocess.run([RENDER, "--from", saved, "-o", redrawn], check=True)
        with Image.open(redrawn) as again:
            self.assertTrue(again.convert("RGB").tobytes() == raster_canvas(bits))


if __name__ == "__main__":
    SITE, RENDER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.path.exists(os.path.join(SITE, "carpet.js")):
        print("page_test: the page is not built (cmake --preset web && cmake --build --preset web)")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
