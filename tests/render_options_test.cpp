// carpet-render's command line, messages, writers and output file, in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "carpet/svg_picture.hpp"
#include "language_set.hpp"
#include "output_file.hpp"
#include "quoted.hpp"
#include "render_options.hpp"
#include "temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

// What the output file asks of the disk, and when: each fsync, with whether the
// finished file already has its name at that moment.
struct SyncRecord {
    // Off by default, so an fsync made outside the one test that switches this on leaves no entry
    // in events.
    bool recording = false;
    // Looked up again at the moment a folder is flushed, so the answer tells whether the rename
    // had already happened by then.
    fs::path target;
    // In call order: "file" for anything that is no folder, otherwise "folder, the file in place"
    // or "folder, the file not in place".
    std::vector<std::string> events;
};
// A global, because fsync has a fixed C signature and the test has no other way to hand its record
// to the replacement below.
SyncRecord sync_record;

// A signal to raise the moment a temporary file exists, before anything else runs.
volatile std::sig_atomic_t signal_on_temporary = 0;

}  // namespace

// The test program's own fsync and openat stand in for the C library's, for the output
// file that is linked into it.
extern "C" int fsync(int fd) {
    if (sync_record.recording) {
        // Zeroed first: if fstat fails, st_mode stays 0, which S_ISDIR takes for no folder, and
        // the call is recorded as "file".
        struct stat status {};
        ::fstat(fd, &status);
        // Recorded before the real flush, so the target's existence is judged as it stood when the
        // caller asked for the flush.
        sync_record.events.push_back(
            S_ISDIR(status.st_mode)
                ? std::string("folder, the file ") +
                      (fs::exists(sync_record.target) ? "in place" : "not in place")
                : std::string("file"));
    }
    // The flush still takes place. It goes through syscall because a call to fsync here would come
    // back to this very function; syscall sets errno and returns -1 on failure, so the caller sees
    // what the C library would have given it.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// The temporary file is the one made new, with O_EXCL.
extern "C" int openat(int folder, const char* name, int flags, ...) {
    // The system call below takes a mode in any case; 0 stands in when the caller passed none.
    mode_t mode = 0;
    // The fourth argument is read only when O_CREAT says that it was passed, since reading a
    // variadic argument that is not there is undefined behaviour.
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        // Read as int and then converted: permission bits such as 0666 are small and have the same
        // value as int and as mode_t.
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    // The raw system call, for the same reason as in fsync above: openat by name would call this
    // function again without end.
    const int fd = static_cast<int>(::syscall(SYS_openat, folder, name, flags, mode));
    // Three conditions: the open succeeded, the file is newly made, and a test asked for a signal.
    // The signal is raised before the descriptor is returned, so the caller cannot have noted the
    // file yet; if it holds the signal blocked, the signal stays pending until it is let through.
    if (fd >= 0 && (flags & O_EXCL) != 0 && signal_on_temporary != 0) {
        ::raise(signal_on_temporary);
    }
    return fd;
}

namespace {

using render::Format;

// A row of the table below. The rows fill the members by position, so their order matters, and the
// defaults let a row stop after the last member it cares about: an error row gives three values
// and leaves the rest.
struct OptionsCase {
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters, digits and underscores.
    const char* name;
    // What follows the program's name on a command line; the name itself is not among them.
    std::vector<std::string> arguments;
    // Either the error's words, or what the options hold.
    const char* error;
    // Empty means that no -o was given, which differs from "-": the row DashIsNamed expects the
    // dash to be kept as a name.
    std::optional<std::string> output = std::nullopt;
    // Rectangles are what the parser settles on when neither --format nor the output's extension
    // says otherwise.
    Format format = Format::kRects;
    // In the order given, with repeated --seed options joined: --seed=1 and --seed 2,3 make {1, 2,
    // 3}.
    std::vector<std::uint32_t> seeds = {};
    // Nine 0/1 flags, or null when the options should hold no carpet at all.
    const char* pattern = nullptr;
    // Compared only when pattern is set, because the tick count is part of the carpet a link
    // describes.
    std::optional<std::uint32_t> tick = std::nullopt;
    bool help = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages;
// without it the struct would appear as raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseOptionsTest : public testing::TestWithParam<OptionsCase> {};

// One body serves both kinds of row. A row with an error must be refused with these words in the
// message, and the test ends there; any other row must be accepted, and then each expected member
// is compared, defaults included, so an option that changes something unasked is noticed too.
TEST_P(ParseOptionsTest, GivesTheseOptionsOrThisError) {
    const OptionsCase& c = GetParam();
    render::Options options;
    std::string err;
    const bool parsed = render::ParseOptions(c.arguments, &options, &err);
    if (c.error != nullptr) {
        ASSERT_FALSE(parsed) << "accepted";
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        // The message has to stay one line and must not steer a terminal, even when the refused
        // value itself holds a newline, an escape character or U+009B, which is the bytes c2 9b in
        // UTF-8.
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
        EXPECT_EQ(err.find("\xc2\x9b"), std::string::npos) << err;
        // In the language set, and none in English, as the option library's own words are.
        const language_set::LanguageSet german("de");
        // Kept apart from err, which still holds the English message for the comparison below.
        std::string translated;
        // The same arguments are refused again, now for the sake of the words alone; what this
        // second call does to options is not looked at.
        EXPECT_FALSE(render::ParseOptions(c.arguments, &options, &translated));
        EXPECT_NE(translated, err);
        return;
    }
    ASSERT_TRUE(parsed) << err;
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.seeds, c.seeds);
    EXPECT_EQ(options.help, c.help);
    if (c.pattern != nullptr) {
        // ASSERT rather than EXPECT, because the next lines dereference the optional.
        ASSERT_TRUE(options.carpet);
        EXPECT_EQ(options.carpet->pattern.ToBits(), c.pattern);
        // An optional against an optional: a bare pattern such as 111000111 must leave the tick
        // count empty, and a link with tick=77 must give 77.
        EXPECT_EQ(options.carpet->tick_count, c.tick);
    } else {
        // Seeds, formats and file names by themselves must not bring a carpet into being.
        EXPECT_FALSE(options.carpet);
    }
}

// Many rows come in pairs on either side of a limit. 4294967295 is 2^32 - 1, the largest tick
// count, and is taken; 4294967296 is refused, also as 04294967296, so leading zeros neither help
// nor harm. Likewise x.PNG alone gives PNG, while a.svg with --format pattern gives the pattern.
// The function at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    testing::Values(
        OptionsCase{"Nothing", {}, nullptr},
        OptionsCase{"SeedList",
                    {"--seed", "0,4294967295,17"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {0, 4294967295u, 17}},
        OptionsCase{"SeedsJoined",
                    {"--seed=1", "--seed", "2,3"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {1, 2, 3}},
        // Leading zeros do not count towards the ten digits.
        OptionsCase{"SeedWithLeadingZeros",
                    {"--seed", "00000000001,004294967295"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {1, 4294967295u}},
        OptionsCase{"SeedListEmptyItemsSkipped",
                    {"--seed", "1,,2,"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {1, 2}},
        OptionsCase{"FormatFromExtension", {"-o", "x.PNG"}, nullptr, "x.PNG", Format::kPng},
        OptionsCase{"SvgExtension", {"--output=a.svg"}, nullptr, "a.svg", Format::kSvg},
        OptionsCase{"FormatWins",
                    {"-o", "a.svg", "--format", "pattern"},
                    nullptr,
                    "a.svg",
                    Format::kPattern},
        OptionsCase{"FormatInCapitals", {"--format", "SVG"}, nullptr, std::nullopt, Format::kSvg},
        OptionsCase{"ShortJoined", {"-ox.png"}, nullptr, "x.png", Format::kPng},
        OptionsCase{"DashIsNamed", {"-o", "-", "--format", "png"}, nullptr, "-", Format::kPng},
        OptionsCase{"Pattern",
                    {"--pattern", "111000111"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    "111000111"},
        OptionsCase{"PatternFromALink",
                    {"--pattern", "http://127.0.0.1:8000/index.html#pattern=010111010&tick=77"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    "010111010",
                    77u},
        OptionsCase{"PatternFromAFragment",
                    {"--pattern=#pattern=100000001"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    "100000001"},
        OptionsCase{"PatternFromAFragmentWithoutHash",
                    {"--pattern", "pattern=000010000&tick=0004294967295"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    "000010000",
                    4294967295u},
        OptionsCase{"EndOfOptions",
                    {"--pattern", "000010000", "--"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    "000010000"},
        OptionsCase{"Help",
                    {"--help"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    nullptr,
                    std::nullopt,
                    true},
        OptionsCase{"HelpShort",
                    {"-h"},
                    nullptr,
                    std::nullopt,
                    Format::kRects,
                    {},
                    nullptr,
                    std::nullopt,
                    true},
        OptionsCase{"UnknownOption", {"--colour", "red"}, "unknown option '--colour'"},
        OptionsCase{"StrayArgument", {"5489"}, "unexpected argument '5489'"},
        OptionsCase{"SecondSeedWithoutComma", {"--seed", "1", "2"}, "unexpected argument '2'"},
        OptionsCase{"AfterEndOfOptions", {"--", "x"}, "unexpected argument 'x'"},
        OptionsCase{"SeedTooLarge", {"--seed", "4294967296"}, "bad tick count '4294967296'"},
        OptionsCase{"SeedTooLargeAfterZeros", {"--seed", "04294967296"}, "bad tick count"},
        OptionsCase{"SeedNegative", {"--seed", "-1"}, "bad tick count '-1'"},
        OptionsCase{"SeedNotDecimal", {"--seed", "0x10"}, "bad tick count '0x10'"},
        OptionsCase{"SeedEmpty", {"--seed", ""}, "bad tick count ''"},
        OptionsCase{"SeedMissing", {"-o", "x", "--seed"}, "--seed needs a value"},
        OptionsCase{"PatternTooShort", {"--pattern", "10101010"}, "bad pattern '10101010'"},
        OptionsCase{"PatternNotBinary", {"--pattern", "10101010x"}, "bad pattern"},
        OptionsCase{"LinkWithBadPattern",
                    {"--pattern", "#pattern=0101&tick=1"},
                    "pattern is not nine 0/1 flags"},
        OptionsCase{"LinkWithBadTick",
                    {"--pattern", "#pattern=010101010&tick=4294967296"},
                    "tick count is not one number"},
        OptionsCase{"LinkWithoutPattern", {"--pattern", "#tick=5"}, "names no pattern"},
        OptionsCase{"SeedAndPattern", {"--seed", "1", "--pattern", "111111111"}, "excludes"},
        OptionsCase{"PatternAndFrom", {"--from", "a.png", "--pattern", "111111111"}, "excludes"},
        OptionsCase{"SeedAndFrom", {"--from", "a.png", "--seed", "1"}, "excludes"},
        OptionsCase{"UnknownFormat", {"--format", "gif"}, "unknown format 'gif'"},
        // The library would also take the formats' numbers.
        OptionsCase{"FormatNumber", {"--format", "0"}, "unknown format '0'"},
        OptionsCase{"EmptyOutput", {"-o", ""}, "--output: the file name is empty"},
        OptionsCase{"EmptyFrom", {"--from", ""}, "--from: the file name is empty"},
        OptionsCase{"PatternTwice",
                    {"--pattern", "111111111", "--pattern", "000000000"},
                    "--pattern is given more than once"},
        OptionsCase{
            "OutputTwice", {"-o", "a.png", "--output=b.png"}, "--output is given more than once"},
        OptionsCase{"FormatTwice",
                    {"--format", "png", "--format", "svg"},
                    "--format is given more than once"},
        OptionsCase{"ShortWithEquals", {"-o=x.png"}, "-o FILE or --output=FILE"},
        // A list of nothing is refused as such, and never takes the next option for it.
        OptionsCase{"SeedOfCommas",
                    {"--seed", ",", "--format", "pattern"},
                    "option --seed: ',' is a list of no tick counts"},
        OptionsCase{"SeedEqualsCommas", {"--seed=,,"}, "',,' is a list of no tick counts"},
        OptionsCase{"SizeTooSmall", {"--size", "2"}, "bad size '2': expected a number of pixels"},
        OptionsCase{"SizeTooLarge", {"--size", "65537"}, "bad size '65537'"},
        OptionsCase{"SizeNotANumber", {"--size", "4k"}, "bad size '4k'"},
        OptionsCase{"SizeEmpty", {"--size", ""}, "bad size ''"},
        OptionsCase{"SizeTwice", {"--size", "9", "--size", "10"}, "--size is given more than once"},
        OptionsCase{"DepthZero", {"--depth", "0"}, "bad depth '0': expected a number of levels"},
        OptionsCase{"DepthTooDeep", {"--depth", "65"}, "bad depth '65'"},
        OptionsCase{"DepthWord", {"--depth", "automatic"}, "bad depth 'automatic'"},
        OptionsCase{"DpiZero", {"--dpi", "0"}, "bad resolution '0'"},
        OptionsCase{"DpiTooFine", {"--dpi", "100001"}, "bad resolution '100001'"},
        OptionsCase{"DpiTooFineBehindZeros", {"--dpi", "000000100001"}, "bad resolution"},
        OptionsCase{"QuietWithValue", {"--quiet=1"}, "--quiet takes no value"},
        OptionsCase{"ColoursOne",
                    {"--colours", "#ff0000"},
                    "bad colours '#ff0000': #ff0000 is not two colours"},
        OptionsCase{"ColoursWithoutHash",
                    {"--colours", "ff0000,#00ff00"},
                    "bad colours 'ff0000,#00ff00': ff0000 is not a colour written as #rrggbb"},
        OptionsCase{"ColoursShort", {"--colours=#f00,#0f0"}, "#f00 is not a colour"},
        OptionsCase{"ColoursNamed", {"--colours", "red,white"}, "red is not a colour"},
        OptionsCase{"ColoursSame",
                    {"--colours", "#AbCdEf,#abcdef"},
                    "the outline and the fill are the same colour, #abcdef"},
        OptionsCase{"ColoursTwice",
                    {"--colours", "#000001,#ffffff", "--colours", "#000002,#ffffff"},
                    "--colours is given more than once"},
        OptionsCase{"ColoursMissing", {"--colours"}, "--colours needs a value"},
        OptionsCase{"LinkColoursSame",
                    {"--pattern", "pattern=111111111&colours=ffffff,FFFFFF"},
                    "the link's colours are not two different colours"},
        OptionsCase{"LinkSizeTooLarge",
                    {"--pattern", "pattern=111111111&size=70000"},
                    "the link's size is not one number from 3 to 65536"},
        OptionsCase{"LinkDepthTwice",
                    {"--pattern", "pattern=111111111&depth=3&depth=3"},
                    "the link's depth is not one number from 1 to 64"},
        OptionsCase{"HelpWithValue", {"--help=1"}, "--help takes no value"},
        OptionsCase{"HelpAndBadOption", {"-h", "--bogus"}, "unknown option '--bogus'"},
        OptionsCase{"HelpAndBadSeed", {"--help", "--seed", "x"}, "bad tick count 'x'"},
        OptionsCase{"ControlCharactersEscaped", {"--format", "a\nb\x1b[31m"}, "'a\\nb\\x1b[31m'"},
        // CSI as one C1 character, and as the byte a Latin-1 terminal takes for it.
        OptionsCase{"C1ControlsEscaped",
                    {"--format",
                     "\xc2\x9b"
                     "2J\x9b"},
                    "'\\xc2\\x9b2J\\x9b'"}),
    [](const auto& test) { return std::string(test.param.name); });

// Both members are C strings, so a row cannot hold a NUL byte: the text would end there.
struct QuotedCase {
    const char* text;
    // The whole expected result, with the apostrophes that Quoted puts around the text.
    const char* quoted;
};

// What reaches the terminal stays text: no control character, C0 or C1, passes raw;
// printable characters of any script do.
TEST(Quoted, EscapesEveryControlCharacterAndNothingElse) {
    // The C1 controls are U+0080 to U+009F, in UTF-8 c2 80 to c2 9f; the no-break space after
    // them, c2 a0, must pass as it is. Newline and tab have short escapes, the other controls two
    // hexadecimal digits a byte. A literal is split where a letter such as b follows a hexadecimal
    // escape, since C++ would otherwise read that letter as one more digit.
    const QuotedCase cases[] = {
        {"plain.png", "'plain.png'"},
        {"a\nb\tc\rd\x7f", "'a\\nb\\tc\\x0dd\\x7f'"},
        {"it's\\", "'it\\'s\\\\'"},
        {"\xc2\x80|\xc2\x9b|\xc2\x9f", "'\\xc2\\x80|\\xc2\\x9b|\\xc2\\x9f'"},
        {"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8",
         "'\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8'"},
        // Bytes that are no UTF-8: lone, cut short, overlong, a surrogate.
        {"\x9b[2J", "'\\x9b[2J'"},
        {"end\xc3", "'end\\xc3'"},
        {"\xc0\x9b", "'\\xc0\\x9b'"},
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
        // The bidirectional controls, which would show a message's words in another order,
        // from U+202A to U+202E and U+2066 to U+2069; their neighbours pass.
        {"a\xe2\x80\xae"
         "b",
         "'a\\xe2\\x80\\xaeb'"},
        {"\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9", "'\\xe2\\x80\\xaa\\xe2\\x81\\xa6\\xe2\\x81\\xa9'"},
        {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "'\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa'"},
    };
    for (const QuotedCase& c : cases) {
        EXPECT_EQ(render::Quoted(c.text), c.quoted) << c.quoted;
    }
    // Escaped text keeps quotes and backslashes, so what Quoted made passes as it is.
    EXPECT_EQ(render::Escaped("it's a\\b\n\xc2\x9b"), "it's a\\b\\n\\xc2\\x9b");
    // The input ends in an apostrophe, so the quoted text holds a backslash before it as well as
    // those of the hexadecimal escapes. A second pass that escaped backslashes would double them
    // and garble a message built from quoted parts.
    const std::string quoted = render::Quoted("a\x1b\xc2\x9b'");
    EXPECT_EQ(render::Escaped(quoted), quoted);
}

// A value longer than a terminal's line is cut where a character begins, and the message
// says how much it shows: a 128 KiB pattern made a 131 KB line.
TEST(Quoted, CutsALongValueAndSaysSo) {
    // The expected texts are put together piece by piece: GCC 12 warns falsely of
    // overlapping copies in a chain of operator+ on temporaries.
    const auto quote = [](std::string text, const char* rest) {
        // The closing apostrophe comes with rest, because a shortened value has dots before it and
        // a note on the length after it.
        std::string quoted = "'";
        quoted += text;
        quoted += rest;
        return quoted;
    };
    // The limit itself: 48 bytes are shown whole, with no dots and no note.
    EXPECT_EQ(render::QuotedValue(std::string(48, 'x')), quote(std::string(48, 'x'), "'"));
    // 131,072 is 128 x 1024. The first 48 bytes stay, and the note gives the full length with its
    // thousands grouped.
    EXPECT_EQ(render::QuotedValue(std::string(131072, '1')),
              quote(std::string(48, '1'), "...' (the first 48 of 131,072 bytes)"));
    // 47 bytes, then a two-byte character across the cut.
    std::string across(47, 'a');
    // These two bytes are the 48th and the 49th. A cut after 48 would leave a lone c3, so the
    // value ends at 47; the full length is 47 + 2 + 10 = 59.
    across += "\xc3\xa9";
    across += std::string(10, 'b');
    EXPECT_EQ(render::QuotedValue(across),
              quote(std::string(47, 'a'), "...' (the first 47 of 59 bytes)"));
    // In the language set, its counts grouped as it groups them.
    const language_set::LanguageSet german("de");
    EXPECT_EQ(render::QuotedValue(std::string(131072, '1')),
              quote(std::string(48, '1'), "...' (die ersten 48 von 131.072 Bytes)"));
    render::Options options;
    std::string err;
    // A bound on the whole message rather than on the quoted value alone: the parser has to
    // shorten the value before it puts it into its own words.
    EXPECT_FALSE(render::ParseOptions({"--pattern", std::string(131072, '1')}, &options, &err));
    EXPECT_LT(err.size(), 200u) << err;
}

// SVG coordinates are written without floating point, as "%.1f" of x + 0.5 would.
TEST(PixelCentre, PrintsWhatPrintfPrints) {
    // The negative values are the delicate ones: -1 gives -0.5, whose minus sign an integer part
    // of 0 would lose, and -2 and -3 give -1.5 and -2.5. The two ends of the 32-bit range show
    // that adding the half does not overflow.
    for (const std::int64_t x :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{405}, std::int64_t{-1}, std::int64_t{-2},
          std::int64_t{-3}, std::int64_t{INT32_MAX}, std::int64_t{INT32_MIN}}) {
        char expected[32];
        // The reference value is exact: a double holds each 32-bit integer plus one half without
        // rounding. The longest text, -2147483647.5 for INT32_MIN, fits the buffer easily.
        std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(x) + 0.5);
        EXPECT_EQ(carpet::svg::PixelCentre(x), expected) << x;
    }
}

// GoogleTest builds a new fixture for each test, so each one gets a TempFolder object of its own
// and can judge by the folder's content what the output file left there.
class OutputFileTest : public testing::Test {
  protected:
    // The names come in whatever order the file system gives them, which is enough here: the
    // callers ask whether there are any and show the first one.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Has to stay ahead of dir_, which is initialised from it: members are built in the order of
    // their declaration.
    carpet_test::TempFolder folder_{"carpet-output-file-test"};
    const fs::path& dir_ = folder_.Path();
};

// The file is flushed before the rename, and its folder after it, so that the new name
// survives a power cut too.
TEST_F(OutputFileTest, FlushesTheFileThenTheFolderWithTheNewName) {
    const fs::path target = dir_ / "carpet.txt";
    // Recording begins before Open and ends after the block below, so a flush made while opening,
    // writing, committing or destroying the output would show up in events.
    sync_record = SyncRecord{true, target, {}};
    std::string err;
    {
        // Declared in a block of its own so that its destructor runs while recording is still on.
        render::OutputFile output;
        ASSERT_TRUE(output.Open(target.string(), &err)) << err;
        ASSERT_TRUE(output.Write("rectangles\n", &err)) << err;
        ASSERT_TRUE(output.Commit(&err)) << err;
    }
    sync_record.recording = false;
    // Compared as a whole: exactly two flushes, the file's first. The second entry finds the
    // target in place, so the rename came before the folder's flush.
    EXPECT_EQ(sync_record.events, (std::vector<std::string>{"file", "folder, the file in place"}));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "rectangles\n");
}

// A signal that arrives the moment the temporary file exists still removes it: the
// signals wait until the handler knows the file.
TEST_F(OutputFileTest, ASignalAsTheTemporaryFileAppearsRemovesIt) {
    // A fresh child for each signal, since a signal that does its work ends the process that
    // receives it.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        // The child inherits the folder's path and a copy of the globals, and the parent stays
        // alive to look at what is left.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so the parent's copy stays 0 and its own openat calls raise
            // nothing.
            signal_on_temporary = signal_number;
            render::OutputFile output;
            std::string err;
            // The result is ignored because the signal should end the child inside this call. If
            // Open does return, the child leaves with status 3, which the parent sees as a normal
            // exit and reports; _exit also keeps the child from running the rest of the test
            // program.
            output.Open((dir_ / "carpet.txt").string(), &err);
            ::_exit(3);
        }
        int status = 0;
        // Waited for before the folder is examined, so the child can no longer be in the middle of
        // removing its file.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have died of the signal itself. A handler that cleaned up and then called
        // exit would fail here, as would a different signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            << "signal " << signal_number << ", status " << status;
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(Entries().empty()) << Entries().front();
    }
}

}  // namespace

namespace {

TEST(PosterOptionsTest, SizeDepthDpiAndPdfAreTaken) {
    // The rows cover both ends of the accepted size, 3 and 65536, and the deepest level, 64; the
    // rows of refused values above begin one step outside, at 2, 65537 and 65.
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::int32_t> size;
        // Empty both when --depth is absent and when it is auto; depth_given tells the two apart.
        std::optional<std::int32_t> depth;
        // True for --depth=auto as well: the user spoke, although no number came of it.
        bool depth_given;
        // 300 in the rows that give no --dpi, so the default is checked with them.
        std::int32_t dpi;
        render::Format format;
    } cases[] = {
        {{"--size", "4096", "-o", "poster.PDF"}, 4096, std::nullopt, false, 300, Format::kPdf},
        {{"--size", "3", "--depth", "64", "--format", "svg"}, 3, 64, true, 300, Format::kSvg},
        {{"--size=65536", "--depth=auto", "--dpi", "600"},
         65536,
         std::nullopt,
         true,
         600,
         Format::kRects},
        {{"--depth", "007", "-q"}, std::nullopt, 7, true, 300, Format::kRects},
        // Numbers as the tick counts are taken, leading zeros and all; auto in any case, as
        // the windows take it.
        {{"--size", "0000000405", "--depth", "AUTO", "--dpi", "0000300"},
         405,
         std::nullopt,
         true,
         300,
         Format::kRects},
        {{"--depth", "Auto", "--dpi", "00000000000000000000072"},
         std::nullopt,
         std::nullopt,
         true,
         72,
         Format::kRects},
    };
    for (const auto& c : cases) {
        // New for each row, so a value from one command line cannot pass for the result of the
        // next.
        render::Options options;
        std::string err;
        ASSERT_TRUE(render::ParseOptions(c.arguments, &options, &err)) << err;
        EXPECT_EQ(options.size, c.size) << c.arguments[0];
        EXPECT_EQ(options.depth, c.depth) << c.arguments[0];
        EXPECT_EQ(options.depth_given, c.depth_given) << c.arguments[0];
        EXPECT_EQ(options.dpi, c.dpi) << c.arguments[0];
        EXPECT_EQ(options.format, c.format) << c.arguments[0];
    }
}

TEST(PosterOptionsTest, ColoursAreTakenInAnyCase) {
    const struct {
        std::vector<std::string> arguments;
        // Empty when --colours is absent. Black on white given outright is a value, equal to a
        // default Colours, and not the same as nothing given. The outline comes first, then the
        // fill, as 0xRRGGBB.
        std::optional<carpet::Colours> colours;
    } cases[] = {
        {{"--colours", "#1A2B3C,#fFeEdD"}, carpet::Colours{0x1A2B3C, 0xFFEEDD}},
        {{"--colours=#ffffff,#000000", "--size", "9"}, carpet::Colours{0xFFFFFF, 0x000000}},
        {{"--colours", "#000000,#ffffff"}, carpet::Colours{}},
        {{"--size", "9"}, std::nullopt},
    };
    for (const auto& c : cases) {
        render::Options options;
        std::string err;
        ASSERT_TRUE(render::ParseOptions(c.arguments, &options, &err)) << err;
        EXPECT_EQ(options.colours, c.colours) << c.arguments[0];
    }
}

// The size and depth of a link belong to the carpet it describes, so they are looked for in
// options.carpet and not in options.size and options.depth, which the options of those names fill.
TEST(PosterOptionsTest, ALinkNamesItsSizeAndDepth) {
    render::Options options;
    std::string err;
    ASSERT_TRUE(render::ParseOptions(
        {"--pattern", "https://example.org/carpet/#pattern=101010101&tick=9&size=300&depth=4"},
        &options, &err))
        << err;
    ASSERT_TRUE(options.carpet);
    EXPECT_EQ(options.carpet->size, 300);
    EXPECT_EQ(options.carpet->depth, 4);
    // The way back: the carpet read from the link writes the same fragment again, its parts in the
    // same order, without the address and the hash sign.
    EXPECT_EQ(carpet::LinkFragment(*options.carpet), "pattern=101010101&tick=9&size=300&depth=4");
}

}  // namespace
