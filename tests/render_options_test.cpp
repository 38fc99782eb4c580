// carpet-render's command line and writers, in-process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "carpet/recipe.hpp"
#include "carpet/svg_picture.hpp"
#include "picture_writers.hpp"
#include "render_options.hpp"

namespace {

using render::Format;

struct OptionsCase {
    const char* name;
    std::vector<std::string> arguments;
    // Either the error's words, or what the options hold.
    const char* error;
    std::string output = "-";
    Format format = Format::kRects;
    std::vector<std::uint32_t> seeds = {};
    const char* pattern = nullptr;
    bool help = false;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, GivesTheseOptionsOrThisError) {
    const OptionsCase& c = GetParam();
    const auto parsed = render::ParseOptions(c.arguments);
    if (c.error != nullptr) {
        const auto* error = std::get_if<render::UsageError>(&parsed);
        ASSERT_NE(error, nullptr) << "accepted";
        EXPECT_NE(error->message.find(c.error), std::string::npos) << error->message;
        EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
        EXPECT_EQ(error->message.find('\x1b'), std::string::npos) << error->message;
        return;
    }
    const auto* options = std::get_if<render::Options>(&parsed);
    ASSERT_NE(options, nullptr) << std::get<render::UsageError>(parsed).message;
    EXPECT_EQ(options->output, c.output);
    EXPECT_EQ(options->format, c.format);
    EXPECT_EQ(options->seeds, c.seeds);
    EXPECT_EQ(options->help, c.help);
    if (c.pattern != nullptr) {
        ASSERT_TRUE(options->pattern);
        EXPECT_EQ(options->pattern->ToBits(), c.pattern);
    } else {
        EXPECT_FALSE(options->pattern);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    testing::Values(
        OptionsCase{"Nothing", {}, nullptr},
        OptionsCase{"SeedList",
                    {"--seed", "0,4294967295,17"},
                    nullptr,
                    "-",
                    Format::kRects,
                    {0, 4294967295u, 17}},
        OptionsCase{
            "SeedsJoined", {"--seed=1", "--seed", "2,3"}, nullptr, "-", Format::kRects, {1, 2, 3}},
        OptionsCase{"FormatFromExtension", {"-o", "x.PNG"}, nullptr, "x.PNG", Format::kPng},
        OptionsCase{"SvgExtension", {"--output=a.svg"}, nullptr, "a.svg", Format::kSvg},
        OptionsCase{"FormatWins",
                    {"-o", "a.svg", "--format", "pattern"},
                    nullptr,
                    "a.svg",
                    Format::kPattern},
        OptionsCase{"ShortJoined", {"-ox.png"}, nullptr, "x.png", Format::kPng},
        OptionsCase{"DashIsStdout", {"-o", "-", "--format", "png"}, nullptr, "-", Format::kPng},
        OptionsCase{
            "Pattern", {"--pattern", "111000111"}, nullptr, "-", Format::kRects, {}, "111000111"},
        OptionsCase{"EndOfOptions",
                    {"--pattern", "000010000", "--"},
                    nullptr,
                    "-",
                    Format::kRects,
                    {},
                    "000010000"},
        OptionsCase{"Help", {"--help"}, nullptr, "-", Format::kRects, {}, nullptr, true},
        OptionsCase{"HelpShort", {"-h"}, nullptr, "-", Format::kRects, {}, nullptr, true},
        OptionsCase{"UnknownOption", {"--colour", "red"}, "unknown option '--colour'"},
        OptionsCase{"StrayArgument", {"5489"}, "unexpected argument '5489'"},
        OptionsCase{"AfterEndOfOptions", {"--", "x"}, "unexpected argument 'x'"},
        OptionsCase{"SeedTooLarge", {"--seed", "4294967296"}, "bad seed list"},
        OptionsCase{"SeedNegative", {"--seed", "-1"}, "bad seed list"},
        OptionsCase{"SeedNotDecimal", {"--seed", "0x10"}, "bad seed list"},
        OptionsCase{"SeedListWithHole", {"--seed", "1,,2"}, "bad seed list"},
        OptionsCase{"SeedMissing", {"-o", "x", "--seed"}, "--seed needs a value"},
        OptionsCase{"PatternTooShort", {"--pattern", "10101010"}, "bad pattern"},
        OptionsCase{"PatternNotBinary", {"--pattern", "10101010x"}, "bad pattern"},
        OptionsCase{
            "SeedAndPattern", {"--seed", "1", "--pattern", "111111111"}, "cannot be used together"},
        OptionsCase{"PatternAndFrom",
                    {"--from", "a.png", "--pattern", "111111111"},
                    "cannot be used together"},
        OptionsCase{"UnknownFormat", {"--format", "gif"}, "unknown format 'gif'"},
        OptionsCase{"EmptyOutput", {"-o", ""}, "output file name is empty"},
        OptionsCase{"PatternTwice",
                    {"--pattern", "111111111", "--pattern", "000000000"},
                    "--pattern is given more than once"},
        OptionsCase{
            "OutputTwice", {"-o", "a.png", "--output=b.png"}, "--output is given more than once"},
        OptionsCase{"FormatTwice",
                    {"--format", "png", "--format", "svg"},
                    "--format is given more than once"},
        OptionsCase{"ShortWithEquals", {"-o=x.png"}, "-o FILE or --output=FILE"},
        OptionsCase{"HelpWithValue", {"--help=1"}, "--help takes no value"},
        OptionsCase{"HelpAndBadOption", {"-h", "--bogus"}, "unknown option '--bogus'"},
        OptionsCase{"ControlCharactersEscaped", {"--format", "a\nb\x1b[31m"}, "'a\\nb\\x1b[31m'"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Quoted, EscapesWhatWouldBreakTheLine) {
    EXPECT_EQ(render::Quoted("plain.png"), "'plain.png'");
    EXPECT_EQ(render::Quoted("a\nb\tc\rd\x7f"), "'a\\nb\\tc\\x0dd\\x7f'");
    EXPECT_EQ(render::Quoted("it's\\"), "'it\\'s\\\\'");
}

// SVG coordinates are written without floating point, as "%.1f" of x + 0.5 would.
TEST(PixelCentre, PrintsWhatPrintfPrints) {
    for (const std::int64_t x :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{405}, std::int64_t{-1}, std::int64_t{-2},
          std::int64_t{-3}, std::int64_t{INT32_MAX}, std::int64_t{INT32_MIN}}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(x) + 0.5);
        EXPECT_EQ(carpet::svg::PixelCentre(x), expected) << x;
    }
}

}  // namespace
