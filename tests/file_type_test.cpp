/*
 * Checks the link between file names and file types in both directions: the type a suffix names,
 * the type written when a typed name and a chosen type disagree, and the name proposed for a new
 * file.
 */
#include "carpet/file_type.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using carpet::FileType;

TEST(FileType, TypeOfNameReadsTheSuffixInAnyCase) {
    const struct {
        const char* name;
        std::optional<FileType> type;
    } cases[] = {
        {"carpet.png", FileType::kPng},
        {"CARPET.PNG", FileType::kPng},
        {"a.b.Svg", FileType::kSvg},
        {"poster.pdf", FileType::kPdf},
        {"carpet", std::nullopt},
        {"carpet.", std::nullopt},
        {"carpet.png.txt", std::nullopt},
        {"folder.svg/carpet", std::nullopt},
        {"folder.svg\\carpet", std::nullopt},
        {".png", FileType::kPng},
        {"carpet.pn", std::nullopt},
        {"carpet.pngx", std::nullopt},
    };
    // Only the last suffix of the last path part counts: "carpet.png.txt" and "folder.svg/carpet"
    // name no type, while ".png" does.
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::TypeOfName(c.name), c.type) << c.name;
    }
}

TEST(FileType, TheTypedSuffixDecidesOnlyAmongTheTypesOffered) {
    constexpr std::array<FileType, 2> kWindow = {FileType::kPng, FileType::kSvg};
    // A suffix on offer beats the chosen type; an unknown one such as ".txt" leaves the choice as
    // it is.
    EXPECT_EQ(carpet::TypeForName("a.svg", FileType::kPng, kWindow), FileType::kSvg);
    EXPECT_EQ(carpet::TypeForName("a.txt", FileType::kSvg, kWindow), FileType::kSvg);
    // A PDF is not offered here: the name keeps its suffix and the chosen type is written.
    EXPECT_EQ(carpet::TypeForName("a.pdf", FileType::kPng, kWindow), FileType::kPng);
}

TEST(FileType, ProposedNamesTheSizeOnlyForAPictureOfItsOwnSize) {
    const carpet::Pattern pattern = carpet::Pattern::FromMask(0x1EF);
    EXPECT_EQ(carpet::ProposedFileName(pattern, std::nullopt, FileType::kPng),
              "carpet-" + pattern.ToBits() + ".png");
    // The size stands between the flags and the suffix, here "carpet-111101111-65536.pdf".
    EXPECT_EQ(carpet::ProposedFileName(pattern, 65536, FileType::kPdf),
              "carpet-" + pattern.ToBits() + "-65536.pdf");
}

}  // namespace
