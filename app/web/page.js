// The page's window: each press of Button1 runs one pass in WebAssembly and puts the
// raster canvas's pixels on the canvas; Ctrl+C, Ctrl+S and the drawing area's menu copy
// and save the picture as PNG with its recipe.
"use strict";

(async function () {
    const core = await CarpetModule();
    const canvas = document.getElementById("PaintBox1");
    const button = document.getElementById("Button1");
    const menu = document.getElementById("PictureMenu");
    const copyItem = document.getElementById("CopyItem");
    const saveItem = document.getElementById("SaveItem");
    const context = canvas.getContext("2d");
    const width = core._carpet_width();
    const height = core._carpet_height();

    // The button face behind the carpet, as in the window programs.
    core._carpet_set_background(240, 240, 240);
    context.fillStyle = "rgb(240, 240, 240)";
    context.fillRect(0, 0, width, height);

    function pattern() {
        return core.UTF8ToString(core._carpet_pattern());
    }

    function press() {
        // A 32-bit millisecond count since the page started.
        core._carpet_press(Math.floor(performance.now()) >>> 0);
        const start = core._carpet_pixels();
        const pixels = new Uint8ClampedArray(core.HEAPU8.subarray(start, start + width * height * 4));
        context.putImageData(new ImageData(pixels, width, height), 0, 0);
        document.body.dataset.pattern = pattern();
        copyItem.disabled = false;
        saveItem.disabled = false;
    }

    // The browser's PNG of the canvas, with the recipe's text chunks added by the core.
    async function pictureAsPng() {
        const encoded = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
        const bytes = new Uint8Array(await encoded.arrayBuffer());
        const at = core._malloc(bytes.length);
        core.HEAPU8.set(bytes, at);
        core._carpet_add_recipe(at, bytes.length);
        core._free(at);
        const data = core._carpet_png_data();
        return new Blob([core.HEAPU8.slice(data, data + core._carpet_png_size())], { type: "image/png" });
    }

    async function copyPicture() {
        if (!core._carpet_has_picture()) {
            return;
        }
        try {
            await navigator.clipboard.write([new ClipboardItem({ "image/png": pictureAsPng() })]);
            document.body.dataset.copied = pattern();
        } catch (error) {
            document.body.dataset.copyError = String(error);
        }
    }

    async function savePicture() {
        if (!core._carpet_has_picture()) {
            return;
        }
        const link = document.createElement("a");
        link.href = URL.createObjectURL(await pictureAsPng());
        link.download = "carpet-" + pattern() + ".png";
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    function closeMenu() {
        if (!menu.hidden) {
            menu.hidden = true;
            button.focus();  // Space and Enter still press the button
        }
    }

    function openMenu(x, y) {
        menu.style.left = x + "px";
        menu.style.top = y + "px";
        menu.hidden = false;
        (copyItem.disabled ? menu : copyItem).focus();
    }

    // From the keyboard the menu opens at the drawing area's corner.
    function openMenuAtCanvas() {
        const bounds = canvas.getBoundingClientRect();
        openMenu(bounds.left + window.scrollX, bounds.top + window.scrollY);
    }

    button.addEventListener("click", press);
    copyItem.addEventListener("click", () => { closeMenu(); copyPicture(); });
    saveItem.addEventListener("click", () => { closeMenu(); savePicture(); });

    document.addEventListener("contextmenu", (event) => {
        if (event.target === canvas) {
            event.preventDefault();
            openMenu(event.pageX, event.pageY);
        } else if (event.target === button) {
            // From the keyboard: the menu key or Shift+F10 on the focused button.
            event.preventDefault();
            openMenuAtCanvas();
        }
    });
    document.addEventListener("mousedown", (event) => {
        if (!menu.contains(event.target)) {
            closeMenu();
        }
    });
    document.addEventListener("keydown", (event) => {
        if (event.key === "Escape") {
            closeMenu();
            return;
        }
        // The menu key and Shift+F10, wherever the browser would not make them a
        // context-menu event itself.
        if (event.key === "ContextMenu" || (event.shiftKey && event.key === "F10")) {
            event.preventDefault();
            openMenuAtCanvas();
            return;
        }
        if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey) {
            const key = event.key.toLowerCase();
            if (key === "c") {
                event.preventDefault();
                copyPicture();
            } else if (key === "s") {
                event.preventDefault();  // not the browser's own "save page"
                savePicture();
            }
        }
    });

    document.body.dataset.ready = "1";
})();
