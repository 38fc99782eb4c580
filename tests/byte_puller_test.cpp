/*
 * Checks how BytePuller serves reads of different lengths from a source that hands over blocks of
 * its own size, and what it reports when the source fails. The first test takes one puller from
 * start to end, so each call begins where the last one stopped.
 */
#include "carpet/byte_puller.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "carpet/png_chunks.hpp"
#include "carpet/texts.hpp"

namespace {

using carpet::recipe::BytePuller;
using carpet::recipe::ByteSource;
using carpet::recipe::MemorySource;

TEST(BytePuller, TakesSkipsAndHandsOutBlocksAcrossTheSourcesBlocks) {
    const std::string bytes = "0123456789abcdef";
    // In threes the blocks are 012, 345, 678, 9ab, cde and f: Take(5) stops inside the second, and
    // Skip(4) uses up its 5 and the whole third, so Next starts on a fresh block.
    const ByteSource source = MemorySource(bytes, 3);
    BytePuller in(source);
    std::string err;
    std::string taken;
    ASSERT_TRUE(in.Take(5, &taken, &err)) << err;
    EXPECT_EQ(taken, "01234");
    std::uint32_t crc = 0;
    std::uint64_t skipped = 0;
    ASSERT_TRUE(in.Skip(4, &crc, &skipped, &err)) << err;
    EXPECT_EQ(skipped, 4u);
    EXPECT_EQ(crc, carpet::png_chunks::Crc32("5678"));
    std::string_view block;
    ASSERT_TRUE(in.Next(&block, &err)) << err;
    EXPECT_EQ(block, "9ab");
    // Fewer at the end, and then nothing, however often asked.
    taken.clear();
    ASSERT_TRUE(in.Take(100, &taken, &err)) << err;
    EXPECT_EQ(taken, "cdef");
    // The count is set, not added to: the 4 of the earlier skip must become 0.
    ASSERT_TRUE(in.Skip(10, &crc, &skipped, &err)) << err;
    EXPECT_EQ(skipped, 0u);
    ASSERT_TRUE(in.Next(&block, &err)) << err;
    EXPECT_TRUE(block.empty());
}

TEST(BytePuller, SaysWhyTheSourceFailedInOneLine) {
    // A newline and a carriage return each become a space, hence the space that ends the first
    // message.
    const struct {
        std::ptrdiff_t got;
        const char* reason;
        const char* err;
    } cases[] = {
        {-1, "Input/output\nerror\r", "Input/output error "},
        {-1, "", "reading failed"},
        // A source that claims more than it was given room for has failed too.
        {std::ptrdiff_t{1} << 20, "", "reading failed"},
    };
    for (const auto& c : cases) {
        const ByteSource failing = [&c](char*, std::size_t, std::string* err) {
            *err = c.reason;
            return c.got;
        };
        BytePuller in(failing);
        std::string taken;
        std::string err;
        EXPECT_FALSE(in.Take(1, &taken, &err));
        EXPECT_EQ(err, c.err);
    }
}

TEST(BytePuller, SaysASilentSourceFailedInTheLanguageSet) {
    const ByteSource silent = [](char*, std::size_t, std::string*) { return std::ptrdiff_t{-1}; };
    carpet::texts::SetLanguage("de");
    BytePuller in(silent);
    std::string taken;
    std::string err;
    EXPECT_FALSE(in.Take(1, &taken, &err));
    // Put back before the checks, which name their languages outright.
    carpet::texts::SetLanguage("en");
    EXPECT_EQ(err, carpet::texts::Get("de", carpet::texts::Text::kReaderReadFailed));
    EXPECT_NE(err, "reading failed");
}

}  // namespace
