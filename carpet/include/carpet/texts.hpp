#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every text the windows and the page show in one table, so that a language can replace them all at
// once. Each text has a stable id, the key a translation catalogue files it under. Placeholders are
// named in braces, "{file}", and filled by Format. In a menu item's or button's caption "&" marks
// its access key, the letter shown underlined; "&&" is an "&" itself.
namespace carpet::texts {

enum class Text {
    // The drawing area's menus.
    kCopyPictureItem,
    kSavePictureItem,
    kSaveSvgItem,
    kOpenPictureItem,
    kPasteCarpetItem,
    kEditPatternItem,
    kPreviousCarpetItem,
    kNextCarpetItem,
    kCopyLinkItem,
    kShareItem,
    kAboutItem,
    // The page's button that opens its menu, for touch screens.
    kMenuButton,
    // The page's boxes close with it.
    kOkButton,
    // The drawing area for assistive technology.
    kAreaName,
    kEmptyAreaDescription,
    kAreaLabel,
    kCarpetDescription,
    // The pattern as it is said: its rows from the top, each cell on or off.
    kPatternRows,
    kPatternRow,
    kCellOn,
    kCellOff,
    // The pattern editor: its box, and each cell and neighbour as a screen reader says it.
    kEditorTitle,
    kEditorCellsLabel,
    kEditorPreviewLabel,
    kEditorNeighboursLabel,
    kEditorCellName,
    kEditorSwitchedOn,
    kEditorSwitchedOff,
    kEditorNeighbourName,
    kSquares,
    // A count's separator between groups of three digits.
    kDigitGroupSeparator,
    // A square count past what a recipe's line counts.
    kMoreSquares,
    // A picture's recipe, for a poster or a carpet of another depth.
    kPosterDescription,
    kDeepCarpetDescription,
    kLevelsDeep,
    // About.
    kAboutTitle,
    kProgramTitle,
    kVersionLine,
    kProgramSummary,
    kLicenceLine,
    kPageDescription,
    // The page in a browser that runs no scripts, which cannot tell the user's language.
    kPageNeedsScripts,
    // The file dialogs.
    kSaveDialogTitle,
    kOpenDialogTitle,
    kPngFilter,
    kSvgFilter,
    kPictureFilter,
    kReplaceQuestion,
    // What failed, and why.
    kSaveFailedTitle,
    kSaveFailedText,
    kOpenFailedTitle,
    kOpenFailedText,
    kOpenIsFolder,
    kOpenIsFifo,
    kOpenIsDevice,
    kOpenIsSocket,
    kOpenNotRegularFile,
    kOpenCancelled,
    kDropOnePicture,
    kCopyFailedTitle,
    kPasteFailedTitle,
    kLinkNotCopiedTitle,
    kShareFailedTitle,
    kClipboardBusy,
    kClipboardRefused,
    kClipboardNotEmptied,
    kClipboardRefusedBoth,
    kClipboardNoBitmap,
    kClipboardNoPng,
    kClipboardNoPngMemory,
    kClipboardPngFormat,
    kClipboardPictureUnread,
    kClipboardPictureTooLarge,
    kClipboardTextUnread,
    kClipboardTextTooLong,
    kFileDialogFailed,
    kCannotStartTitle,
    kEncoderFailed,
    kEncoderStepFactory,
    kEncoderStepEncoder,
    kEncoderStepStart,
    kEncoderStepFrame,
    kEncoderStepSize,
    kEncoderStepPixelFormat,
    kEncoderStepPalette,
    kEncoderStepPixels,
    kEncoderStepEnd,
    kEncoderStepStream,
    kEncoderStepStreamMemory,
    kEncoderStepStreamSize,
    kEncodedNotReadBack,
    kNoPaletteEncoder,
    kRecipeNotAdded,
    kPngEncoderNotStarted,
    kPngEncodingFailed,
    // The chunked deflate of posters and PDF pages.
    kDeflateNotStarted,
    kDeflateFailed,
    kPngEncoderShortOfRows,
    kNotPngFile,
    kPngWithoutImageData,
    kPngChunkPastEnd,
    kNoBitmapMemory,
    kBitmapNotLocked,
    kShortWrite,
    // The Linux window's --help, and the links every program's help ends with.
    kWindowHelp,
    kQtOptionsHeading,
    // What each of the toolkit's options does, beside its name in --help-all.
    kQtOptionPlatform,
    kQtOptionPlatformPluginPath,
    kQtOptionPlatformTheme,
    kQtOptionPlugin,
    kQtOptionDisplay,
    kQtOptionName,
    kQtOptionVisual,
    kQtOptionQWindowGeometry,
    kQtOptionGeometry,
    kQtOptionQWindowTitle,
    kQtOptionTitle,
    kQtOptionQWindowIcon,
    kQtOptionIcon,
    kQtOptionStyle,
    kQtOptionStyleSheet,
    kQtOptionSession,
    kQtOptionReverse,
    kQtOptionWidgetCount,
    kQtOptionTestability,
    kQtOptionSync,
    kQtOptionNoGrab,
    kQtOptionDoGrab,
    kQtOptionQmlJsDebugger,
    // The Linux window started where there is no display.
    kNoDisplay,
    kHelpLinks,
    // Export and print.
    kExportPictureItem,
    kPrintItem,
    kSetWallpaperItem,
    kDownloadForScreenItem,
    kExportDialogTitle,
    kExportSizeLabel,
    kExportDepthLabel,
    kAutoDepth,
    kExportTypeLabel,
    kOutlineColourButton,
    kFillColourButton,
    kSwapColoursButton,
    kOutlineColourNamed,
    kFillColourNamed,
    kCancelButton,
    kExportSizeRefused,
    kExportDepthRefused,
    kExportProgressTitle,
    kExportProgressText,
    kExportFailedTitle,
    kTooManySquares,
    kPrintFailedTitle,
    kPrintFailedText,
    kPrintDocumentName,
    // The print dialog's own page or tab with the colour buttons.
    kPrintColoursPage,
    kPdfFilter,
    kPrinterRefused,
    kPdfNotMade,
    // The carpet as the desktop background.
    kWallpaperFailedTitle,
    kWallpaperFailedText,
    kWallpaperRefused,
    kWallpaperNoWay,
    // The desktop entry and the metainfo.
    kDesktopGenericName,
    kDesktopSummary,
    kDesktopKeywords,
    // The Windows installer's own pages; the rest are the installer's language files.
    kInstallerWelcome,
    kInstallerLicenceHeader,
    kInstallerLicenceSubtext,
    kInstallerLicenceTop,
    kInstallerLicenceBottom,
    kInstallerRun,
    kInstallerShowReadme,
    // carpet-render's --help, its --version's notice and its messages.
    kRenderHelp,
    kRenderHelpEdited,
    kRenderBadTick,
    kRenderBadPattern,
    kRenderBadColours,
    kRenderBadSize,
    kRenderBadDepth,
    kRenderBadDpi,
    kRenderBadJobs,
    kRenderValueCut,
    kRenderEmptyFileName,
    kRenderUnknownFormat,
    kRenderNoTicks,
    kRenderOutputSpelling,
    kRenderFlagValue,
    kRenderUnknownOption,
    kRenderUnexpectedArgument,
    kRenderGivenTwice,
    kRenderExcludes,
    kRenderNeedsValue,
    kRenderStdoutFailed,
    kRenderSeeHelp,
    kRenderCannotRead,
    kRenderStandardInput,
    kRenderCannotWrite,
    kRenderIsDirectory,
    kRenderIsSocket,
    kRenderIsRecipeFile,
    kRenderNotToTerminal,
    // Its progress line on a terminal.
    kRenderProgressRows,
    kRenderProgressSquares,
    kRenderLicenceNotice,
    // The modifier keys as menus name them beside an item ("Strg+C" in German).
    kKeyCtrl,
    kKeyShift,
    kKeyAlt,
    // Why a picture or the clipboard names no carpet.
    kReaderNotAPicture,
    kReaderPdf,
    kReaderNoRecipe,
    kReaderCompressed,
    kReaderInflateNoMemory,
    kReaderCompressedTooLong,
    kReaderCompressedDamaged,
    kReaderLargeWithoutRecipe,
    kReaderTwoPatterns,
    kReaderTwoTickCounts,
    kReaderTwoSizes,
    kReaderTwoDepths,
    kReaderTwoColours,
    kReaderBadSize,
    kReaderBadDepth,
    kReaderBadColours,
    kReaderBadPattern,
    kReaderBadTickCount,
    kReaderTooManyEntries,
    kReaderEntryTooLong,
    kReaderReadFailed,
    kReaderClipboardEmpty,
    kReaderTruncatedPng,
    kReaderDamagedPng,
    kPngAChunk,
    kPngAnChunk,
    kPngUnreadableText,
    kPngLongKeyword,
    kPngNoKeyword,
    kPngBadHeader,
    kPngBadChunkHead,
    kPngHeaderNotFirst,
    kPngSecondHeader,
    kPngHeaderSize,
    kPngEndNotEmpty,
    kPngBadCrc,
    kPngNoImageChunk,
    kPngBytesAfterEnd,
    kReaderPngTooLarge,
    kReaderPngTooManyChunks,
    kReaderFileTooLarge,
    kReaderTruncatedSvg,
    kReaderDamagedSvg,
    kSvgTextAfterRoot,
    kSvgMarkupNotXml,
    kSvgCDataOutsideRoot,
    kSvgDoctypeInsideRoot,
    kSvgDoctypeDeclarations,
    kSvgTagWithoutName,
    kSvgSecondRoot,
    kSvgUnmatchedEndTag,
    kSvgTagTooLong,
    kSvgNestedTooDeeply,
    kSvgAttributeWithoutValue,
    kSvgAttributeWithoutQuotes,
    kSvgAttributeUnclosed,
    kSvgAttributesWithoutSpace,
    kSvgAttributeTwice,
    kSvgEntryWithoutKey,
    kSvgEntryEntity,
    kReaderSvgTooLarge,
    // Why a text or a link names no carpet.
    kNotCarpetText,
    kLinkNoPattern,
    kLinkPatternTwice,
    kLinkBadPattern,
    kLinkBadTickCount,
    kLinkBadSize,
    kLinkBadDepth,
    kLinkBadColours,
    // Why an outline and a fill colour are refused.
    kColourNotHex,
    kColoursNotTwo,
    kColoursSame,
    // The Linux window's refusal of an option it does not take.
    kTryHelp,
    // carpet-render's refusal of a vector picture of too many squares.
    kRenderTooManySquares,
    // Why the Windows program could not export or print.
    kComFailed,
    kSystemErrorCode,
    kSystemRefused,
    kShellNoSuchFolder,
    kLibraryNotLoaded,
    kLibraryLacks,
    kCommonControlsFailed,
    kIconNotLoaded,
    kNoWindowToShow,
    kEventsUnread,
    kWindowClassNotRegistered,
    kFrameNotMeasured,
    kWindowNotCreated,
    kWindowNotPainted,
    kControlNotCreated,
    kButtonNotDescribed,
    kAccessibleNotMade,
    kAccessibleNotHandedOver,
    kMenuNotMade,
    kMenuItemsNotAdded,
    kMenuNotShown,
    kDropUnread,
    kDropNameUnread,
    kNoPrinterDeviceContext,
};

struct Entry {
    Text text;
    // Stable across releases: a catalogue finds the text by it.
    std::string_view id;
    std::string_view english;
    // For a text about a count: the form for other counts than one; empty otherwise.
    std::string_view english_plural = {};
};

// The whole table, in the order of Text.
std::span<const Entry> Table();

std::string_view Get(Text text);
// The form for count, for texts with a plural.
std::string_view Get(Text text, long count);

using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;
// The text with each "{name}" replaced by its value; a name without a value stays as it is.
std::string Fill(std::string_view text, Values values);
std::string Format(Text text, Values values);

// A count as the language set writes it, its digits grouped in threes: "48,427,561" in
// English, "48.427.561" in German. Every count a user reads is written by it.
std::string FormatCount(std::uint64_t count);
std::string FormatCount(std::string_view language, std::uint64_t count);
// The same for a count too large for an integer, given as its decimal digits.
std::string GroupDigits(std::string_view digits);
std::string GroupDigits(std::string_view language, std::string_view digits);

// The names in braces that a text holds, in order.
std::vector<std::string_view> Placeholders(std::string_view text);
// The caption as a title reads it: without its access key's mark.
std::string WithoutAccessKey(std::string_view caption);
// The access key's letter, in lower case; 0 where the caption has none.
char AccessKey(std::string_view caption);

// The copyright line, which is a name and not translated.
std::string_view CopyrightLine();

// The languages with a catalogue, as codes "de", "pt_BR", English ("en") first.
std::span<const std::string_view> Languages();
// The language to show for a list of preferences, best first, as the environment
// ("de_DE.UTF-8"), Windows ("de-DE") or a browser ("zh-Hans-CN") names them: the first
// one with a catalogue, or English. English named before any other is English.
std::string_view ChooseLanguage(std::span<const std::string> preferences);
// The preferences a POSIX program takes from its environment, in gettext's order:
// LANGUAGE's list, then the locale of LC_ALL, LC_MESSAGES or LANG, the first one set.
// Under the "C" or "POSIX" locale there are none: the program speaks English.
std::vector<std::string> EnvironmentPreferences(const char* (*get)(const char* name));
// Get and Format answer in this language from now on: a code from Languages(). A
// program sets it at start, before any text is read; it is not for threads to change.
bool SetLanguage(std::string_view language);
std::string_view Language();
// The text in a language, or English where the catalogue has none.
std::string_view Get(std::string_view language, Text text, long count = 1);

}  // namespace carpet::texts
