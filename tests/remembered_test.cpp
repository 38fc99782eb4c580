#include "carpet/remembered.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using carpet::FileType;
using carpet::Remembered;
using carpet::StoredValues;

const std::vector<FileType> kAllTypes = {FileType::kPng, FileType::kSvg, FileType::kPdf};

// Each value a store gives back, good or bad, and what it is read as.
TEST(Remembered, ReadsEachGoodValueAndTakesTheDefaultForEveryBadOne) {
    const Remembered defaults;
    const std::string long_folder = "/" + std::string(carpet::kMostFolderBytes - 1, 'a');
    const struct {
        const char* what;
        std::string name;
        std::string value;
        // What is read back: size, depth (0 for auto), type suffix, folder.
        std::int32_t size;
        std::int32_t depth;
        const char* type;
        std::string folder;
    } cases[] = {
        {"a size", "ExportSize", "1000", 1000, 0, "png", ""},
        {"the least size", "ExportSize", "3", 3, 0, "png", ""},
        {"the largest size", "ExportSize", "65536", 65536, 0, "png", ""},
        {"a size too small", "ExportSize", "2", 4096, 0, "png", ""},
        {"a size too large", "ExportSize", "65537", 4096, 0, "png", ""},
        {"a size past 32 bits", "ExportSize", "4294968296", 4096, 0, "png", ""},
        {"a size past 64 bits", "ExportSize", "99999999999999999999999", 4096, 0, "png", ""},
        {"a negative size", "ExportSize", "-1000", 4096, 0, "png", ""},
        {"a signed size", "ExportSize", "+1000", 4096, 0, "png", ""},
        {"a size with a leading zero", "ExportSize", "01000", 4096, 0, "png", ""},
        {"a size with spaces", "ExportSize", " 1000", 4096, 0, "png", ""},
        {"a grouped size", "ExportSize", "1,000", 4096, 0, "png", ""},
        {"a fraction", "ExportSize", "1000.5", 4096, 0, "png", ""},
        {"a size in hex", "ExportSize", "0x400", 4096, 0, "png", ""},
        {"an empty size", "ExportSize", "", 4096, 0, "png", ""},
        {"a size with a NUL", "ExportSize",
         std::string("10\0"
                     "00",
                     5),
         4096, 0, "png", ""},
        {"a huge size", "ExportSize", std::string(1 << 20, '7'), 4096, 0, "png", ""},
        {"a depth", "ExportDepth", "3", 4096, 3, "png", ""},
        {"the largest depth", "ExportDepth", "64", 4096, 64, "png", ""},
        {"auto", "ExportDepth", "auto", 4096, 0, "png", ""},
        {"depth 0", "ExportDepth", "0", 4096, 0, "png", ""},
        {"a depth too deep", "ExportDepth", "65", 4096, 0, "png", ""},
        {"a depth of ten digits", "ExportDepth", "9999999999999", 4096, 0, "png", ""},
        {"a depth as a word", "ExportDepth", "three", 4096, 0, "png", ""},
        {"auto in capitals", "ExportDepth", "AUTO", 4096, 0, "png", ""},
        {"SVG", "ExportType", "svg", 4096, 0, "svg", ""},
        {"PDF", "ExportType", "pdf", 4096, 0, "pdf", ""},
        {"a type in capitals", "ExportType", "SVG", 4096, 0, "png", ""},
        {"a type with a dot", "ExportType", ".svg", 4096, 0, "png", ""},
        {"an unknown type", "ExportType", "gif", 4096, 0, "png", ""},
        {"a type as a number", "ExportType", "1", 4096, 0, "png", ""},
        {"a folder", "LastFolder", "/home/user/Pictures", 4096, 0, "png", "/home/user/Pictures"},
        {"the root", "LastFolder", "/", 4096, 0, "png", "/"},
        {"a drive's folder", "LastFolder", "C:\\Users\\a", 4096, 0, "png", "C:\\Users\\a"},
        {"a share", "LastFolder", "\\\\server\\share", 4096, 0, "png", "\\\\server\\share"},
        {"a folder in another script", "LastFolder", "/home/\xe5\x9c\x96", 4096, 0, "png",
         "/home/\xe5\x9c\x96"},
        {"the longest folder", "LastFolder", long_folder, 4096, 0, "png", long_folder},
        {"a folder too long", "LastFolder", long_folder + "a", 4096, 0, "png", ""},
        {"a relative folder", "LastFolder", "Pictures", 4096, 0, "png", ""},
        {"a dotted folder", "LastFolder", "./Pictures", 4096, 0, "png", ""},
        {"a drive without a separator", "LastFolder", "C:Pictures", 4096, 0, "png", ""},
        {"a folder of two slashes", "LastFolder", "//", 4096, 0, "png", ""},
        {"an empty folder", "LastFolder", "", 4096, 0, "png", ""},
        {"a folder with a newline", "LastFolder", "/home/a\nb", 4096, 0, "png", ""},
        {"a folder with an escape", "LastFolder", "/home/\x1b[2J", 4096, 0, "png", ""},
        {"a folder with DEL", "LastFolder", "/home/\x7f", 4096, 0, "png", ""},
        {"a folder with a C1 control", "LastFolder", "/home/\xc2\x85", 4096, 0, "png", ""},
        {"a folder with a NUL", "LastFolder", std::string("/home\0/a", 8), 4096, 0, "png", ""},
        {"a folder in Latin-1", "LastFolder", "/home/caf\xe9", 4096, 0, "png", ""},
        {"a folder with an overlong slash", "LastFolder", "/home\xc0\xaf", 4096, 0, "png", ""},
        {"a folder with a surrogate", "LastFolder", "/home/\xed\xa0\x80", 4096, 0, "png", ""},
        {"a folder cut inside a character", "LastFolder", "/home/\xe5\x9c", 4096, 0, "png", ""},
        {"a name not ours", "ExportSizes", "1000", 4096, 0, "png", ""},
    };
    for (const auto& c : cases) {
        const Remembered read = carpet::RememberedFrom({{c.name, c.value}}, kAllTypes);
        EXPECT_EQ(read.exported.size, c.size) << c.what;
        EXPECT_EQ(read.exported.depth.value_or(0), c.depth) << c.what;
        EXPECT_EQ(carpet::SuffixOf(read.exported.type), c.type) << c.what;
        EXPECT_EQ(read.folder, c.folder) << c.what;
    }
    const Remembered none = carpet::RememberedFrom({}, kAllTypes);
    EXPECT_EQ(none.exported.size, defaults.exported.size);
    EXPECT_EQ(none.exported.depth, defaults.exported.depth);
    EXPECT_EQ(none.exported.type, defaults.exported.type);
    EXPECT_EQ(none.folder, defaults.folder);
}

// The export's colours as a store gives them back: two different ones, or the default
// without a word.
TEST(Remembered, ReadsTheColoursOrTakesBlackOnWhite) {
    const carpet::Colours black_on_white;
    const struct {
        const char* what;
        std::string value;
        carpet::Colours colours;
    } cases[] = {
        {"colours", "#1a2b3c,#f0e0d0", {0x1A2B3C, 0xF0E0D0}},
        {"colours in capitals", "#1A2B3C,#F0E0D0", {0x1A2B3C, 0xF0E0D0}},
        {"white on black", "#ffffff,#000000", {carpet::kWhite, carpet::kBlack}},
        {"the same colour twice", "#1a2b3c,#1A2B3C", black_on_white},
        {"one colour", "#1a2b3c", black_on_white},
        {"three colours", "#1a2b3c,#f0e0d0,#000000", black_on_white},
        {"colours without their hash", "1a2b3c,f0e0d0", black_on_white},
        {"a colour of three digits", "#123,#f0e0d0", black_on_white},
        {"colour names", "red,white", black_on_white},
        {"colours with a space", "#1a2b3c, #f0e0d", black_on_white},
        {"colours as a number", "1193046", black_on_white},
        {"colours with a NUL", std::string("#1a2b3c,#f0e0d\0", 15), black_on_white},
        {"colours with a control", "#1a2b3c,#f0e0[", black_on_white},
        {"empty colours", "", black_on_white},
        {"huge colours", "#1a2b3c,#f0e0d0" + std::string(1 << 20, '0'), black_on_white},
    };
    for (const auto& c : cases) {
        const Remembered read = carpet::RememberedFrom({{"ExportColours", c.value}}, kAllTypes);
        EXPECT_EQ(read.exported.colours, c.colours) << c.what;
        EXPECT_EQ(read.exported.size, 4096) << c.what;
    }
}

// One bad value spoils only itself.
TEST(Remembered, ABadValueLeavesTheOthersAsStored) {
    const StoredValues values = {{"ExportSize", "70000"},
                                 {"ExportDepth", "5"},
                                 {"ExportType", "svg"},
                                 {"LastFolder", "relative"}};
    const Remembered read = carpet::RememberedFrom(values, kAllTypes);
    EXPECT_EQ(read.exported.size, 4096);
    EXPECT_EQ(read.exported.depth, 5);
    EXPECT_EQ(read.exported.type, FileType::kSvg);
    EXPECT_EQ(read.folder, "");
}

// A window that offers no PDF starts from PNG after a PDF was stored.
TEST(Remembered, ATypeTheWindowDoesNotOfferIsTheDefault) {
    const Remembered read =
        carpet::RememberedFrom({{"ExportType", "pdf"}}, {FileType::kPng, FileType::kSvg});
    EXPECT_EQ(read.exported.type, FileType::kPng);
}

// What is stored is read back as it was, for every type and depth.
TEST(Remembered, StoredValuesReadBackAsTheyWere) {
    const carpet::RememberedExport cases[] = {
        {3, std::nullopt, FileType::kPng, {}},
        {65536, 1, FileType::kSvg, {0xFFFFFF, 0x000000}},
        {1234, 64, FileType::kPdf, {0x1A2B3C, 0xF0E0D0}},
    };
    for (const auto& c : cases) {
        StoredValues values = carpet::StoredValuesOf(c);
        values.merge(carpet::StoredFolderOf("C:\\Users\\a b"));
        for (const auto& [name, value] : values) {
            EXPECT_NE(
                std::find(carpet::RememberedNames().begin(), carpet::RememberedNames().end(), name),
                carpet::RememberedNames().end())
                << name;
        }
        const Remembered read = carpet::RememberedFrom(values, kAllTypes);
        EXPECT_EQ(read.exported.size, c.size);
        EXPECT_EQ(read.exported.depth, c.depth);
        EXPECT_EQ(read.exported.type, c.type);
        EXPECT_EQ(read.exported.colours, c.colours);
        EXPECT_EQ(read.folder, "C:\\Users\\a b");
    }
    EXPECT_EQ(carpet::StoredValuesOf({}).at("ExportDepth"), "auto");
    EXPECT_EQ(carpet::StoredValuesOf({}).at("ExportColours"), "#000000,#ffffff");
    // A folder that could not be read back is not stored.
    EXPECT_TRUE(carpet::StoredFolderOf("relative").empty());
}

}  // namespace
