// The page's window: each press of Button1 runs one pass in WebAssembly and puts the
// raster canvas's pixels on the canvas. The core keeps the history of carpets shown;
// the address names the carpet on screen, and each change of it is a browser history
// entry, so the browser's Back and Forward walk the carpets too.
"use strict";

(function () {
    const form = document.getElementById("Form1");

    // The window's area scaled as one to fit the viewport, centred. Where it fits at 1x the
    // scale is the largest whole number of device pixels a pixel, so the carpet stays
    // crisp; where it does not (a phone) the area shrinks as a whole, as large as fits.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const viewWidth = document.documentElement.clientWidth;
        const viewHeight = document.documentElement.clientHeight;
        const fitting = Math.min(viewWidth / form.offsetWidth, viewHeight / form.offsetHeight);
        const devicePixels = fitting >= 1 ? Math.max(1, Math.floor(fitting * ratio)) : fitting * ratio;
        const scale = devicePixels / ratio;
        const left = Math.max(0, Math.round((viewWidth * ratio - form.offsetWidth * devicePixels) / 2)) / ratio;
        const top = Math.max(0, Math.round((viewHeight * ratio - form.offsetHeight * devicePixels) / 2)) / ratio;
        form.style.transform = "translate(" + left + "px, " + top + "px) scale(" + scale + ")";
        form.style.setProperty("--scale", String(scale));  // for the button's touch target
        document.body.dataset.scale = String(scale);
    }
    // Again whenever the viewport or its density changes (a window moved to another
    // screen, a zoom), which is not always a resize.
    function fitFromNowOn() {
        fit();
        matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)")
            .addEventListener("change", fitFromNowOn, { once: true });
    }
    fitFromNowOn();
    window.addEventListener("resize", fit);

    const worker = document.documentElement.dataset.serviceWorker;
    if (worker && "serviceWorker" in navigator && location.protocol.startsWith("http")) {
        navigator.serviceWorker.register(worker).catch(() => {});
    }
})();

// The page's texts in the first of the browser's languages that the core has a
// catalogue for, else English, in place of the English the page is built with; that
// language's code.
function useLanguage(core) {
    const wanted = new TextEncoder().encode((navigator.languages || [navigator.language]).join("\n"));
    const at = core._malloc(Math.max(1, wanted.length));
    core.HEAPU8.set(wanted, at);
    const language = core.UTF8ToString(core._carpet_use_language(at, wanted.length));
    core._free(at);
    const texts = JSON.parse(document.getElementById("Texts").textContent)[language];
    if (!texts) {
        return language;
    }
    document.documentElement.lang = texts.lang;
    for (const element of document.querySelectorAll("[data-text]")) {
        element.textContent = texts.text[element.dataset.text];
    }
    for (const element of document.querySelectorAll("[data-text-attributes]")) {
        for (const pair of element.dataset.textAttributes.split(" ")) {
            const [attribute, id] = pair.split("=");
            element.setAttribute(attribute, texts.text[id]);
        }
    }
    for (const element of document.querySelectorAll("[data-caption]")) {
        const [html, key, shortcut] = texts.caption[element.dataset.caption];
        (element.querySelector("span") || element).innerHTML = html;
        // A label's letter is its field's access key and a submit button's or the export
        // dialog's buttons' their own (Alt and the letter); a menu's or a box's button
        // takes its letter alone.
        const ownKey = element.type === "submit" || element.hasAttribute("accesskey");
        const field = element.htmlFor ? document.getElementById(element.htmlFor) : ownKey ? element : null;
        if (field) {
            field.accessKey = key;
        } else {
            element.dataset.accessKey = key;
        }
        if (shortcut !== undefined) {
            element.querySelector("kbd").textContent = shortcut;
        }
    }
    document.body.dataset.language = language;
    return language;
}

// A PNG chunk: its length, type, data and the CRC-32 of type and data. Run in the export's
// workers too, so it stands alone.
function pngChunk(type, data) {
    const table = pngChunk.table || (pngChunk.table = new Uint32Array(256).map((_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) {
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        }
        return c;
    }));
    const framed = new Uint8Array(12 + data.length);
    const view = new DataView(framed.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) {
        framed[4 + i] = type.charCodeAt(i);
    }
    framed.set(data, 8);
    let crc = 0xffffffff;
    for (let i = 4; i < 8 + data.length; ++i) {
        crc = table[(crc ^ framed[i]) & 0xff] ^ (crc >>> 8);
    }
    view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
    return framed;
}

(async function () {
    deflateLibrary();  // pako, for the pictures the page saves and copies
    const core = await CarpetModule({ deflate: (bytes, level) => pako.deflate(bytes, { level: level }) });
    const language = useLanguage(core);
    const canvas = document.getElementById("PaintBox1");
    const button = document.getElementById("Button1");
    const menu = document.getElementById("PictureMenu");
    const menuButton = document.getElementById("MenuButton");
    const items = {
        copy: document.getElementById("CopyItem"),
        save: document.getElementById("SaveItem"),
        saveSvg: document.getElementById("SaveSvgItem"),
        open: document.getElementById("OpenItem"),
        editPattern: document.getElementById("EditPatternItem"),
        previous: document.getElementById("PreviousItem"),
        next: document.getElementById("NextItem"),
        copyLink: document.getElementById("CopyLinkItem"),
        share: document.getElementById("ShareItem"),
        about: document.getElementById("AboutItem"),
        exportPicture: document.getElementById("ExportItem"),
        print: document.getElementById("PrintItem"),
        screenPicture: document.getElementById("ScreenItem"),
    };
    const exportBox = document.getElementById("ExportBox");
    const exportForm = document.getElementById("ExportForm");
    const exportSize = document.getElementById("ExportSize");
    const exportDepth = document.getElementById("ExportDepth");
    const exportType = document.getElementById("ExportType");
    // The outline's and the fill's: each button and the colour field whose chooser it opens.
    const colourFields = [
        { button: document.getElementById("ExportOutline"), input: document.getElementById("ExportOutlineColour") },
        { button: document.getElementById("ExportFill"), input: document.getElementById("ExportFillColour") },
    ];
    const colourRefusal = document.getElementById("ExportColoursRefusal");
    const progressBox = document.getElementById("ProgressBox");
    const progressText = document.getElementById("ProgressText");
    const progressBar = document.getElementById("ExportProgress");
    const printPicture = document.getElementById("PrintPicture");
    const aboutBox = document.getElementById("AboutBox");
    const messageBox = document.getElementById("MessageBox");
    const openInput = document.getElementById("OpenInput");
    const status = document.getElementById("Status");
    const name = canvas.getAttribute("aria-label");
    const messageTitle = document.getElementById("MessageTitle");
    const messageText = document.getElementById("MessageText");
    const context = canvas.getContext("2d");
    const width = core._carpet_width();
    const height = core._carpet_height();
    // Which browser history entries this page made, against those of an earlier visit.
    const run = String(performance.timeOrigin) + "/" + Math.random();

    function text(pointer) {
        return core.UTF8ToString(pointer);
    }

    // A text of the page with each {name} replaced by its value, as the windows fill theirs.
    function fill(template, values) {
        return template.replace(/\{([a-z_-]+)\}/g, (whole, key) => (Object.hasOwn(values, key) ? values[key] : whole));
    }

    // Calls a core function with bytes copied into the module's memory.
    function withBytes(bytes, call) {
        const at = core._malloc(Math.max(1, bytes.length));
        core.HEAPU8.set(bytes, at);
        try {
            return call(at, bytes.length);
        } finally {
            core._free(at);
        }
    }

    // The module's pixels wrapped where they lie: no copy before putImageData.
    function draw() {
        const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, core._carpet_pixels(), width * height * 4);
        context.putImageData(new ImageData(pixels, width, height), 0, 0);
    }

    function entryState() {
        return { run: run, serial: core._carpet_shown_serial() >>> 0 };
    }

    // The live region says each new carpet once, even one that reads as the one before
    // it: that one is emptied first and filled in a later task, so that its text is new
    // to a screen reader.
    let announcing = 0;
    function announce(description) {
        clearTimeout(announcing);
        if (status.textContent !== description) {
            status.textContent = description;
            return;
        }
        status.textContent = "";
        announcing = setTimeout(() => {
            status.textContent = description;
        }, 100);
    }

    // Everything that follows the carpet on screen; a new browser entry where asked.
    function shown(how) {
        draw();
        const hasPicture = core._carpet_has_picture() === 1;
        const description = text(core._carpet_description());
        if (hasPicture) {
            document.body.dataset.pattern = text(core._carpet_pattern());
            canvas.setAttribute("aria-label", fill(canvas.dataset.label, { name: name, description: description }));
            announce(description);
            if (how !== "none") {
                addressFollows(how === "push");
            }
        }
        items.copy.disabled = items.save.disabled = items.saveSvg.disabled = !hasPicture;
        items.copyLink.disabled = items.share.disabled = !hasPicture;
        exportItemsFollow();
        items.previous.disabled = core._carpet_can_go_back() !== 1;
        items.next.disabled = core._carpet_can_go_forward() !== 1;
    }

    // The address names the carpet on screen however fast the presses come. A browser
    // ignores history changes that come too fast (Chromium takes 200 in ten seconds), so
    // the page spends them as a bucket of 50 that refills at ten a second: never more than
    // 150 in any ten seconds. Moves that come faster are coalesced into one entry for the
    // carpet on screen when the next change is allowed, a tenth of a second at most later.
    const kAddressBurst = 50;
    const kAddressesPerSecond = 10;
    let addressTokens = kAddressBurst;
    let addressTime = Date.now();  // performance.now() is the presses' clock, not this one
    let addressTimer = 0;
    let pendingAddress = null;  // null, "push" or "replace"

    function addressFollows(push) {
        pendingAddress = push || pendingAddress === "push" ? "push" : "replace";
        changeAddress();
    }

    function changeAddress() {
        const now = Date.now();
        addressTokens = Math.min(kAddressBurst, addressTokens + ((now - addressTime) * kAddressesPerSecond) / 1000);
        addressTime = now;
        if (pendingAddress === null || addressTimer) {
            return;
        }
        if (addressTokens < 1) {
            addressTimer = setTimeout(() => {
                addressTimer = 0;
                changeAddress();
            }, Math.ceil(((1 - addressTokens) * 1000) / kAddressesPerSecond));
            return;
        }
        addressTokens -= 1;
        const address = "#" + text(core._carpet_link_fragment());
        if (pendingAddress === "push") {
            history.pushState(entryState(), "", address);
        } else {
            history.replaceState(entryState(), "", address);
        }
        pendingAddress = null;
    }

    // The browser's own move: its entry names the carpet it shows now.
    function forgetPendingAddress() {
        clearTimeout(addressTimer);
        addressTimer = 0;
        pendingAddress = null;
    }

    function press() {
        // A 32-bit millisecond count since the page started.
        core._carpet_press(Math.floor(performance.now()) >>> 0);
        shown("push");
    }

    function back() {
        if (core._carpet_back()) {
            shown("push");
        }
    }

    function forward() {
        if (core._carpet_forward()) {
            shown("push");
        }
    }

    // The carpet an address names, shown and appended to history; false for none.
    function showAddress(address) {
        return withBytes(new TextEncoder().encode(address), core._carpet_show_text) === 1;
    }

    // The browser moved to another entry: this page's own entries are moves through the
    // core's history, to the entry they name; another visit's entries, and those whose
    // carpet the core's history has let go, are carpets named by their address.
    window.addEventListener("popstate", (event) => {
        const state = event.state;
        forgetPendingAddress();
        if (state && state.run === run && core._carpet_go_to_serial(state.serial)) {
            shown("none");
        } else if (showAddress(location.hash)) {
            shown("replace");
        }
    });

    function download(bytes, type, fileName) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
        link.download = fileName;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    function picture(make) {
        make();
        const at = core._carpet_bytes_data();
        return core.HEAPU8.slice(at, at + core._carpet_bytes_size());
    }

    function savePicture(svg) {
        if (!core._carpet_has_picture()) {
            return;
        }
        if (svg) {
            download(picture(core._carpet_make_svg), "image/svg+xml", text(core._carpet_file_name(1)));
        } else {
            download(picture(core._carpet_make_png), "image/png", text(core._carpet_file_name(0)));
        }
    }

    async function copyPicture() {
        if (!core._carpet_has_picture()) {
            return;
        }
        const bits = text(core._carpet_pattern());
        const png = new Blob([picture(core._carpet_make_png)], { type: "image/png" });
        try {
            await navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
            document.body.dataset.copied = bits;
        } catch (error) {
            report("copyFailed", String(error));
        }
    }

    async function copyLink() {
        if (!core._carpet_has_picture()) {
            return;
        }
        try {
            await navigator.clipboard.writeText(location.href);
            document.body.dataset.linkCopied = location.href;
        } catch (error) {
            report("linkFailed", String(error));
        }
    }

    // The picture the page saves, with the link, to what the system offers (a message, a
    // mail, another app) where the browser can share files; elsewhere the link is copied.
    async function share() {
        if (!core._carpet_has_picture()) {
            return;
        }
        const bits = text(core._carpet_pattern());
        const file = new File([picture(core._carpet_make_png)], text(core._carpet_file_name(0)), { type: "image/png" });
        const data = { files: [file], title: document.title, text: text(core._carpet_description()), url: location.href };
        if (typeof navigator.share !== "function" || typeof navigator.canShare !== "function" ||
            !navigator.canShare({ files: data.files }) || !navigator.canShare(data)) {
            copyLink();
            return;
        }
        try {
            await navigator.share(data);
            document.body.dataset.shared = bits;
        } catch (error) {
            if (error.name !== "AbortError") {  // the user's own cancel says nothing
                report("shareFailed", String(error));
            }
        }
    }

    // Edit pattern: the core's editor in a box. The cells are toggle buttons with one tab
    // stop among them (a roving tabindex) that the arrows move as the core says; Space
    // toggles, Enter is OK, Escape Cancel. The nine neighbours are buttons, each a small
    // carpet, with one tab stop too; the one chosen is edited from then on. Both are
    // toolbars, so that a screen reader's browse mode hands the arrows to them.
    const editBox = document.getElementById("EditBox");
    const editCells = document.getElementById("EditCells");
    const editNeighbours = document.getElementById("EditNeighbours");
    const editPreview = document.getElementById("EditPreview");
    const editCellsLabel = document.getElementById("EditCellsLabel");
    const editNeighboursLabel = document.getElementById("EditNeighboursLabel");
    const kEditorSide = 3;
    const kNeighbourSize = 54;
    // The core's moves, in its order, by the keys that make them.
    const editorMoves = new Map([["ArrowUp", 0], ["ArrowDown", 1], ["ArrowLeft", 2], ["ArrowRight", 3],
                                 ["Home", 4], ["End", 5]]);
    const cellButtons = [];
    const neighbourButtons = [];
    let neighbourFocus = 0;

    function drawEditorPicture(target, index) {
        const size = target.width;
        const at = core._carpet_editor_preview(index, size);
        const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, at, size * size * 4);
        target.getContext("2d").putImageData(new ImageData(pixels, size, size), 0, 0);
    }

    function previewLabel() {
        return fill(editPreview.dataset.label, { name: editPreview.dataset.name,
                                                 description: text(core._carpet_editor_description()) });
    }

    // The box shows the core's editor: each cell's state and name, the focus, the
    // neighbours and the preview.
    function editorFollows() {
        const bits = text(core._carpet_editor_pattern());
        const focus = core._carpet_editor_focus();
        cellButtons.forEach((cell, index) => {
            const row = Math.floor(index / kEditorSide) + 1;
            const column = (index % kEditorSide) + 1;
            cell.setAttribute("aria-pressed", String(bits[index] === "1"));
            cell.setAttribute("aria-label", text(core._carpet_editor_cell_name(row, column)));
            cell.tabIndex = index === focus ? 0 : -1;
        });
        neighbourButtons.forEach((neighbour, index) => {
            neighbour.setAttribute("aria-label", text(core._carpet_editor_neighbour_name(index)));
            neighbour.tabIndex = index === neighbourFocus ? 0 : -1;
            drawEditorPicture(neighbour.firstChild, index);
        });
        drawEditorPicture(editPreview, -1);
        editPreview.setAttribute("aria-label", previewLabel());
        document.body.dataset.editing = bits;
    }

    for (let index = 0; index < kEditorSide * kEditorSide; ++index) {
        const row = Math.floor(index / kEditorSide) + 1;
        const column = (index % kEditorSide) + 1;
        const cell = document.createElement("button");
        cell.type = "button";
        // A click, a tap or Space: the cell takes the focus and switches.
        cell.addEventListener("click", () => {
            core._carpet_editor_set_focus(row, column);
            core._carpet_editor_toggle(row, column);
            editorFollows();
        });
        cellButtons.push(cell);
        const neighbour = document.createElement("button");
        neighbour.type = "button";
        const picture = document.createElement("canvas");
        picture.width = picture.height = kNeighbourSize;
        picture.setAttribute("aria-hidden", "true");
        neighbour.append(picture);
        neighbour.addEventListener("click", () => {
            neighbourFocus = index;
            core._carpet_editor_choose_neighbour(index);
            editorFollows();
            announce(previewLabel());
        });
        neighbourButtons.push(neighbour);
    }
    editCells.append(...cellButtons);
    editNeighbours.append(...neighbourButtons);

    editCells.addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
            event.preventDefault();  // OK, as the default button of a system's dialog
            editorOk();
        } else if (editorMoves.has(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey) {
            event.preventDefault();
            core._carpet_editor_move(editorMoves.get(event.key));
            editorFollows();
            cellButtons[core._carpet_editor_focus()].focus();
        }
    });
    // The neighbours' focus moves as the cells' does, stopping at the edges.
    editNeighbours.addEventListener("keydown", (event) => {
        if (!editorMoves.has(event.key) || event.ctrlKey || event.altKey || event.metaKey) {
            return;
        }
        event.preventDefault();
        const row = Math.floor(neighbourFocus / kEditorSide);
        const column = neighbourFocus % kEditorSide;
        const moved = {
            ArrowUp: [Math.max(0, row - 1), column],
            ArrowDown: [Math.min(kEditorSide - 1, row + 1), column],
            ArrowLeft: [row, Math.max(0, column - 1)],
            ArrowRight: [row, Math.min(kEditorSide - 1, column + 1)],
            Home: [row, 0],
            End: [row, kEditorSide - 1],
        }[event.key];
        neighbourFocus = moved[0] * kEditorSide + moved[1];
        neighbourButtons.forEach((neighbour, index) => {
            neighbour.tabIndex = index === neighbourFocus ? 0 : -1;
        });
        neighbourButtons[neighbourFocus].focus();
    });
    // A group's underlined letter, alone or with Alt, takes the focus into it.
    editBox.addEventListener("keydown", (event) => {
        if (event.ctrlKey || event.metaKey || event.key.length !== 1) {
            return;
        }
        const key = event.key.toLowerCase();
        const groups = [[editCellsLabel, () => cellButtons[core._carpet_editor_focus()]],
                        [editNeighboursLabel, () => neighbourButtons[neighbourFocus]]];
        for (const [label, target] of groups) {
            if (label.dataset.accessKey === key) {
                event.preventDefault();
                event.stopPropagation();
                target().focus();
                return;
            }
        }
    });

    function openEditor() {
        core._carpet_editor_open();
        neighbourFocus = 0;
        editorFollows();
        openBox(editBox);
        cellButtons[core._carpet_editor_focus()].focus();
    }

    // OK: the pattern chosen as a new carpet, into history and the address as a press.
    function editorOk() {
        core._carpet_editor_ok();
        closeBox();
        shown("push");
    }
    document.getElementById("EditOk").addEventListener("click", editorOk);

    let boxOpen = null;

    // The boxes but the export's progress are modal, as the windows' dialogs are.
    function modalOpen() {
        return boxOpen !== null && boxOpen !== progressBox;
    }

    // Behind a modal box the window takes no clicks, taps or focus, as a window behind a
    // system's modal dialog does not.
    function windowFollowsBoxes() {
        document.getElementById("Form1").inert = modalOpen();
    }

    function openBox(box) {
        closeMenu();
        if (boxOpen) {
            boxOpen.hidden = true;
        }
        box.hidden = false;
        boxOpen = box;
        windowFollowsBoxes();
        (box.querySelector("input, button") || box).focus();
    }

    // The export's progress comes back when a box over it closes, so that it can
    // still be cancelled.
    function closeBox() {
        if (boxOpen) {
            boxOpen.hidden = true;
            boxOpen = null;
            windowFollowsBoxes();
            if (exporting && exporting.progress) {
                openBox(progressBox);
            } else {
                button.focus();
            }
        }
    }

    // A message on the page, as the windows' message boxes say what failed and why.
    function report(kind, reason) {
        messageTitle.textContent = messageTitle.dataset[kind];
        messageText.textContent = reason;
        openBox(messageBox);
    }

    function openFailed(file, reason) {
        report("openFailed", fill(messageText.dataset.openFailed, { file: file.name, reason: reason }));
    }

    // The reader answers from a file's front (and, where it asks, its end), so no more of
    // any file is read, however large: a poster of a hundred megabytes opens at once.
    async function openFile(file) {
        let bytes;
        let tail = new Uint8Array(0);
        try {
            const front = core._carpet_read_bound();
            bytes = new Uint8Array(await file.slice(0, front).arrayBuffer());
            if (file.size > bytes.length) {
                tail = new Uint8Array(await file.slice(Math.max(0, file.size - core._carpet_tail_bound())).arrayBuffer());
            }
        } catch (error) {
            openFailed(file, String(error));
            return;
        }
        const opened = withBytes(bytes, (at, size) =>
            withBytes(tail, (tailAt, tailSize) => core._carpet_open(at, size, tailAt, tailSize, file.size)));
        if (opened) {
            closeBox();
            shown("push");
        } else {
            openFailed(file, text(core._carpet_error()));
        }
    }

    // Ctrl+V, as in the windows: the carpet of a pasted picture's recipe, else the one its
    // text names; a clipboard that holds none changes nothing.
    document.addEventListener("paste", async (event) => {
        const data = event.clipboardData;
        if (!data || modalOpen()) {
            return;
        }
        event.preventDefault();
        const pastedText = new TextEncoder().encode(data.getData("text/plain"));
        const image = [...data.files].find((file) => file.type === "image/png");
        let png = new Uint8Array(0);
        if (image) {
            try {
                png = new Uint8Array(await image.slice(0, core._carpet_read_bound()).arrayBuffer());
            } catch (error) {
                // the text may still name one
            }
        }
        const pasted = withBytes(png, (pngAt, pngSize) =>
            withBytes(pastedText, (textAt, textSize) => core._carpet_paste(pngAt, pngSize, textAt, textSize)));
        if (pasted) {
            closeMenu();
            shown("push");
        }
    });

    function chooseFile() {
        closeMenu();
        openInput.click();
    }

    openInput.addEventListener("change", () => {
        const file = openInput.files[0];
        openInput.value = "";  // the same file again is a change too
        if (file) {
            openFile(file);
        }
    });

    // One file dropped anywhere on the page opens it.
    document.addEventListener("dragover", (event) => {
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
    });
    document.addEventListener("drop", (event) => {
        event.preventDefault();
        const files = event.dataTransfer.files;
        if (files.length === 1) {
            openFile(files[0]);
        }
    });

    // Export: the picture at a size of its own, made by the core in workers, so that the
    // page keeps painting and answering however long it takes. Nothing is downloaded but
    // a whole file, held in parts until then; Cancel, or closing the page, ends the
    // workers and leaves nothing.
    for (let depth = 1; depth <= Number(exportDepth.dataset.max); ++depth) {
        exportDepth.append(new Option(String(depth), String(depth)));
    }
    // The module's own code, run again in each worker (its wasm is inside it), after the
    // deflate library's, which the build appends to this script as deflateLibrary.
    const workerSource = URL.createObjectURL(new Blob([
        "(" + deflateLibrary.toString() + ")();\nvar _scriptDir; var CarpetModule = " + CarpetModule.toString() +
            ";\n" + pngChunk.toString() + "\n(" + exportInWorker.toString() + ")();",
    ], { type: "text/javascript" }));
    let exporting = null;  // { workers, timer, progress } while an export runs

    // Export and Print wait for a running export to end, as in the windows.
    function exportItemsFollow() {
        items.exportPicture.disabled = items.print.disabled = items.screenPicture.disabled =
            !core._carpet_has_picture() || exporting !== null;
    }

    // A worker's part of an export, each message one job: an SVG whole, or one of the
    // chunks carpet-render cuts a PNG's image data in, deflated by pako as carpet-render
    // deflates it (its level and search) as a raw deflate stream primed with the 32 KiB
    // before it, as zlib's own parallel compressors do, and ended by a flush (the last by
    // the stream's end): the chunks joined are carpet-render's zlib stream, the same bytes
    // however many workers share them.
    function exportInWorker() {
        const kWindow = 32768;
        function adler32(adler, bytes) {
            let a = adler & 0xffff;
            let b = adler >>> 16;
            for (let at = 0; at < bytes.length;) {
                const end = Math.min(bytes.length, at + 5552);  // no overflow before the modulo
                for (; at < end; ++at) {
                    a += bytes[at];
                    b += a;
                }
                a %= 65521;
                b %= 65521;
            }
            return ((b << 16) | a) >>> 0;
        }
        let core = null;
        let job = null;
        async function start(message) {
            core = await CarpetModule({
                onExportBytes: (bytes, done, total) => {
                    self.postMessage({ bytes: bytes, done: done, total: total }, [bytes.buffer]);
                },
                onExportData: (bytes, offset) => {
                    // The bytes before the job's own are its dictionary alone.
                    const split = Math.max(0, Math.min(bytes.length, job.offset - offset));
                    if (split > 0) {
                        job.before.push(bytes.slice(0, split));
                    }
                    if (split === bytes.length) {
                        return;
                    }
                    if (!job.deflater) {
                        const before = new Uint8Array(job.before.reduce((total, part) => total + part.length, 0));
                        job.before.reduce((at, part) => (before.set(part, at), at + part.length), 0);
                        const options = { level: core._carpet_png_deflate(0), raw: true, chunkSize: 1 << 18 };
                        if (before.length) {
                            options.dictionary = before.subarray(Math.max(0, before.length - kWindow));
                        }
                        job.deflater = new pako.Deflate(options);
                        // The search every program tunes zlib's to (deflateTune), which
                        // pako, zlib's port, keeps in the same fields of its state.
                        Object.assign(job.deflater.strm.state, {
                            good_match: core._carpet_png_deflate(1),
                            max_lazy_match: core._carpet_png_deflate(2),
                            nice_match: core._carpet_png_deflate(3),
                            max_chain_length: core._carpet_png_deflate(4),
                        });
                        job.deflater.onData = (piece) => job.parts.push(piece.slice());
                    }
                    const mine = bytes.subarray(split);
                    job.deflater.push(mine, false);
                    job.adler = adler32(job.adler, mine);
                    self.postMessage({ data: mine.length });
                },
            });
            // Its reasons in the page's language.
            const language = new TextEncoder().encode(message.language);
            const languageAt = core._malloc(language.length + 1);
            core.HEAPU8.set(language, languageAt);
            core._carpet_use_language(languageAt, language.length);
            core._free(languageAt);
        }
        self.onmessage = async (event) => {
            const message = event.data;
            if (!core) {
                await start(message);
            }
            job = { parts: [], before: [], offset: message.offset, deflater: null, adler: 1 };
            const named = new TextEncoder().encode(message.text);
            const at = core._malloc(named.length + 1);
            core.HEAPU8.set(named, at);
            const from = Math.max(0, message.offset - kWindow);
            const made = message.svg
                ? core._carpet_export_svg(at, named.length)
                : message.screen
                    ? core._carpet_screen_png_data(at, named.length, message.screen.width, message.screen.height, from, message.end)
                    : core._carpet_export_png_data(at, named.length, from, message.end);
            core._free(at);
            if (!made) {
                self.postMessage({ error: core.UTF8ToString(core._carpet_error()) });
                return;
            }
            if (message.svg) {
                self.postMessage({ svgMade: true });
                return;
            }
            job.deflater.push(new Uint8Array(0), message.last ? true : 2);  // 2: zlib's Z_SYNC_FLUSH
            if (job.deflater.err) {
                self.postMessage({ error: job.deflater.msg || String(job.deflater.err) });
                return;
            }
            self.postMessage({ index: message.index, parts: job.parts, adler: job.adler,
                               length: message.end - message.offset });
        };
    }

    // The Adler-32 of two pieces joined, from each one's and the second's length, as
    // zlib's adler32_combine reckons it.
    function combineAdler32(first, second, secondLength) {
        const base = 65521;
        const rest = secondLength % base;
        let sum1 = first & 0xffff;
        let sum2 = (rest * sum1) % base;
        sum1 += (second & 0xffff) + base - 1;
        sum2 += (first >>> 16) + (second >>> 16) + base - rest;
        sum1 %= base;
        sum2 %= base;
        return ((sum2 << 16) | sum1) >>> 0;
    }

    // What the export dialog was left with by OK, kept by the browser between visits
    // (localStorage) as the windows keep theirs: one text each for the size, the depth
    // ("0" for auto) and the type. A value missing, damaged or not one the dialog offers
    // is read as the dialog's own first value, as is every one where storage is refused.
    // The colours are one text, "#rrggbb,#rrggbb", the outline's then the fill's.
    const rememberedExportNames = ["carpet.ExportSize", "carpet.ExportDepth", "carpet.ExportType",
                                   "carpet.ExportColours"];

    function rememberedExportChoice(first) {
        const offers = (list, value) => Array.from(list.options).some((option) => option.value === value);
        const valid = [
            (value) => /^[1-9][0-9]{0,9}$/.test(value) &&
                Number(value) >= Number(exportSize.min) && Number(value) <= Number(exportSize.max),
            (value) => offers(exportDepth, value),
            (value) => offers(exportType, value),
            (value) => /^#[0-9a-f]{6},#[0-9a-f]{6}$/i.test(value) &&
                value.slice(0, 7).toLowerCase() !== value.slice(8).toLowerCase(),
        ];
        return rememberedExportNames.map((name, i) => {
            let value = null;
            try {
                value = window.localStorage.getItem(name);
            } catch {
                // Storage refused (a private window's policy, a sandbox): the first value.
            }
            return typeof value === "string" && value.length <= 16 && valid[i](value) ? value.toLowerCase() : first[i];
        });
    }

    function rememberExportChoice(choice) {
        try {
            rememberedExportNames.forEach((name, i) => window.localStorage.setItem(name, choice[i]));
        } catch {
            // Full or refused: kept for this visit alone.
        }
    }

    // The colours as the dialog shows them, "#rrggbb,#rrggbb".
    function chosenColours() {
        return colourFields.map((field) => field.input.value).join(",");
    }

    // Each button shows its colour and is named with it; a refusal of the two is gone
    // once they change.
    function coloursFollow() {
        for (const field of colourFields) {
            field.button.querySelector(".swatch").style.background = field.input.value;
            field.button.setAttribute("aria-label", fill(field.button.dataset.name, { colour: field.input.value }));
        }
        colourRefusal.hidden = true;
    }

    function showColours(colours) {
        colours.split(",").forEach((colour, i) => {
            colourFields[i].input.value = colour;
        });
        coloursFollow();
    }

    // What the dialog shows when it opens: the last choice it was left with by OK.
    let lastChoice = rememberedExportChoice([exportSize.value, exportDepth.value, exportType.value, chosenColours()]);

    // The colours of what leaves the window next, "#rrggbb,#rrggbb": those the carpet on
    // screen names (a picture or link of its own colours), else the last ones chosen. The
    // export box starts from them; the print and the picture for this screen, which have
    // no box of the page's own, are in them.
    function nextColours() {
        return text(core._carpet_colours()) || lastChoice[3];
    }

    function chooseExport() {
        if (!core._carpet_has_picture() || exporting) {
            return;
        }
        [exportSize.value, exportDepth.value, exportType.value] = lastChoice;
        showColours(nextColours());
        sizeValidity();
        openBox(exportBox);
        exportSize.select();
    }

    // A colour button opens the browser's colour chooser over it; a colour picked there
    // shows at once.
    for (const field of colourFields) {
        field.button.addEventListener("click", () => {
            try {
                field.input.showPicker();
            } catch {
                field.input.click();  // a browser without showPicker
            }
        });
        field.input.addEventListener("input", coloursFollow);
        field.input.addEventListener("change", coloursFollow);
    }
    document.getElementById("ExportSwap").addEventListener("click", () => {
        showColours(chosenColours().split(",").reverse().join(","));
    });

    function stopExport() {
        if (exporting) {
            for (const worker of exporting.workers) {
                worker.terminate();
            }
            clearTimeout(exporting.timer);
            exporting.file.abandon();
            exporting = null;
            progressBox.hidden = true;
            if (boxOpen === progressBox) {
                boxOpen = null;
                button.focus();
            }
            exportItemsFollow();
        }
    }

    // Where the file goes as its parts come, in order: where the browser offers it, to
    // disk after a save dialog that proposes its name (as the windows' export asks), so
    // that the page does not hold it; else held in parts and downloaded whole. The file
    // only shows whole: a stream abandoned leaves nothing. Null when the dialog was
    // cancelled.
    async function exportFile(fileName, type) {
        if (typeof window.showSaveFilePicker !== "function") {
            const parts = [];
            return {
                write: (part) => parts.push(part),
                close: () => download(new Blob(parts, { type: type }), type, fileName),
                abandon: () => {},
            };
        }
        let stream;
        try {
            const handle = await window.showSaveFilePicker({
                suggestedName: fileName,
                types: [{ description: Array.from(exportType.options).find((option) => type.includes(option.value)).textContent,
                          accept: { [type]: [fileName.slice(fileName.lastIndexOf("."))] } }],
            });
            stream = await handle.createWritable();
        } catch (error) {
            if (error.name === "AbortError") {
                return null;
            }
            throw error;
        }
        let written = Promise.resolve();
        return {
            write: (part) => {
                written = written.then(() => stream.write(part));
            },
            close: () => written.then(() => stream.close()),
            abandon: () => {
                written = written.then(() => stream.abort(), () => stream.abort()).catch(() => {});
            },
        };
    }

    // A PNG or SVG of size; or, with screen, the PNG of that many pixels wide and high with
    // the carpet's square of size centred in it.
    // In colours, "#rrggbb,#rrggbb", or in the carpet's own where none.
    async function startExport(size, depth, svg, screen = null, colours = null) {
        const width = screen ? screen.width : size;
        const height = screen ? screen.height : size;
        const [outline, fillColour] = colours ? colours.split(",").map((colour) => parseInt(colour.slice(1), 16)) : [-1, -1];
        const named = text(core._carpet_export_text(size, depth, outline, fillColour));
        const check = screen
            ? (at, length) => core._carpet_screen_check(at, length, width, height)
            : (at, length) => core._carpet_export_check(at, length, svg ? 1 : 0);
        // Checked before the page asks where it goes, and refused under the dialog's
        // title, as the windows check and refuse it.
        if (!withBytes(new TextEncoder().encode(named), check)) {
            report("exportRefused", text(core._carpet_error()));
            return;
        }
        const fileName = text(core._carpet_export_file_name());
        const type = svg ? "image/svg+xml" : "image/png";
        let head = null;
        if (!svg) {
            const made = withBytes(new TextEncoder().encode(named), screen
                ? (at, length) => core._carpet_screen_png_head(at, length, width, height)
                : core._carpet_export_png_head);
            if (!made) {
                report("exportFailed", text(core._carpet_error()));
                return;
            }
            head = core.HEAPU8.slice(core._carpet_bytes_data(), core._carpet_bytes_data() + core._carpet_bytes_size());
        }
        let file;
        try {
            file = await exportFile(fileName, type);
        } catch (error) {
            report("exportFailed", String(error));
            return;
        }
        if (!file || exporting) {
            file?.abandon();
            return;
        }
        // The image data in carpet-render's chunks, so the stream is its bytes.
        const total = (1 + Math.ceil(width / 8)) * height;
        const chunkBytes = core._carpet_png_chunk_bytes(total);
        const jobs = [];
        if (svg) {
            jobs.push({ svg: true });
        } else {
            for (let offset = 0; offset < total; offset += chunkBytes) {
                const end = Math.min(total, offset + chunkBytes);
                jobs.push({ index: jobs.length, offset: offset, end: end, last: end === total, screen: screen });
            }
        }
        const count = Math.max(1, Math.min(jobs.length, navigator.hardwareConcurrency || 1, 16));
        const workers = [];
        for (let i = 0; i < count; ++i) {
            workers.push(new Worker(workerSource));
        }
        // A short export shows no progress at all; one over another box shows when that
        // box closes.
        const timer = setTimeout(() => {
            progressText.textContent = fill(progressText.dataset.template, { file: fileName });
            exporting.progress = true;
            if (!boxOpen) {
                openBox(progressBox);
            }
        }, 500);
        const run = { workers: workers, timer: timer, progress: false, file: file };
        exporting = run;
        exportItemsFollow();
        document.body.dataset.exporting = fileName;
        progressBar.value = 0;

        function fail(reason) {
            if (exporting === run) {
                stopExport();
                delete document.body.dataset.exporting;
                report("exportFailed", reason);
            }
        }
        async function finish() {
            for (const worker of workers) {
                worker.terminate();
            }
            try {
                await file.close();
            } catch (error) {
                fail(String(error));
                return;
            }
            if (exporting === run) {
                file.abandon = () => {};
                stopExport();
                delete document.body.dataset.exporting;
                document.body.dataset.exported = fileName;
            }
        }
        // The stream goes in IDAT chunks of carpet-render's size.
        const idatBytes = core._carpet_png_idat_bytes();
        let pending = [];
        let pendingLength = 0;
        function emitIdat() {
            const data = new Uint8Array(pendingLength);
            pending.reduce((at, piece) => (data.set(piece, at), at + piece.length), 0);
            file.write(pngChunk("IDAT", data));
            pending = [];
            pendingLength = 0;
        }
        function addImageData(bytes) {
            for (let at = 0; at < bytes.length;) {
                const piece = Math.min(bytes.length - at, idatBytes - pendingLength);
                pending.push(bytes.subarray(at, at + piece));
                pendingLength += piece;
                at += piece;
                if (pendingLength === idatBytes) {
                    emitIdat();
                }
            }
        }
        if (head) {
            file.write(head);
            // zlib's header: deflate, a 32 KiB window, the default level.
            addImageData(new Uint8Array([0x78, 0x9c]));
        }
        let next = 0;
        let dataDone = 0;
        // The parts come in any order and go to the file in theirs; the check value of
        // all the rows follows the last.
        const results = [];
        let written = 0;
        let adler = 1;
        function give(worker) {
            if (next < jobs.length) {
                worker.postMessage(Object.assign({ text: named, language: language }, jobs[next++]));
            }
        }
        for (const worker of workers) {
            worker.onmessage = (event) => {
                const message = event.data;
                if (exporting !== run) {
                    return;
                }
                if (message.bytes) {
                    file.write(message.bytes);
                    progressBar.value = message.done / message.total;
                } else if (message.data) {
                    dataDone += message.data;
                    progressBar.value = dataDone / total;
                } else if (message.error !== undefined) {
                    fail(message.error);
                } else if (message.svgMade) {
                    finish();
                } else {
                    results[message.index] = message;
                    for (; written < jobs.length && results[written]; ++written) {
                        const part = results[written];
                        results[written] = true;
                        adler = written === 0 ? part.adler : combineAdler32(adler, part.adler, part.length);
                        for (const piece of part.parts) {
                            addImageData(piece);
                        }
                    }
                    if (written < jobs.length) {
                        give(worker);
                        return;
                    }
                    const check = new Uint8Array(4);
                    new DataView(check.buffer).setUint32(0, adler);
                    addImageData(check);
                    emitIdat();
                    file.write(pngChunk("IEND", new Uint8Array(0)));
                    finish();
                }
            };
            worker.onerror = (event) => fail(event.message || String(event));
            give(worker);
        }
    }

    // Download for this screen: the page cannot set the desktop background as the windows
    // do, so it offers their picture, at the screen's own pixels (its size in CSS pixels
    // times the device pixel ratio), through the export's path.
    function screenPixels() {
        const ratio = window.devicePixelRatio || 1;
        return { width: Math.round(window.screen.width * ratio), height: Math.round(window.screen.height * ratio) };
    }

    function downloadForScreen() {
        if (!core._carpet_has_picture() || exporting) {
            return;
        }
        const pixels = screenPixels();
        startExport(Math.min(pixels.width, pixels.height), 0, false, pixels, nextColours());
    }

    // Enter on any of its fields is OK, as in a system dialog, lists included.
    exportForm.addEventListener("keydown", (event) => {
        if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) {
            event.preventDefault();
            exportForm.requestSubmit();
        }
    });
    // A size out of range is refused with the windows' reason, not the browser's own
    // words: the field says it as soon as it holds one, whatever submits the form.
    function sizeValidity() {
        exportSize.setCustomValidity("");
        if (!exportSize.checkValidity()) {
            exportSize.setCustomValidity(text(core._carpet_size_refusal()));
        }
    }
    exportSize.addEventListener("input", sizeValidity);
    exportForm.addEventListener("submit", (event) => {
        event.preventDefault();
        sizeValidity();
        if (!exportSize.reportValidity()) {
            return;
        }
        // The same colour twice is refused in the dialog, with the windows' reason.
        const colours = chosenColours();
        const [outline, fillColour] = colours.split(",").map((colour) => parseInt(colour.slice(1), 16));
        const refusal = text(core._carpet_colours_refusal(outline, fillColour));
        if (refusal) {
            colourRefusal.textContent = refusal;
            colourRefusal.hidden = false;
            colourFields[1].button.focus();
            return;
        }
        lastChoice = [exportSize.value, exportDepth.value, exportType.value, colours];
        rememberExportChoice(lastChoice);
        closeBox();
        startExport(Number(exportSize.value), Number(exportDepth.value), exportType.value === "svg", null, colours);
    });
    document.getElementById("ProgressCancel").addEventListener("click", () => {
        stopExport();
        delete document.body.dataset.exporting;
    });

    // Print: the carpet alone, drawn by the core for the paper as filled areas, never the
    // canvas scaled up: 2,250 pixels across, Letter's width inside the half-inch margins at
    // 300 dots an inch (A4's is 3% less). Made before the print starts, so that it has
    // loaded by then; for the browser's own Print command, as the print begins.
    const kPrintSize = 2250;
    let printed = "";
    function preparePrint() {
        const colours = nextColours();
        const made = core._carpet_shown_serial() + " " + colours;
        if (!core._carpet_has_picture() || made === printed) {
            return;
        }
        const [outline, fillColour] = colours.split(",").map((colour) => parseInt(colour.slice(1), 16));
        const svg = picture(() => core._carpet_make_print_svg(kPrintSize, outline, fillColour));
        URL.revokeObjectURL(printPicture.src);
        printPicture.src = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
        printed = made;
        document.body.dataset.printable = "1";
    }
    window.addEventListener("beforeprint", preparePrint);

    async function printPage() {
        if (!core._carpet_has_picture() || exporting) {
            return;
        }
        preparePrint();
        try {
            await printPicture.decode();
        } catch (error) {
            // printed as far as it has loaded
        }
        window.print();
    }

    // The button the focus goes back to when the menu closes: the menu's own where it opened
    // the menu, else Button1, so that Space and Enter still press it.
    let menuOpener = button;

    function closeMenu() {
        if (!menu.hidden) {
            menu.hidden = true;
            menuButton.setAttribute("aria-expanded", "false");
            menuOpener.focus();
        }
    }

    function openMenu(x, y, opener = button) {
        menuOpener = opener;
        menu.hidden = false;
        menuButton.setAttribute("aria-expanded", String(opener === menuButton));
        // Wholly inside the viewport, as a system menu opens.
        const left = Math.max(0, Math.min(x, window.scrollX + document.documentElement.clientWidth - menu.offsetWidth));
        const top = Math.max(0, Math.min(y, window.scrollY + document.documentElement.clientHeight - menu.offsetHeight));
        menu.style.left = left + "px";
        menu.style.top = top + "px";
        (menu.querySelector("button:enabled") || menu).focus();
    }

    // From the keyboard the menu opens at the drawing area's corner.
    function openMenuAtCanvas() {
        const bounds = canvas.getBoundingClientRect();
        openMenu(bounds.left + window.scrollX, bounds.top + window.scrollY);
    }

    // From its own button, the menu opens beside it, above it where there is no room below.
    function openMenuAtMenuButton() {
        const bounds = menuButton.getBoundingClientRect();
        menu.hidden = false;
        const room = document.documentElement.clientHeight - bounds.bottom;
        const top = room >= menu.offsetHeight ? bounds.bottom : bounds.top - menu.offsetHeight;
        openMenu(bounds.right - menu.offsetWidth + window.scrollX, top + window.scrollY, menuButton);
    }

    function fromMenu(action) {
        return () => {
            closeMenu();
            action();
        };
    }

    // What each item does, from the menu or by its shortcut.
    const actions = new Map([
        [items.copy, copyPicture],
        [items.save, () => savePicture(false)],
        [items.saveSvg, () => savePicture(true)],
        [items.open, chooseFile],
        [items.editPattern, openEditor],
        [items.previous, back],
        [items.next, forward],
        [items.copyLink, copyLink],
        [items.share, share],
        [items.about, () => openBox(aboutBox)],
        [items.exportPicture, chooseExport],
        [items.print, printPage],
        [items.screenPicture, downloadForScreen],
    ]);
    // The shortcuts the page was built with, "Ctrl+Shift+Z" and the like, each to its item.
    const shortcuts = new Map();
    for (const item of actions.keys()) {
        for (const keys of (item.dataset.shortcuts || "").split(" ").filter(Boolean)) {
            shortcuts.set(keys, item);
        }
    }

    button.addEventListener("click", press);
    // A tap, a click, Enter or Space: the menu opens, or closes where it is open.
    menuButton.addEventListener("click", () => {
        if (menu.hidden) {
            openMenuAtMenuButton();
        } else {
            closeMenu();
        }
    });
    // The file chooser and the boxes close the menu themselves.
    const closingTheMenu = [items.open, items.about, items.exportPicture, items.editPattern];
    for (const [item, action] of actions) {
        const chosen = closingTheMenu.includes(item) ? action : fromMenu(action);
        item.addEventListener("click", chosen);
    }
    for (const close of document.querySelectorAll(".box button.close")) {
        close.addEventListener("click", closeBox);
    }

    document.addEventListener("contextmenu", (event) => {
        if (event.target === canvas) {
            event.preventDefault();
            openMenu(event.pageX, event.pageY);
        } else if (event.target === button) {
            // From the keyboard: the menu key or Shift+F10 on the focused button.
            event.preventDefault();
            openMenuAtCanvas();
        } else if (event.target === menuButton) {
            event.preventDefault();  // a long press on a touch screen
            openMenuAtMenuButton();
        }
    });
    document.addEventListener("mousedown", (event) => {
        if (!menu.contains(event.target) && event.target !== menuButton) {
            closeMenu();
        }
        // A click beside a modal box leaves the focus in it.
        if (modalOpen() && !boxOpen.contains(event.target)) {
            event.preventDefault();
        }
    });

    // The keys of an event as the shortcuts name them; Command on a Mac for Ctrl.
    function chord(event) {
        const key = event.key.length === 1 ? event.key.toUpperCase() : event.key;
        return (event.ctrlKey || event.metaKey ? "Ctrl+" : "") + (event.shiftKey ? "Shift+" : "") +
            (event.altKey ? "Alt+" : "") + key;
    }
    // Those a box's text field edits with, which stay its own: Ctrl+Z undoes the typing.
    const fieldKeys = new Set(["Ctrl+C", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z"]);

    // An open menu's or box's button whose underlined letter this key is.
    function accessKeyTarget(event) {
        const typing = event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement;
        if (typing || event.ctrlKey || event.metaKey || event.altKey || event.key.length !== 1) {
            return null;
        }
        const within = !menu.hidden ? menu : boxOpen;
        const chosen = within && within.querySelector('button[data-access-key="' + CSS.escape(event.key.toLowerCase()) + '"]');
        return chosen && !chosen.disabled ? chosen : null;
    }

    document.addEventListener("keydown", (event) => {
        if (event.key === "Escape") {
            if (!menu.hidden) {
                closeMenu();  // the menu alone, as a system's menu closes
                return;
            }
            if (boxOpen === progressBox) {
                stopExport();
                delete document.body.dataset.exporting;
            }
            closeBox();
            return;
        }
        // Tab and Shift+Tab go round an open box's controls, as in a system's dialog,
        // never to the page behind it.
        if (event.key === "Tab" && boxOpen) {
            // A group with a roving tabindex is one stop.
            const controls = [...boxOpen.querySelectorAll("input, select, button")].filter((c) => !c.disabled && c.tabIndex >= 0);
            const at = controls.indexOf(document.activeElement);
            const next = event.shiftKey ? (at <= 0 ? controls.length - 1 : at - 1) : (at + 1) % controls.length;
            event.preventDefault();
            controls[next].focus();
            return;
        }
        // The menu key and Shift+F10, wherever the browser would not make them a
        // context-menu event itself; behind a modal box, not at all.
        if ((event.key === "ContextMenu" || (event.shiftKey && event.key === "F10")) && !modalOpen()) {
            event.preventDefault();
            if (event.target === menuButton) {
                openMenuAtMenuButton();
            } else {
                openMenuAtCanvas();
            }
            return;
        }
        const target = accessKeyTarget(event);
        if (target) {
            event.preventDefault();
            target.click();
            return;
        }
        // The keys that the windows' accelerators bind, each to the same action as its
        // menu item, while it is enabled; behind a modal box, none.
        const keys = chord(event);
        const item = shortcuts.get(keys);
        if (item && !(modalOpen() && event.target instanceof HTMLInputElement && fieldKeys.has(keys))) {
            event.preventDefault();  // not the browser's own save, open or help
            if (!modalOpen() && !item.disabled) {
                actions.get(item)();
            }
        }
    });

    core._carpet_redraw();
    if (location.hash && showAddress(location.hash)) {
        shown("replace");  // a link names a carpet: shown at once, without a press
    } else {
        shown("none");
    }
    // Opened from the system's files where the page is an installed app (the manifest's
    // file handlers): the first file, as Open opens it.
    if ("launchQueue" in window) {
        window.launchQueue.setConsumer(async (launchParams) => {
            const handle = launchParams.files && launchParams.files[0];
            if (!handle) {
                return;
            }
            let file;
            try {
                file = await handle.getFile();
            } catch (error) {
                openFailed({ name: handle.name }, String(error));
                return;
            }
            openFile(file);
        });
    }
    document.body.dataset.ready = "1";
})();
