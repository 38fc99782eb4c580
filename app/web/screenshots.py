#!/usr/bin/python3
"""Screenshots of the page after one press, in headless Chromium: on a desktop and on a
phone (375 x 667 at two device pixels a pixel).

Usage: screenshots.py INDEX_HTML DESKTOP_PNG PHONE_PNG"""
import os
import shutil
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def main():
    page, desktop, phone = sys.argv[1:4]
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--force-device-scale-factor=1",
                 "--window-size=800,700", "--hide-scrollbars"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(options=options, service=Service(shutil.which("chromedriver")))
    try:
        for metrics, out in (({"width": 760, "height": 580, "deviceScaleFactor": 1, "mobile": False}, desktop),
                             ({"width": 375, "height": 667, "deviceScaleFactor": 2, "mobile": True}, phone)):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
            driver.get("about:blank")
            driver.get("file://" + os.path.abspath(page))
            for _ in range(200):
                if driver.execute_script("return document.body.dataset.ready") == "1":
                    break
                time.sleep(0.05)
            driver.find_element(By.ID, "Button1").click()
            driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            with open(out, "wb") as file:
                file.write(driver.get_screenshot_as_png())
            print("wrote " + out)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
