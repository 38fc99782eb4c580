/*
 * Holds the program's messages and finds the form of one for a language and a count. The English
 * table is indexed by Text and the catalogues built from it use the same index; static assertions
 * check the table's order and the catalogues' length. One global, current, is the catalogue in
 * use: SetLanguage changes it, and the lookups that take no language read it. At start, the result
 * of EnvironmentPreferences can go to ChooseLanguage, and its answer to SetLanguage. Fill then
 * puts values into a text's placeholders, and further helpers group digits and read the access
 * keys of captions.
 */
#include "carpet/texts.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#ifndef CARPET_COPYRIGHT
#error "CARPET_COPYRIGHT is the copyright line (cmake/variables.cmake)"
#endif

namespace carpet::texts {

namespace {

using enum Text;

// The English, which po/po_table.py reads to make the translations' template: each
// entry is its Text, its id and its English (and plural) as string literals.
constexpr Entry kTable[] = {
    {kCopyPictureItem, "menu.copy-picture", "&Copy picture"},
    {kSavePictureItem, "menu.save-picture", "&Save picture as\u2026"},
    {kSaveSvgItem, "menu.save-svg", "Save as S&VG"},
    {kOpenPictureItem, "menu.open-picture", "&Open picture\u2026"},
    {kPasteCarpetItem, "menu.paste-carpet", "&Paste carpet"},
    {kEditPatternItem, "menu.edit-pattern", "E&dit pattern\u2026"},
    {kPreviousCarpetItem, "menu.previous-carpet", "P&revious carpet"},
    {kNextCarpetItem, "menu.next-carpet", "&Next carpet"},
    {kCopyLinkItem, "menu.copy-link", "Copy &link"},
    {kShareItem, "menu.share", "S&hare\u2026"},
    {kAboutItem, "menu.about", "&About Carpet"},
    {kMenuButton, "page.menu-button", "Menu"},
    {kOkButton, "button.ok", "&OK"},
    {kAreaName, "area.name", "Carpet"},
    {kEmptyAreaDescription, "area.empty", "No carpet yet: press Button1 to draw one"},
    {kAreaLabel, "area.label", "{name}: {description}"},
    {kCarpetDescription, "carpet.description",
     "A self-similar carpet of a 3 x 3 pattern: {pattern} ({squares})"},
    {kPatternRows, "carpet.pattern-rows",
     "top row {top}; middle row {middle}; bottom row {bottom}"},
    {kPatternRow, "carpet.pattern-row", "{left}, {centre}, {right}"},
    {kCellOn, "carpet.cell-on", "on"},
    {kCellOff, "carpet.cell-off", "off"},
    {kEditorTitle, "editor.title", "Edit pattern"},
    {kEditorCellsLabel, "editor.cells", "&Pattern:"},
    {kEditorPreviewLabel, "editor.preview", "Preview"},
    {kEditorNeighboursLabel, "editor.neighbours", "&Neighbours, one cell away:"},
    // "row 2, column 3, on": a toggle of the grid; {state} is carpet.cell-on or -off.
    {kEditorCellName, "editor.cell", "row {row}, column {column}, {state}"},
    {kEditorSwitchedOn, "editor.switched-on", "row {row}, column {column} switched on"},
    {kEditorSwitchedOff, "editor.switched-off", "row {row}, column {column} switched off"},
    {kEditorNeighbourName, "editor.neighbour", "{change}: {description}"},
    {kSquares, "carpet.squares", "{count} square", "{count} squares"},
    // "48,427,561": the language's mark between groups of three digits of a count.
    {kDigitGroupSeparator, "number.group-separator", ","},
    {kMoreSquares, "carpet.more-squares", "more than {count} square", "more than {count} squares"},
    {kPosterDescription, "carpet.poster-description",
     "A self-similar carpet, {depth}, {size} x {size} pixels, of the 3 x 3 pattern {pattern} "
     "(row by row from the top; {squares})"},
    {kDeepCarpetDescription, "carpet.deep-description",
     "A self-similar carpet, {depth}, of the 3 x 3 pattern {pattern} (row by row from the top; "
     "{squares})"},
    {kLevelsDeep, "carpet.levels-deep", "{count} level deep", "{count} levels deep"},
    {kAboutTitle, "about.title", "About Carpet"},
    {kProgramTitle, "about.name", "Carpet"},
    {kVersionLine, "about.version", "Version {version}"},
    {kProgramSummary, "about.summary", "Draws a random self-similar carpet."},
    {kLicenceLine, "about.licence", "Free software under the MIT License."},
    {kPageDescription, "page.description",
     "Draws a random self-similar carpet: a 3 x 3 on/off pattern repeated within its own "
     "cells, new with each press."},
    {kPageNeedsScripts, "page.needs-scripts",
     "This page needs JavaScript: it draws its carpets with it. Turn JavaScript on and load "
     "the page again."},
    {kSaveDialogTitle, "dialog.save-title", "Save picture as"},
    {kOpenDialogTitle, "dialog.open-title", "Open picture"},
    {kPngFilter, "dialog.png-filter", "PNG picture (*.png)"},
    {kSvgFilter, "dialog.svg-filter", "SVG picture (*.svg)"},
    {kPictureFilter, "dialog.picture-filter", "PNG or SVG picture (*.png *.svg)"},
    {kReplaceQuestion, "dialog.replace", "{file} already exists.\nDo you want to replace it?"},
    {kSaveFailedTitle, "save-failed.title", "Picture not saved"},
    {kSaveFailedText, "save-failed.text", "The picture could not be saved to {file}:\n{reason}"},
    {kOpenFailedTitle, "open-failed.title", "No carpet opened"},
    {kOpenFailedText, "open-failed.text", "No carpet was opened from {file}:\n{reason}"},
    {kOpenIsFolder, "open-failed.is-folder", "it is a folder, not a picture file"},
    {kOpenIsFifo, "open-failed.is-fifo", "it is a FIFO, not a picture file"},
    {kOpenIsDevice, "open-failed.is-device", "it is a device, not a picture file"},
    {kOpenIsSocket, "open-failed.is-socket", "it is a socket, not a picture file"},
    {kOpenNotRegularFile, "open-failed.not-regular",
     "it is not a regular file, not a picture file"},
    {kOpenCancelled, "open-failed.cancelled", "reading was cancelled"},
    {kDropOnePicture, "open-failed.many", "Drop one picture at a time."},
    {kCopyFailedTitle, "copy-failed.title", "Picture not copied"},
    {kPasteFailedTitle, "paste-failed.title", "No carpet pasted"},
    {kLinkNotCopiedTitle, "copy-failed.link-title", "Link not copied"},
    {kShareFailedTitle, "share-failed.title", "Picture not shared"},
    {kClipboardBusy, "copy-failed.busy", "The clipboard is in use by another program."},
    {kClipboardRefused, "copy-failed.refused",
     "The clipboard took neither the bitmap nor the PNG."},
    {kClipboardNotEmptied, "copy-failed.not-emptied",
     "The clipboard could not be emptied: {reason}"},
    {kClipboardRefusedBoth, "copy-failed.refused-both",
     "The clipboard took neither the bitmap ({bitmap}) nor the PNG ({png})."},
    {kClipboardNoBitmap, "copy-failed.no-bitmap", "no bitmap was made"},
    {kClipboardNoPng, "copy-failed.no-png", "no PNG was made"},
    {kClipboardNoPngMemory, "copy-failed.no-png-memory", "no memory for the PNG: {reason}"},
    {kClipboardPngFormat, "copy-failed.png-format",
     "the clipboard's PNG format could not be registered: {reason}"},
    {kClipboardPictureUnread, "paste-failed.picture-unread",
     "the clipboard's picture could not be read: {reason}"},
    {kClipboardPictureTooLarge, "paste-failed.picture-too-large",
     "the clipboard's picture is far too large to be a carpet's"},
    {kClipboardTextUnread, "paste-failed.text-unread",
     "the clipboard's text could not be read: {reason}"},
    {kClipboardTextTooLong, "paste-failed.text-too-long",
     "the clipboard's text is far too long to name a carpet"},
    {kFileDialogFailed, "dialog.failed", "The file dialog could not open (error {code})."},
    {kCannotStartTitle, "start-failed.title", "Carpet cannot start"},
    {kEncoderFailed, "png.encoder-failed", "The system's PNG encoder failed ({step}): {reason}"},
    {kEncoderStepFactory, "png.step.factory", "factory"},
    {kEncoderStepEncoder, "png.step.encoder", "encoder"},
    {kEncoderStepStart, "png.step.start", "start"},
    {kEncoderStepFrame, "png.step.frame", "frame"},
    {kEncoderStepSize, "png.step.size", "size"},
    {kEncoderStepPixelFormat, "png.step.pixel-format", "pixel format"},
    {kEncoderStepPalette, "png.step.palette", "palette"},
    {kEncoderStepPixels, "png.step.pixels", "pixels"},
    {kEncoderStepEnd, "png.step.end", "end"},
    {kEncoderStepStream, "png.step.stream", "stream"},
    {kEncoderStepStreamMemory, "png.step.stream-memory", "stream memory"},
    {kEncoderStepStreamSize, "png.step.stream-size", "stream size"},
    {kEncodedNotReadBack, "png.not-read-back",
     "The encoded picture could not be read back from memory."},
    {kNoPaletteEncoder, "png.no-palette",
     "The system's PNG encoder cannot write a 2-bit palette image."},
    {kRecipeNotAdded, "png.recipe-not-added",
     "The recipe could not be added to the picture: {reason}"},
    {kPngEncoderNotStarted, "png.encoder-not-started", "the PNG encoder could not start"},
    {kPngEncodingFailed, "png.encoding-failed", "the PNG encoder failed"},
    {kDeflateNotStarted, "deflate.not-started", "the compressor could not start"},
    {kDeflateFailed, "deflate.failed", "the compression failed"},
    {kPngEncoderShortOfRows, "png.encoder-short-of-rows",
     "the PNG encoder was given {given} of {rows} rows"},
    {kNotPngFile, "png.not-png", "not a PNG file"},
    {kPngWithoutImageData, "png.no-image-data", "the PNG file has no image data"},
    {kPngChunkPastEnd, "png.chunk-past-end", "a PNG chunk runs past the end of the file"},
    {kNoBitmapMemory, "bitmap.no-memory", "No memory for the bitmap: {reason}"},
    {kBitmapNotLocked, "bitmap.not-locked", "The bitmap's memory could not be locked: {reason}"},
    {kShortWrite, "save-failed.short", "Only {written} of {size} bytes could be written."},
    {kWindowHelp, "help.window",
     "Usage: carpet [OPTION...] [FILE]\n"
     "Opens a window that draws a random self-similar carpet at each press of\n"
     "Button1.\n"
     "With FILE, a picture any Carpet program saved, it shows the picture's carpet.\n"
     "\n"
     "  -h, --help          show this help and exit\n"
     "  --help-all          show this help with the Qt toolkit's options and exit\n"
     "  -v, --version       show the version and exit\n"
     "\n"
     "The Qt toolkit's own options, such as -platform and -display, are taken as\n"
     "well; any other option is refused with exit status 1.\n"},
    {kQtOptionsHeading, "help.qt-options", "The Qt toolkit's options (one dash or two):"},
    {kQtOptionPlatform, "help.qt-platform", "the platform plugin: xcb, wayland, offscreen"},
    {kQtOptionPlatformPluginPath, "help.qt-platformpluginpath", "where the platform plugins are"},
    {kQtOptionPlatformTheme, "help.qt-platformtheme", "the platform theme"},
    {kQtOptionPlugin, "help.qt-plugin", "one more plugin to load (may be repeated)"},
    {kQtOptionDisplay, "help.qt-display", "the X display to open (xcb)"},
    {kQtOptionName, "help.qt-name", "the window's X resource name (xcb)"},
    {kQtOptionVisual, "help.qt-visual", "the X visual to use (xcb)"},
    {kQtOptionQWindowGeometry, "help.qt-qwindowgeometry",
     "the window's place and size, as 660x510+40+40"},
    {kQtOptionGeometry, "help.qt-geometry", "the same (xcb)"},
    {kQtOptionQWindowTitle, "help.qt-qwindowtitle", "the window's title"},
    {kQtOptionTitle, "help.qt-title", "the same (xcb)"},
    {kQtOptionQWindowIcon, "help.qt-qwindowicon", "the window's icon"},
    {kQtOptionIcon, "help.qt-icon", "the same (xcb)"},
    {kQtOptionStyle, "help.qt-style", "the widget style, such as Fusion"},
    {kQtOptionStyleSheet, "help.qt-stylesheet", "a style sheet for the widgets"},
    {kQtOptionSession, "help.qt-session", "the session to restore"},
    {kQtOptionReverse, "help.qt-reverse", "lay the window out right to left"},
    {kQtOptionWidgetCount, "help.qt-widgetcount", "count the widgets left at the end"},
    {kQtOptionTestability, "help.qt-testability", "load the testability plugin"},
    {kQtOptionSync, "help.qt-sync", "talk to the X server synchronously (xcb)"},
    {kQtOptionNoGrab, "help.qt-nograb", "never grab the mouse or keyboard (xcb)"},
    {kQtOptionDoGrab, "help.qt-dograb", "grab them even under a debugger (xcb)"},
    {kQtOptionQmlJsDebugger, "help.qt-qmljsdebugger", "start the QML debugger"},
    {kNoDisplay, "help.no-display",
     "no display was found: start it on a desktop, or set DISPLAY (X11) or WAYLAND_DISPLAY"},
    {kHelpLinks, "help.links", "Home page: <{home}>\nReport bugs to: <{bugs}>\n"},
    {kExportPictureItem, "menu.export-picture", "&Export picture\u2026"},
    {kPrintItem, "menu.print", "Pr&int\u2026"},
    {kSetWallpaperItem, "menu.set-wallpaper", "Set as desktop &background"},
    {kDownloadForScreenItem, "menu.download-for-screen", "Do&wnload for this screen"},
    {kExportDialogTitle, "export.title", "Export picture"},
    {kExportSizeLabel, "export.size", "&Size in pixels:"},
    {kExportDepthLabel, "export.depth", "&Depth:"},
    {kAutoDepth, "export.depth-auto", "Auto"},
    {kExportTypeLabel, "export.type", "File &type:"},
    // The export dialog's colours: a button for each, which opens the system's colour
    // chooser, and one that swaps them; a screen reader hears each with its colour.
    {kOutlineColourButton, "export.outline-colour", "O&utline colour\u2026"},
    {kFillColourButton, "export.fill-colour", "&Fill colour\u2026"},
    {kSwapColoursButton, "export.swap-colours", "S&wap colours"},
    {kOutlineColourNamed, "export.outline-colour-named", "Outline colour: {colour}"},
    {kFillColourNamed, "export.fill-colour-named", "Fill colour: {colour}"},
    {kCancelButton, "dialog.cancel", "Cancel"},
    {kExportSizeRefused, "export.size-refused",
     "The size is a whole number of pixels from {min} to {max}."},
    {kExportDepthRefused, "export.depth-refused",
     "The depth is a whole number of levels from {min} to {max}, or auto."},
    {kExportProgressTitle, "export.progress-title", "Exporting picture"},
    {kExportProgressText, "export.progress", "Writing {file}\u2026"},
    {kExportFailedTitle, "export-failed.title", "Picture not exported"},
    {kTooManySquares, "export.too-many",
     "The picture would list more than {limit} squares. Choose PNG, a smaller size or a "
     "smaller depth."},
    {kPrintFailedTitle, "print-failed.title", "Carpet not printed"},
    {kPrintFailedText, "print-failed.text", "The carpet could not be printed: {reason}"},
    {kPrintDocumentName, "print.document", "Carpet {pattern}"},
    {kPrintColoursPage, "print.colours-page", "Colours"},
    {kPdfFilter, "dialog.pdf-filter", "PDF documents, for printing (*.pdf)"},
    {kPrinterRefused, "print.refused", "the printer did not take the page"},
    {kPdfNotMade, "print.pdf-not-made", "the PDF could not be made: {reason}"},
    {kWallpaperFailedTitle, "wallpaper-failed.title", "Background not set"},
    {kWallpaperFailedText, "wallpaper-failed.text",
     "The carpet could not be set as the desktop background: {reason}"},
    {kWallpaperRefused, "wallpaper.refused", "the desktop did not take the picture"},
    {kWallpaperNoWay, "wallpaper.no-way",
     "This desktop offers no way to set a background. The picture was saved as {file}."},
    {kDesktopGenericName, "desktop.generic-name", "Carpet Drawing"},
    {kDesktopSummary, "desktop.summary",
     "Draw a random self-similar carpet at each press of a button"},
    {kDesktopKeywords, "desktop.keywords", "fractal;carpet;pattern;self-similar;"},
    {kInstallerWelcome, "installer.welcome",
     "This installs Carpet {version} for you alone, in your own Programs folder: no "
     "administrator rights are needed, and no other program has to be closed.\n\nClick Next "
     "to continue."},
    {kInstallerLicenceHeader, "installer.licence-header", "Licence"},
    {kInstallerLicenceSubtext, "installer.licence-subtext",
     "Carpet is free software under the MIT licence."},
    {kInstallerLicenceTop, "installer.licence-top",
     "The licence under which Carpet is given to you:"},
    {kInstallerLicenceBottom, "installer.licence-bottom", "Click Next to continue."},
    {kInstallerRun, "installer.run", "Run Carpet"},
    {kInstallerShowReadme, "installer.show-readme", "Show the README"},
    // At most 79 columns a line, for an 80-column terminal.
    {kRenderHelp, "render.help",
     "Usage: carpet-render [--seed T[,T...] | --pattern BITS|LINK | --from FILE]\n"
     "                     [--size S] [--depth N|auto] [--colours OUTLINE,FILL]\n"
     "                     [--dpi DPI] [-j N]\n"
     "                     [-o FILE] [--format FORMAT] [-q]\n"
     "Draws carpets without a window, as presses of the button do, and writes them.\n"
     "\n"
     "  --seed T[,T...]     tick counts (0 to 4294967295), one pass each, in order,\n"
     "                      as successive presses; without it, one pass at the\n"
     "                      current tick count; given more than once, the lists are\n"
     "                      joined\n"
     "  --pattern BITS|LINK\n"
     "                      draw this carpet instead of a random one: nine 0/1\n"
     "                      flags, row by row from the top, or a link to the web\n"
     "                      page's carpet, or its fragment (pattern=BITS&tick=N,\n"
     "                      with &size=S&depth=N for a poster)\n"
     "  --from FILE         draw the carpet that the recipe of a PNG or SVG picture\n"
     "                      names, at the size and depth it records, as\n"
     "                      carpet-render or either window wrote it; '-' is\n"
     "                      standard input\n"
     "  --size S            a picture of its own, S x S pixels (3 to 65536), the\n"
     "                      carpet's outermost square its edge; without it, the\n"
     "                      drawing area as the window shows it\n"
     "  --depth N|auto      how many levels deep (1 to 64); auto keeps the finest\n"
     "                      squares 5 pixels wide, as the window's (7 levels at\n"
     "                      4096, 8 at 16384, 9 at 65536); the default is auto\n"
     "                      with --size, else 5\n"
     "  --colours OUTLINE,FILL\n"
     "                      the squares' outline and fill colours in PNG, SVG and\n"
     "                      PDF, each #rrggbb, two different ones; the default is\n"
     "                      the recipe's or link's colours, else #000000,#ffffff\n"
     "                      (black on white, as the window shows it)\n"
     "  --dpi DPI           a PDF page's pixels an inch (1 to 100000; 300)\n"
     "  -j, --jobs N        threads that draw and compress a PNG poster (1 to 1024;\n"
     "                      the cores this process may use); the file is the same\n"
     "                      for every N\n"
     "  -o, --output FILE   where to write; '-' is standard output, the default\n"
     "  --format FORMAT     png: the picture, pixel for pixel, as the window draws\n"
     "                      svg: the same squares as an SVG picture\n"
     "                      pdf: the same squares as vector paths on one page\n"
     "                      rects: one square a line, 'X1 Y1 X2 Y2', in order\n"
     "                      pattern: each pass's nine flags as one line of 0/1\n"
     "                      (default: from the extension of FILE, .png, .svg or\n"
     "                      .pdf; else rects)\n"
     "  -q, --quiet         no progress line (shown on a terminal for a render\n"
     "                      that takes more than a second)\n"
     "  -h, --help          show this help and exit\n"
     "  --version           show the version and exit\n"
     "  --                  end of options\n"
     "\n"
     "Numbers may have leading zeros; auto and FORMAT may be in any case.\n"
     "--seed, --pattern and --from exclude one another; every option but --seed may\n"
     "be given once. --size, --depth and --colours override what a recipe or link\n"
     "records.\n"
     "Without -o, a PNG or PDF is not written to a terminal (-o - writes it).\n"
     "SVG, PDF and rects list every square: above 50 million squares (10 million\n"
     "for PDF) they are refused; PNG has no such limit.\n"
     "Bad input or a failed write: one line on standard error and exit status 2.\n"
     "\n"
     "A poster, 16384 pixels square (1.39 m at 300 dpi), 8 levels deep:\n"
     "  carpet-render --pattern 111101111 --size 16384 -o poster.png\n"
     "  carpet-render --pattern 111101111 --size 16384 -o poster.pdf\n"
     "\n"
     "Home page: <{home}>\n"
     "Report bugs to: <{bugs}>\n"},
    // A paragraph of its own, before the help's links.
    {kRenderHelpEdited, "render.help-edited",
     "A carpet edited in a window or on the page (Edit pattern\u2026) has a link that\n"
     "names its pattern and no tick count; --pattern draws it from that link.\n"},
    {kRenderBadTick, "render.bad-tick",
     "bad tick count {value}: expected a number from 0 to 4294967295"},
    {kRenderBadPattern, "render.bad-pattern", "bad pattern {value}: {reason}"},
    {kRenderBadColours, "render.bad-colours", "bad colours {value}: {reason}"},
    {kRenderBadSize, "render.bad-size",
     "bad size {value}: expected a number of pixels from 3 to 65536"},
    {kRenderBadDepth, "render.bad-depth",
     "bad depth {value}: expected a number of levels from 1 to 64, or auto"},
    {kRenderBadDpi, "render.bad-dpi",
     "bad resolution {value}: expected pixels an inch from 1 to 100000"},
    {kRenderBadJobs, "render.bad-jobs",
     "bad number of jobs {value}: expected a number of threads from 1 to 1024"},
    {kRenderValueCut, "render.value-cut", "'{start}...' (the first {shown} of {size} bytes)"},
    {kRenderEmptyFileName, "render.empty-file-name", "the file name is empty"},
    {kRenderUnknownFormat, "render.unknown-format",
     "unknown format {value}: expected png, svg, pdf, rects or pattern"},
    {kRenderNoTicks, "render.no-ticks", "option --seed: {value} is a list of no tick counts"},
    {kRenderOutputSpelling, "render.output-spelling",
     "write -o FILE or --output=FILE, not {value}"},
    {kRenderFlagValue, "render.flag-value", "option {option} takes no value"},
    {kRenderUnknownOption, "render.unknown-option", "unknown option {value}"},
    {kRenderUnexpectedArgument, "render.unexpected-argument", "unexpected argument {value}"},
    {kRenderGivenTwice, "render.given-twice", "option {option} is given more than once"},
    {kRenderExcludes, "render.excludes", "option {option} excludes {other}"},
    {kRenderNeedsValue, "render.needs-value", "option {option} needs a value"},
    {kRenderStdoutFailed, "render.stdout-failed", "cannot write to standard output: {reason}"},
    {kRenderSeeHelp, "render.see-help", "{message} (see carpet-render --help)"},
    {kRenderCannotRead, "render.cannot-read", "cannot read {file}: {reason}"},
    {kRenderStandardInput, "render.standard-input", "standard input"},
    {kRenderCannotWrite, "render.cannot-write", "cannot write {file}: {reason}"},
    {kRenderIsDirectory, "render.is-directory", "it is a directory"},
    {kRenderIsSocket, "render.is-socket", "it is a socket"},
    {kRenderIsRecipeFile, "render.is-recipe-file", "it is the file the recipe is read from"},
    {kRenderNotToTerminal, "render.not-to-terminal",
     "a {format} picture is not written to a terminal; name a file with -o (-o - writes it "
     "there all the same)"},
    {kRenderProgressRows, "render.progress-rows", "{percent}% of rows done, {count} row a second",
     "{percent}% of rows done, {count} rows a second"},
    {kRenderProgressSquares, "render.progress-squares",
     "{percent}% of squares done, {count} square a second",
     "{percent}% of squares done, {count} squares a second"},
    // --version's lines after the copyright, as GNU programs word them.
    {kRenderLicenceNotice, "render.licence-notice",
     "License MIT: <{licence}>.\nThis is free software: you are free to change and redistribute "
     "it.\nThere is NO WARRANTY, to the extent permitted by law."},
    {kKeyCtrl, "key.ctrl", "Ctrl"},
    {kKeyShift, "key.shift", "Shift"},
    {kKeyAlt, "key.alt", "Alt"},
    {kReaderNotAPicture, "reader.not-a-picture", "neither a PNG nor an SVG picture"},
    {kReaderPdf, "reader.pdf",
     "a PDF is for printing and is not drawn again; open the carpet's PNG or SVG picture "
     "instead"},
    {kReaderNoRecipe, "reader.no-recipe", "the picture holds no carpet recipe"},
    {kReaderCompressed, "reader.compressed",
     "the picture's recipe is compressed, which this program does not read"},
    {kReaderInflateNoMemory, "reader.inflate-no-memory", "out of memory"},
    {kReaderCompressedTooLong, "reader.compressed-too-long",
     "compressed text longer than a recipe holds"},
    {kReaderCompressedDamaged, "reader.compressed-damaged", "damaged compressed text"},
    {kReaderLargeWithoutRecipe, "reader.large-without-recipe",
     "the picture is larger than {size} MiB and holds no carpet recipe ahead of its image"},
    {kReaderTwoPatterns, "reader.two-patterns",
     "the picture's recipe names two different patterns"},
    {kReaderTwoTickCounts, "reader.two-tick-counts",
     "the picture's recipe names two different tick counts"},
    {kReaderTwoSizes, "reader.two-sizes", "the picture's recipe names two different sizes"},
    {kReaderTwoDepths, "reader.two-depths", "the picture's recipe names two different depths"},
    {kReaderTwoColours, "reader.two-colours",
     "the picture's recipe names two different pairs of colours"},
    {kReaderBadSize, "reader.bad-size",
     "the recipe's size is not a number of pixels from 3 to 65536"},
    {kReaderBadDepth, "reader.bad-depth",
     "the recipe's depth is not a number of levels from 1 to 64"},
    {kReaderBadColours, "reader.bad-colours",
     "the recipe's colours are not two different colours written as #rrggbb,#rrggbb"},
    {kReaderBadPattern, "reader.bad-pattern", "the recipe's pattern is not nine 0/1 flags"},
    {kReaderBadTickCount, "reader.bad-tick-count",
     "the recipe's tick count is not a number from 0 to 4294967295"},
    {kReaderTooManyEntries, "reader.too-many-entries", "the recipe has more than {count} entries"},
    {kReaderEntryTooLong, "reader.entry-too-long", "a recipe entry is longer than a recipe holds"},
    {kReaderReadFailed, "reader.read-failed", "reading failed"},
    {kReaderClipboardEmpty, "reader.clipboard-empty", "the clipboard holds no carpet"},
    {kReaderTruncatedPng, "reader.truncated-png", "the PNG picture is truncated"},
    {kReaderDamagedPng, "reader.damaged-png", "damaged PNG picture: {why}"},
    {kPngAChunk, "reader.png.a-chunk", "a {type} chunk"},
    {kPngAnChunk, "reader.png.an-chunk", "an {type} chunk"},
    {kPngUnreadableText, "reader.png.unreadable-text", "{chunk} it cannot read"},
    {kPngLongKeyword, "reader.png.long-keyword", "{chunk} with a keyword longer than 79 bytes"},
    {kPngNoKeyword, "reader.png.no-keyword", "{chunk} without a keyword"},
    {kPngBadHeader, "reader.png.bad-header", "its IHDR chunk describes no image"},
    {kPngBadChunkHead, "reader.png.bad-chunk-head", "a chunk's length or type is not PNG's"},
    {kPngHeaderNotFirst, "reader.png.header-not-first", "it does not start with IHDR"},
    {kPngSecondHeader, "reader.png.second-header", "a second IHDR chunk"},
    {kPngHeaderSize, "reader.png.header-size", "its IHDR chunk is not 13 bytes"},
    {kPngEndNotEmpty, "reader.png.end-not-empty", "its IEND chunk is not empty"},
    {kPngBadCrc, "reader.png.bad-crc", "chunk {type}'s CRC does not match its bytes"},
    {kPngNoImageChunk, "reader.png.no-image-chunk", "it has no IDAT chunk"},
    {kPngBytesAfterEnd, "reader.png.bytes-after-end", "bytes after its IEND chunk"},
    {kReaderPngTooLarge, "reader.png-too-large",
     "the PNG picture claims more than the {size} MiB a picture may take"},
    {kReaderPngTooManyChunks, "reader.png-too-many-chunks",
     "the PNG picture has more than {count} chunks"},
    {kReaderFileTooLarge, "reader.file-too-large",
     "the file is larger than the {size} MiB a picture may take"},
    {kReaderTruncatedSvg, "reader.truncated-svg", "the SVG picture is truncated"},
    {kReaderDamagedSvg, "reader.damaged-svg", "damaged SVG picture: {why}"},
    {kSvgTextAfterRoot, "reader.svg.text-after-root", "text after the svg element"},
    {kSvgMarkupNotXml, "reader.svg.markup-not-xml", "markup that is not XML"},
    {kSvgCDataOutsideRoot, "reader.svg.cdata-outside-root",
     "a CDATA section outside the svg element"},
    {kSvgDoctypeInsideRoot, "reader.svg.doctype-inside-root", "a document type inside the picture"},
    {kSvgDoctypeDeclarations, "reader.svg.doctype-declarations",
     "a document type with declarations of its own"},
    {kSvgTagWithoutName, "reader.svg.tag-without-name", "a tag without a name"},
    {kSvgSecondRoot, "reader.svg.second-root", "a second root element"},
    {kSvgUnmatchedEndTag, "reader.svg.unmatched-end-tag", "an end tag that closes no open element"},
    {kSvgTagTooLong, "reader.svg.tag-too-long", "a tag longer than {size} MiB"},
    {kSvgNestedTooDeeply, "reader.svg.nested-too-deeply", "elements nested too deeply"},
    {kSvgAttributeWithoutValue, "reader.svg.attribute-without-value",
     "an attribute without a value"},
    {kSvgAttributeWithoutQuotes, "reader.svg.attribute-without-quotes",
     "an attribute value without quotes"},
    {kSvgAttributeUnclosed, "reader.svg.attribute-unclosed",
     "an attribute value without its closing quote"},
    {kSvgAttributesWithoutSpace, "reader.svg.attributes-without-space",
     "attributes without space between them"},
    {kSvgAttributeTwice, "reader.svg.attribute-twice",
     "the attribute \"{name}\" given twice in one tag"},
    {kSvgEntryWithoutKey, "reader.svg.entry-without-key",
     "a recipe entry without its key or value"},
    {kSvgEntryEntity, "reader.svg.entry-entity",
     "a recipe entry with an entity it does not expand"},
    {kReaderSvgTooLarge, "reader.svg-too-large",
     "the SVG picture is larger than {size} MiB and its recipe does not come within the first "
     "{size} MiB"},
    {kNotCarpetText, "link.not-carpet-text",
     "the text is neither nine 0/1 flags nor a link to a carpet"},
    {kLinkNoPattern, "link.no-pattern", "the link names no pattern"},
    {kLinkPatternTwice, "link.pattern-twice", "the link names its pattern twice"},
    {kLinkBadPattern, "link.bad-pattern", "the link's pattern is not nine 0/1 flags"},
    {kLinkBadTickCount, "link.bad-tick-count",
     "the link's tick count is not one number from 0 to 4294967295"},
    {kLinkBadSize, "link.bad-size", "the link's size is not one number from 3 to 65536"},
    {kLinkBadDepth, "link.bad-depth", "the link's depth is not one number from 1 to 64"},
    {kLinkBadColours, "link.bad-colours",
     "the link's colours are not two different colours written as rrggbb,rrggbb"},
    {kColourNotHex, "colours.not-hex", "{value} is not a colour written as #rrggbb"},
    {kColoursNotTwo, "colours.not-two",
     "{value} is not two colours, the outline's and the fill's, written as #rrggbb,#rrggbb"},
    {kColoursSame, "colours.same",
     "the outline and the fill are the same colour, {value}: choose two different colours"},
    {kTryHelp, "help.try", "Try '{program} --help' for more information."},
    {kRenderTooManySquares, "render.too-many-squares",
     "the picture would list about {count} squares, more than the {limit} allowed in "
     "{format}; write a PNG, or choose a smaller --depth"},
    {kComFailed, "system.com-failed", "COM could not start: {reason}"},
    {kSystemErrorCode, "system.error-code", "system error {code}"},
    {kSystemRefused, "system.refused", "the system refused it."},
    {kShellNoSuchFolder, "system.no-such-folder", "The shell knows no such folder: {reason}"},
    {kLibraryNotLoaded, "system.library-not-loaded",
     "The system library {library} could not be loaded: {reason}"},
    {kLibraryLacks, "system.library-lacks", "The system library {library} lacks {function}."},
    {kCommonControlsFailed, "system.common-controls",
     "The system's common controls could not be set up."},
    {kIconNotLoaded, "system.icon-not-loaded", "The program's icon could not be loaded: {reason}"},
    {kNoWindowToShow, "system.no-window", "There is no window to show."},
    {kEventsUnread, "system.events-unread", "The program's events could not be read: {reason}"},
    {kWindowClassNotRegistered, "system.window-class",
     "The window class could not be registered: {reason}"},
    {kFrameNotMeasured, "system.frame-not-measured",
     "The window's frame could not be measured: {reason}"},
    {kWindowNotCreated, "system.window-not-created", "The window could not be created: {reason}"},
    {kWindowNotPainted, "system.window-not-painted", "The window could not be painted: {reason}"},
    {kControlNotCreated, "system.control-not-created", "a control could not be created: {reason}"},
    {kButtonNotDescribed, "system.button-not-described",
     "a button could not take its accessible description: {reason}"},
    {kAccessibleNotMade, "system.accessible-not-made",
     "The system's accessible object could not be made: {reason}"},
    {kAccessibleNotHandedOver, "system.accessible-not-handed-over",
     "The accessible object could not be handed over: {reason}"},
    {kMenuNotMade, "system.menu-not-made", "The menu could not be made: {reason}"},
    {kMenuItemsNotAdded, "system.menu-items-not-added",
     "The menu's items could not be added: {reason}"},
    {kMenuNotShown, "system.menu-not-shown", "The menu could not be shown: {reason}"},
    {kDropUnread, "system.drop-unread", "The dropped files could not be read: {reason}"},
    {kDropNameUnread, "system.drop-name-unread", "The name of a dropped file could not be read."},
    {kNoPrinterDeviceContext, "print.no-device-context", "the printer gave no device context"},
};

// Get indexes the table by Text: it must hold every one, in order, up to the last.
constexpr Text kLastText = kNoPrinterDeviceContext;

// Runs while compiling. Entry i must carry the Text whose value is i, so an entry that is swapped,
// doubled or left out in the middle is found at the first index where the two differ.
constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        if (static_cast<std::size_t>(kTable[i].text) != i) {
            return false;
        }
    }
    // Values count from 0, so a table that ends with kLastText has one entry more than its value.
    // A text added at the end therefore needs kLastText moved on to it, or the build stops here.
    return static_cast<std::size_t>(kLastText) + 1 == std::size(kTable);
}
// The lookups index the table without comparing the entry's text field. Without this check, an
// entry out of place would show another message's words and raise no error.
static_assert(InOrder());

// A catalogue's texts, in the table's order: the one form, or the singular and the plural.
struct Translation {
    // Serves a count that takes the singular, and also a text that has a single form for all
    // counts.
    std::string_view one;
    // Empty where the translation has no plural; FormFor then returns the first form instead.
    std::string_view other = {};
};

// The rules of the catalogues' Plural-Forms: which form a count takes.
enum class PluralRule {
    // Zero takes the plural under this rule and the singular under the next one. From 1 up the two
    // rules agree: 1 is singular and 2 or more is plural.
    kOneOther,      // n != 1
    kZeroOneOther,  // n > 1
    kNone,          // 0
};

// One language's translations with the rule that picks between their two forms. It owns no text:
// the language and the texts are views of data kept elsewhere, which has to last as long as the
// catalogue is used.
struct Catalogue {
    // The code by which SetLanguage finds the catalogue, compared letter for letter. ParseLocale
    // splits it when a user's locale is matched, so it may hold a region, as pt_BR does.
    std::string_view language;
    PluralRule plural;
    // Indexed by the value of a Text, like kTable, with no bounds check in FormFor. It therefore
    // has to be as long as the table and in the same order.
    std::span<const Translation> texts;
};

// kCatalogues, made from po/*.po at build time.
#include "catalogues.inc"

// Stops the build when the table has gained or lost an entry and the catalogues have not been made
// again. FormFor would otherwise read past a catalogue's end or, after an entry taken out, return
// the words of a neighbouring text.
static_assert(kCatalogueTexts == std::size(kTable), "the catalogues are made from this table");

// The codes that Languages hands out, put together while compiling by a lambda that is called on
// the spot. The array has one place more than there are catalogues, because English lives in
// kTable and not in a catalogue.
constexpr auto kLanguages = [] {
    // The braces set the first element; the others start as empty views and are filled by the
    // loop.
    std::array<std::string_view, std::size(kCatalogues) + 1> codes{"en"};
    for (std::size_t i = 0; i < std::size(kCatalogues); ++i) {
        // Moved on by one, as place 0 is taken by "en".
        codes[i + 1] = kCatalogues[i].language;
    }
    return codes;
}();

// The catalogue in use, where null stands for English and sends FormFor to kTable. It points to an
// element of kCatalogues and owns nothing. It is read and written without a lock, so a change of
// language must not run beside a lookup in another thread.
const Catalogue* current = nullptr;  // English

// Matches the whole code exactly, with no step from "de_AT" to "de"; that kind of choice is
// ChooseLanguage's work. The null for an unknown code means English to FormFor, so a caller that
// must tell the two apart has to test for null itself, as SetLanguage does.
const Catalogue* CatalogueOf(std::string_view language) {
    for (const Catalogue& catalogue : kCatalogues) {
        if (catalogue.language == language) {
            return &catalogue;
        }
    }
    return nullptr;
}

// The lookup behind the Get functions. It takes the catalogue as an argument instead of reading
// current, so that one text can be asked for in another language without changing the program's.
// The text comes back with its placeholders still in it, also the one for the count.
std::string_view FormFor(const Catalogue* catalogue, Text text, long count) {
    // The value of the Text is the index; InOrder has proved that the two match. The English entry
    // is fetched first but used just when there is no catalogue.
    const Entry& entry = kTable[static_cast<std::size_t>(text)];
    if (catalogue == nullptr) {
        // English takes the plural for a count other than 1, if there is one. kSquares gives
        // "{count} square" for 1 and "{count} squares" for 0 or 8, while kOkButton has no plural
        // and gives "&OK" for any count.
        return count == 1 || entry.english_plural.empty() ? entry.english : entry.english_plural;
    }
    // From here on there is no way back to English: whatever the catalogue holds is returned, even
    // an empty text. A catalogue therefore has to be complete before it gets here.
    const Translation& translation = catalogue->texts[static_cast<std::size_t>(text)];
    // kNone fits neither half, so a language with that rule keeps its one form for any count. For
    // a count of 0, kOneOther gives true and kZeroOneOther gives false.
    const bool other = (catalogue->plural == PluralRule::kOneOther && count != 1) ||
                       (catalogue->plural == PluralRule::kZeroOneOther && count > 1);
    // The test for an empty plural matters for texts such as titles, which have one form: asked
    // for with a count of 5, they still return their words and not an empty string.
    return other && !translation.other.empty() ? translation.other : translation.one;
}

// A language as its parts: "zh-Hans-CN" is zh, Hans, CN; "de_DE.UTF-8@euro" is de, DE.
struct Locale {
    // In lower case. The locales "C" and "POSIX" end up here as "c" and "posix", which
    // ChooseLanguage takes for English.
    std::string language;
    // Four characters, the first in upper case, as in "Hant"; empty when the name gives no script.
    std::string script;
    // Two or three characters in upper case; empty when the name gives no region. Three digits
    // count too, so "es-419" has the region "419".
    std::string region;
};

// Splits a locale name at its hyphens and underscores and brings the parts to one case, so that
// callers can compare them with a plain ==. "ZH-hant_tw" becomes zh, Hant and TW. It does not
// fail: a part that fits no field is left out, as "valencia" is in "ca-valencia", and an empty
// name gives three empty fields.
Locale ParseLocale(std::string_view name) {
    // Drops the encoding and the modifier, so "de_DE.UTF-8@euro" goes on as "de_DE". With neither
    // character in the name, find_first_of returns npos and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    Locale locale;
    std::size_t at = 0;
    // The bound is <= because the last piece ends at name.size() and sets at to one past it, which
    // ends the loop. A name that ends in a separator, such as "de_", gives one more, empty piece,
    // which no branch takes.
    for (int part = 0; at <= name.size(); ++part) {
        // After the last separator the search returns npos; std::min turns that into the end of
        // the name, so that end - at is the length of the last piece.
        const std::size_t end = std::min(name.find_first_of("-_", at), name.size());
        std::string piece(name.substr(at, end - at));
        // Steps over the separator. This comes before the branches, so a piece that none of them
        // takes cannot hold up the loop.
        at = end + 1;
        if (part == 0) {
            // The first piece is the language whatever its length. The cast to unsigned char is
            // needed because std::tolower is undefined for negative values, which a plain char may
            // have for bytes from 0x80 up.
            for (char& c : piece) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            locale.language = piece;
        } else if (piece.size() == 4 && locale.script.empty() && locale.region.empty()) {
            // A script counts when it comes before a region and no script came earlier, so the
            // last part of "de-DE-1996" is not taken for one. "HANS" and "hans" both become
            // "Hans", the spelling that CatalogueServes compares with.
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(piece[i]);
                piece[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
            }
            locale.script = piece;
        } else if ((piece.size() == 2 || piece.size() == 3) && locale.region.empty()) {
            // The first piece of two or three characters is the region, and later ones are left
            // out. Digits pass through std::toupper unchanged.
            for (char& c : piece) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            locale.region = piece;
        }
    }
    return locale;
}

// Where a language is written otherwise in another region or script, the catalogue
// stands for those that write it so: Simplified Chinese is China's and Singapore's,
// Traditional Chinese (Hant; Taiwan, Hong Kong, Macao) is not it.
bool CatalogueServes(const Catalogue& catalogue, const Locale& wanted) {
    // The catalogue's code goes through the same parser as the user's, so both sides have the same
    // case and it does not matter whether a hyphen or an underscore joins the parts.
    const Locale own = ParseLocale(catalogue.language);
    if (own.language != wanted.language) {
        return false;
    }
    // A catalogue without a region serves its language everywhere: "de" serves de_AT and de_CH.
    // One with a region serves that region here, and others just by the rules below: pt_BR does
    // not serve pt_PT, for which ChooseLanguage goes on to the user's next preference.
    if (own.region.empty() || own.region == wanted.region) {
        return true;
    }
    // For a catalogue zh_CN this takes zh-Hans-HK by its script, zh_SG by its region and a bare
    // "zh". It turns away zh_TW, zh_HK and zh-Hant, whose readers get their next preference or
    // English.
    if (own.language == "zh") {
        return wanted.script == "Hans" || wanted.region == "SG" ||
               (wanted.script.empty() && wanted.region.empty());
    }
    // A language named without a region takes its one catalogue: "pt" is pt_BR.
    return wanted.script.empty() && wanted.region.empty();
}

// Upper-case letters and digits are not part of a name, so Placeholders passes over braces that
// hold them. A new placeholder has to keep to these characters to be listed.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || c == '-' || c == '_';
}

}  // namespace

// A view of the constant table itself, valid as long as the program runs. An entry's place in it
// is the value of its Text.
std::span<const Entry> Table() {
    return kTable;
}

// A count of 1 picks the first form under each of the plural rules and in English, so this is the
// call for texts without a count. For a text that has a plural it returns the singular.
std::string_view Get(Text text) {
    return FormFor(current, text, 1);
}

// The count just picks the form; it is not written into the text. The caller still has to fill the
// count's placeholder, usually with the result of FormatCount.
std::string_view Get(Text text, long count) {
    return FormFor(current, text, count);
}

// Replaces each {name} that has a value, in one pass from left to right. Values are not searched
// for placeholders: with the file "{reason}.png" and the reason "denied", "cannot read {file}:
// {reason}" becomes "cannot read {reason}.png: denied". A file name with braces thus cannot pull
// in another value.
std::string Fill(std::string_view text, Values values) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        // Without an opening brace the search for the closing one is left out: npos + 1 would wrap
        // round to 0 and find a brace that belongs to text already copied.
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open + 1);
        // One test covers both cases, no opening brace and one that is not closed. Either way the
        // rest of the text, with the lone brace, is copied as it is after the loop.
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        // The words between the last placeholder and this one; nothing when two placeholders
        // touch.
        out.append(text.substr(at, open - at));
        bool filled = false;
        // The first value with the name is used; a second one of the same name has no effect. A
        // name may stand in the text more than once, as {size} does in kReaderSvgTooLarge, and is
        // filled each time.
        for (const auto& [key, value] : values) {
            if (key == name) {
                out.append(value);
                filled = true;
                break;
            }
        }
        // A name without a value stays in the output with its braces, so that a forgotten value or
        // a misspelt name can be seen in the message instead of leaving a gap.
        if (!filled) {
            out.append(text.substr(open, close - open + 1));
        }
        // Goes on after the closing brace of the original text, not inside the value that was put
        // in.
        at = close + 1;
    }
    // What follows the last placeholder, or the whole text when it has none.
    if (at < text.size()) {
        out.append(text.substr(at));
    }
    return out;
}

// Uses the text's singular or single form. A text with a plural needs Get with its count and then
// Fill, or it would read "5 square".
std::string Format(Text text, Values values) {
    return Fill(Get(text), values);
}

// Uses the separator of the language set by SetLanguage. std::to_string gives bare digits for an
// unsigned number, with no sign, which is what GroupDigits needs.
std::string FormatCount(std::uint64_t count) {
    return GroupDigits(Language(), std::to_string(count));
}

// For a number in a named language while the program's own stays as it is. An unknown language
// gets the English comma, as Get falls back to English for it.
std::string FormatCount(std::string_view language, std::uint64_t count) {
    return GroupDigits(language, std::to_string(count));
}

// Takes digits instead of a number, so it can also group a count too long for 64 bits.
std::string GroupDigits(std::string_view digits) {
    return GroupDigits(Language(), digits);
}

// Expects digits and nothing else, since it counts characters from the right. A sign would be
// counted as a digit: "-123" would come out as "-,123". An empty string gives an empty string.
std::string GroupDigits(std::string_view language, std::string_view digits) {
    // Kept as a string and not as a char, because a language's mark may be a UTF-8 character of
    // several bytes, such as a no-break space. An empty mark leaves the digits ungrouped.
    const std::string_view separator = Get(language, kDigitGroupSeparator);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A mark goes in where the digits still to come make whole groups of three. For "48427561"
        // that is at i = 2, with 6 to come, and at i = 5, with 3, which gives "48,427,561". The
        // test i > 0 keeps "427561" from starting with a mark.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += separator;
        }
        out += digits[i];
    }
    return out;
}

// Lists the names in the order in which they stand, a repeated one each time. It is stricter than
// Fill, which accepts whatever stands between two braces. The names are views into text, so the
// text has to outlive the result.
std::vector<std::string_view> Placeholders(std::string_view text) {
    std::vector<std::string_view> names;
    // The search goes on right after the opening brace and not after a closing one, so that in
    // "{{size}" the second brace still gets its turn after the first has failed.
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && IsNameCharacter(text[end])) {
            ++end;
        }
        // The name has to be closed and must not be empty: "{}" and "{size" are passed over, as is
        // "{Size}", where the scan stops at the capital.
        if (end < text.size() && text[end] == '}' && end > open + 1) {
            names.push_back(text.substr(open + 1, end - open - 1));
        }
    }
    return names;
}

// For places that show a caption without underlining a letter. "E&dit pattern" becomes "Edit
// pattern", and a doubled mark becomes one: "A && B" gives "A & B".
std::string WithoutAccessKey(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and then copies the character after it unseen. That is what turns "&&"
        // into "&": the second one is copied here and is not looked at as a mark. A mark at the
        // very end has nothing after it and is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

// Returns the letter after the first single mark, in lower case, so a caller can compare it with a
// key whatever its case: "Save as S&VG" gives 'v'. The result is 0 when the caption has no access
// key. It is one byte, so the mark belongs before an ASCII letter.
char AccessKey(std::string_view caption) {
    // Stops one short of the end, so that caption[i + 1] can be read. Written as i + 1 < size and
    // not i < size - 1, because the latter would wrap round for an empty caption.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (caption[i + 1] != '&') {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
            }
            // Steps over both characters of "&&", which stands for a plain ampersand. Otherwise
            // the second one would be taken for a mark, and "A&&B" would have the access key 'b'.
            ++i;
        }
    }
    return 0;
}

// The line is defined by the build and has to be a string literal. A literal lasts as long as the
// program, so the view stays good.
std::string_view CopyrightLine() {
    return CARPET_COPYRIGHT;
}

// "en" first, then the catalogues in their own order. SetLanguage accepts each of these codes as
// it stands.
std::span<const std::string_view> Languages() {
    return kLanguages;
}

// Goes through the preferences in the user's order, and the first that can be served decides, even
// if a later one would match a catalogue exactly. With catalogues pt_BR and de, the list pt_PT, de
// gives "de". The result is a code that SetLanguage accepts; an empty list gives "en".
std::string_view ChooseLanguage(std::span<const std::string> preferences) {
    for (const std::string& preference : preferences) {
        const Locale wanted = ParseLocale(preference);
        // English has no catalogue to be found in the loop below, so it is answered here. It also
        // ends the search: a user who lists English before German gets English. ParseLocale has
        // already put "C" and "POSIX" into lower case.
        if (wanted.language == "en" || wanted.language == "c" || wanted.language == "posix") {
            return "en";
        }
        // An exact catalogue before one that serves the language as a whole.
        const Catalogue* served = nullptr;
        // An exact match returns at once, while a catalogue that merely serves the language is
        // remembered and the search goes on. For pt_BR with the catalogues pt and pt_BR in that
        // order, pt is remembered first, but pt_BR is returned.
        for (const Catalogue& catalogue : kCatalogues) {
            const Locale own = ParseLocale(catalogue.language);
            // Both regions may be empty, so "de" matches a catalogue "de" exactly. The script is
            // not compared here.
            if (own.language == wanted.language && own.region == wanted.region) {
                return catalogue.language;
            }
            // Of several catalogues that would serve, the first in the list is kept.
            if (served == nullptr && CatalogueServes(catalogue, wanted)) {
                served = &catalogue;
            }
        }
        // Reached when no catalogue matched exactly. With nothing remembered either, the next
        // preference has its turn.
        if (served != nullptr) {
            return served->language;
        }
    }
    // None of the preferences can be served, or there are none.
    return "en";
}

// Gives the user's languages, most wanted first, by gettext's rules: the LANGUAGE list, then the
// locale. LANG=de_AT.UTF-8 with LANGUAGE=fr:de gives fr, de, de_AT.UTF-8. The environment is read
// through get, so a caller can supply values of its own; get must not be null but may return null
// for a variable that is not set. The names are handed on uncut, as ParseLocale drops the
// encoding.
std::vector<std::string> EnvironmentPreferences(const char* (*get)(const char* name)) {
    const auto value = [get](const char* name) {
        const char* text = get(name);
        // A string_view must not be made from a null pointer, so an unset variable becomes an
        // empty text. The code below treats unset and empty alike.
        return std::string_view(text == nullptr ? "" : text);
    };
    std::string_view locale;
    // In order of precedence: once one has a value, the later ones are not looked at. An empty
    // LC_ALL does not hide LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (locale.empty()) {
            locale = value(name);
        }
    }
    // Cuts off the encoding, so that "C.UTF-8" is known as the C locale too. With no dot in the
    // name, find returns npos and base is the whole locale.
    const std::string_view base = locale.substr(0, locale.find('.'));
    // In the C locale, or with no locale at all, LANGUAGE is ignored, as gettext does. The empty
    // result makes ChooseLanguage answer English.
    if (locale.empty() || base == "C" || base == "POSIX") {
        return {};
    }
    std::vector<std::string> preferences;
    const std::string_view list = value("LANGUAGE");
    for (std::size_t at = 0; at < list.size();) {
        // The last item has no colon after it; std::min makes its end the end of the list.
        const std::size_t end = std::min(list.find(':', at), list.size());
        // Skips empty items, as in "fr::de" or after a colon at the end. An empty preference would
        // name no language.
        if (end > at) {
            preferences.emplace_back(list.substr(at, end - at));
        }
        // Moves past the colon. After the last item this is one beyond the list's size, which ends
        // the loop.
        at = end + 1;
    }
    // The locale itself comes last, as the choice when nothing in LANGUAGE can be served. The
    // strings are copies, so the result does not depend on the environment staying as it is.
    preferences.emplace_back(locale);
    return preferences;
}

// Takes an exact code, such as one from Languages or ChooseLanguage; a raw locale like
// "de_DE.UTF-8" should go through ChooseLanguage first. Texts fetched earlier keep their old
// language, so a caller has to ask for them again after a change.
bool SetLanguage(std::string_view language) {
    // Answered before the lookup, because CatalogueOf returns null for a code without a catalogue
    // and English would look like an unknown language.
    if (language == "en") {
        current = nullptr;
        return true;
    }
    const Catalogue* catalogue = CatalogueOf(language);
    // An unknown code leaves the language as it was, since current is not touched until the
    // catalogue has been found.
    if (catalogue == nullptr) {
        return false;
    }
    current = catalogue;
    return true;
}

// The code of the language in use, in the spelling that SetLanguage takes, so it can be kept and
// set again later. The null of current is turned into "en" here.
std::string_view Language() {
    return current == nullptr ? "en" : current->language;
}

// Leaves current alone, so it neither needs SetLanguage first nor affects other lookups. An
// unknown language gives the English text instead of an error.
std::string_view Get(std::string_view language, Text text, long count) {
    return FormFor(CatalogueOf(language), text, count);
}

}  // namespace carpet::texts
