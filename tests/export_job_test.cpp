/*
 * Checks how an export treats its two colours, from the request to the written bytes. A Request
 * goes through Check, which fills a Job or refuses with a reason, and Write then turns the job
 * into a file that is gathered in a string. The bytes are compared with those of a job without
 * colours, and PNG and SVG files are read back to see that the same carpet returns.
 */
#include "export/write_job.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "carpet/export_job.hpp"
#include "carpet/recipe_reader.hpp"

namespace {

using carpet::Colours;
using carpet::NamedCarpet;
using carpet::Pattern;
using carpet::exporting::Job;
using carpet::exporting::Request;

Request RequestOf(std::optional<Colours> colours, carpet::FileType type) {
    Request request;
    // Tick count 77, size 300 and no depth stay fixed, so two requests of one type differ only in
    // their colours.
    request.carpet = NamedCarpet{*Pattern::FromBits("110101011"), 77u, 300, std::nullopt, colours};
    request.type = type;
    return request;
}

// The job's file, whole.
std::string Written(const Job& job) {
    std::string bytes;
    std::string err;
    const carpet::ByteSink sink = [&bytes](std::string_view piece, std::string*) {
        // Write may hand over the file in several pieces, so each is appended; true tells it that
        // the piece was taken.
        bytes += piece;
        return true;
    };
    EXPECT_TRUE(carpet::exporting::Write(job, "carpet-test", {}, sink, nullptr, &err)) << err;
    return bytes;
}

TEST(ExportColours, TheCheckKeepsTwoDifferentColoursAndRefusesOne) {
    const struct {
        std::optional<Colours> asked;
        std::optional<Colours> kept;
        const char* refusal;
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr},
        {Colours{}, std::nullopt, nullptr},
        {Colours{0x102030, 0xFFFFFF}, Colours{0x102030, 0xFFFFFF}, nullptr},
        {Colours{0xABCDEF, 0xABCDEF}, std::nullopt,
         "the outline and the fill are the same colour, #abcdef: choose two different colours"},
    };
    for (const auto& c : cases) {
        Job job;
        std::string err;
        const bool checked =
            carpet::exporting::Check(RequestOf(c.asked, carpet::FileType::kPng), &job, &err);
        EXPECT_EQ(checked, c.refusal == nullptr) << err;
        if (checked) {
            // Black on white is kept as no colours at all, so Colours{} and nullopt lead to equal
            // jobs.
            EXPECT_EQ(job.carpet.colours, c.kept);
        } else {
            EXPECT_EQ(err, c.refusal);
        }
    }
}

// Black on white is today's file, byte for byte; other colours paint it and come back
// from its recipe.
TEST(ExportColours, EachTypeCarriesTheColoursAndBlackOnWhiteIsTodaysFile) {
    const Colours colours{0x1A2B3C, 0xF0E0D0};
    for (const carpet::FileType type :
         {carpet::FileType::kPng, carpet::FileType::kSvg, carpet::FileType::kPdf}) {
        Job plain, black_on_white, coloured;
        std::string err;
        ASSERT_TRUE(carpet::exporting::Check(RequestOf(std::nullopt, type), &plain, &err));
        ASSERT_TRUE(carpet::exporting::Check(RequestOf(Colours{}, type), &black_on_white, &err));
        ASSERT_TRUE(carpet::exporting::Check(RequestOf(colours, type), &coloured, &err));
        const std::string plain_bytes = Written(plain);
        EXPECT_EQ(Written(black_on_white), plain_bytes);
        const std::string bytes = Written(coloured);
        EXPECT_NE(bytes, plain_bytes);
        // The recipe spells the colours in lower case, outline first, and uncompressed, or this
        // plain search would miss it.
        EXPECT_NE(bytes.find("#1a2b3c,#f0e0d0"), std::string::npos) << "the recipe";
        if (type == carpet::FileType::kPdf) {
            continue;  // for printing: not read back
        }
        NamedCarpet read;
        // Empty options bring no zlib, so the recipe has to be readable without inflating
        // anything.
        ASSERT_TRUE(carpet::recipe::ReadCarpet(bytes, {}, &read, &err)) << err;
        EXPECT_EQ(read, coloured.carpet);
        if (type == carpet::FileType::kPng) {
            // The palette holds the outline, then the fill: four letters and two times three bytes
            // make the length 10.
            EXPECT_NE(bytes.find(std::string("PLTE\x1a\x2b\x3c\xf0\xe0\xd0", 10)),
                      std::string::npos);
        } else {
            EXPECT_NE(bytes.find("<g fill=\"#f0e0d0\" stroke=\"#1a2b3c\""), std::string::npos);
        }
    }
}

}  // namespace
