// carpet-render end to end: the program run as a user runs it, on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "carpet/carpet.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/press_state.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/recording_canvas.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "temp_folder.hpp"

// Passed to posix_spawn, so the program inherits this process's environment, including the
// language variables that Environment sets around a run.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;  // the exit status, or 128 + the signal
    // Empty when standard output was a device or a descriptor of the test's own, because Wait
    // reads back regular files only.
    std::string out;
    std::string err;
    long peak_kib;  // the process's peak resident memory
};

// A missing file gives an empty string and not an error, so a test that expects content fails in
// its comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are in the
// file when the function returns. Opening a FIFO this way waits until something reads from it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// How a run's standard streams and signals are set up.
struct Streams {
    // Standard output: a file opened with these flags, or a descriptor of the test's own
    // (a pipe's end, a terminal).
    fs::path stdout_path;
    // The flags of a shell's ">". A test of ">>" sets O_APPEND and leaves O_TRUNC out.
    int stdout_flags = O_WRONLY | O_CREAT | O_TRUNC;
    // When this is 0 or more it takes precedence over stdout_path, and the test has to close its
    // own copy after spawning.
    int stdout_fd = -1;
    // Standard input, when not the test's own.
    fs::path stdin_path;
    // Standard error: a descriptor of the test's own (a terminal), else a file Wait reads.
    int stderr_fd = -1;
    // Signals the run should find ignored from its start, as a program under nohup finds SIGHUP.
    std::vector<int> ignored_signals;
};

class RenderTest : public testing::Test {
  protected:
    // Starts the program with these standard streams; standard error goes to a file of
    // the fixture's, which Wait reads.
    pid_t Spawn(const std::vector<std::string>& arguments, const Streams& streams) const {
        std::vector<std::string> words{CARPET_RENDER_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // argv points into the strings of words, so words must stay unchanged from here until the
        // program has been spawned.
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions are carried out in the child before the program starts, so this test's own
        // standard streams are not touched. Without a path the child shares the test's standard
        // input.
        if (!streams.stdin_path.empty()) {
            posix_spawn_file_actions_addopen(&actions, 0, streams.stdin_path.c_str(), O_RDONLY, 0);
        }
        // A descriptor duplicated with dup2 loses its close-on-exec flag. One opened with
        // O_CLOEXEC thus reaches the program as its standard output and under no other number.
        if (streams.stdout_fd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, streams.stdout_fd, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, streams.stdout_path.c_str(),
                                             streams.stdout_flags, 0644);
        }
        if (streams.stderr_fd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, streams.stderr_fd, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, (dir_ / ".stderr").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        // The run starts with the signals as a shell would leave them, whatever this
        // test program does with its own; those asked for are inherited as ignored.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t by_default;
        sigemptyset(&by_default);
        for (const int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&by_default, signal_number);
        }
        // Holds the old dispositions, with the same index as ignored_signals, so that they can be
        // put back after the spawn.
        std::vector<struct sigaction> previous(streams.ignored_signals.size());
        for (std::size_t i = 0; i < streams.ignored_signals.size(); ++i) {
            // A signal left in this set would be reset to its default action in the child, which
            // would undo the ignoring arranged just below.
            sigdelset(&by_default, streams.ignored_signals[i]);
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            // An ignored signal stays ignored across exec, so the test process ignores it for the
            // length of the spawn and the child inherits that.
            sigaction(streams.ignored_signals[i], &ignore, &previous[i]);
        }
        posix_spawnattr_setsigdefault(&attributes, &by_default);
        // Without this flag posix_spawn would not look at the set of default signals at all.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        for (std::size_t i = 0; i < streams.ignored_signals.size(); ++i) {
            // The child has its own dispositions by now. Restoring the test's at once keeps it
            // open to an interrupt while the run goes on.
            sigaction(streams.ignored_signals[i], &previous[i], nullptr);
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Starts the program; stdout goes to stdout_path unless another file is named.
    pid_t Start(const std::vector<std::string>& arguments, const fs::path& stdout_path) const {
        Streams streams;
        streams.stdout_path = stdout_path;
        return Spawn(arguments, streams);
    }

    // What the process wrote to stdout_path is read back unless that is a device.
    Outcome Wait(pid_t pid, const fs::path& stdout_path) const {
        int raw = 0;
        rusage usage{};
        // wait4 gives the resource usage of this one child. getrusage would give the largest peak
        // among the children waited for so far, which is useless for comparing two runs.
        wait4(pid, &raw, 0, &usage);
        // 128 plus the signal is how shells report such an end: a run killed by SIGTERM, signal
        // 15, has status 143.
        Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw),
                    fs::is_regular_file(stdout_path) ? ReadFile(stdout_path) : std::string(),
                    ReadFile(dir_ / ".stderr"), usage.ru_maxrss};
        // Taken away after it has been read, so that Entries shows only what the program and the
        // test made.
        fs::remove(dir_ / ".stderr");
        // Only the fixture's own capture file is deleted. A log or picture that a test used as
        // standard output stays for its later checks.
        if (stdout_path == dir_ / ".stdout") {
            fs::remove(stdout_path);
        }
        return run;
    }

    // Runs the program to its end with both output streams captured in files, so a large output
    // cannot fill a pipe and stall it.
    Outcome Render(const std::vector<std::string>& arguments) const {
        return Wait(Start(arguments, dir_ / ".stdout"), dir_ / ".stdout");
    }
    // The same with standard input read from stdin_path.
    Outcome Render(const std::vector<std::string>& arguments, const fs::path& stdin_path) const {
        Streams streams;
        streams.stdout_path = dir_ / ".stdout";
        streams.stdin_path = stdin_path;
        return Wait(Spawn(arguments, streams), streams.stdout_path);
    }

    // What the folder holds, but for the captured output.
    std::vector<std::string> Entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // The order of a directory listing is unspecified; sorted, it can be compared with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Entries() const { return Entries(dir_); }

    carpet_test::TempFolder folder_{"carpet-render-test"};
    const fs::path& dir_ = folder_.Path();
};

// The passes of successive presses with these ticks, drawn in-process.
carpet::RecordingCanvas Passes(const std::vector<std::uint32_t>& ticks,
                               std::vector<carpet::Pattern>* patterns = nullptr) {
    // The canvas, the random source and the pattern outlive the loop, so each tick goes on from
    // the state the one before it left. Passes({5489, 77}) is one history of two presses, not two
    // separate pictures.
    carpet::RecordingCanvas canvas;
    carpet::RandomSource source;
    carpet::Pattern pattern;
    for (const std::uint32_t tick : ticks) {
        carpet::RunPass(canvas, pattern, source, tick);
        if (patterns != nullptr) {
            // A copy taken after the pass, so patterns[1] is the pattern of the second press.
            patterns->push_back(pattern);
        }
    }
    return canvas;
}

// The rectangles of the rects format, read back.
std::vector<carpet::Rect> ParseRects(const std::string& text) {
    std::istringstream in(text);
    std::vector<carpet::Rect> rects;
    carpet::Rect r{};
    // Reading stops at the first thing that is not a number. A line cut short adds no rectangle,
    // so malformed output shows up as a shorter list.
    while (in >> r.X1 >> r.Y1 >> r.X2 >> r.Y2) {
        rects.push_back(r);
    }
    return rects;
}

// A failed decode leaves the size at 0 with no pixels, which is why the tests compare the sizes or
// pixels and do not ask for an error.
struct Decoded {
    int width = 0, height = 0;
    std::vector<carpet::Pixel> pixels;
};

Decoded DecodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded decoded;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return decoded;
    }
    // The format is set between the two library calls. PNG_IMAGE_SIZE is computed from it, and the
    // library then turns palette entries into three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        return decoded;
    }
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        decoded.pixels.push_back(carpet::Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
    }
    return decoded;
}

// The expected picture of one pattern, drawn by the core library, for comparison with what the
// program's file decodes to.
carpet::RasterCanvas AreaOf(const carpet::Pattern& pattern) {
    carpet::RasterCanvas area;
    carpet::DrawPicture(area, pattern);
    return area;
}

TEST_F(RenderTest, RectsOfOneSeedFollowTheClosedCount) {
    std::vector<carpet::Pattern> patterns;
    const auto expected = Passes({5489}, &patterns);
    // Two spellings of one request: the format named with standard output implied, and standard
    // output named with the format implied.
    for (const auto& arguments : {std::vector<std::string>{"--seed", "5489", "--format", "rects"},
                                  std::vector<std::string>{"--seed=5489", "-o", "-"}}) {
        const Outcome run = Render(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ParseRects(run.out), expected.Rects());
        // Counting line ends as well catches text that ParseRects would silently stop at, and
        // rectangles that share a line.
        const long lines = std::count(run.out.begin(), run.out.end(), '\n');
        EXPECT_EQ(lines, carpet::RectangleCount(patterns[0].CountOn()));
    }
}

TEST_F(RenderTest, SeveralSeedsRunAsSuccessivePresses) {
    // 4294967295 is the complement of 0: the second pass continues the first's sequence.
    std::mt19937 reference(0u);
    std::string expected;
    for (int pass = 0; pass < 2; ++pass) {
        // Nine draws make one pattern, a flag for each. The reference generator is not seeded
        // again between the passes, so the second takes draws 10 to 18.
        for (int i = 0; i < 9; ++i) {
            expected += reference() > 0x80000000u ? '1' : '0';
        }
        expected += '\n';
    }
    const Outcome run = Render({"--seed", "0,4294967295", "--format", "pattern"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    const Outcome rects = Render({"--seed", "0,4294967295,17"});
    ASSERT_EQ(rects.status, 0) << rects.err;
    // The third tick is not the complement of the one before it. Passes works out in-process what
    // then follows, and the program has to agree.
    EXPECT_EQ(ParseRects(rects.out), Passes({0, 4294967295u, 17}).Rects());
}

TEST_F(RenderTest, PatternOptionDrawsThatPattern) {
    const Outcome run = Render({"--pattern", "000010000"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With only the centre flag on there is one square a level, each a third as wide as the last:
    // 1 to 406 is 405, then 135, 45, 15 and 5.
    EXPECT_EQ(run.out,
              "1 1 406 406\n136 136 271 271\n181 181 226 226\n196 196 211 211\n201 201 206 206\n");
    EXPECT_EQ(Render({"--pattern", "111000111", "--format", "pattern"}).out, "111000111\n");
}

// A shared link to the page draws its carpet, and the picture's recipe keeps the link's
// tick count, as the page's own picture of it would.
TEST_F(RenderTest, PatternOptionTakesALinkToThePage) {
    const std::string link = "http://127.0.0.1:8000/index.html#pattern=010111010&tick=77";
    for (const char* extension : {".png", ".svg"}) {
        fs::path picture = dir_ / "shared";
        picture += extension;
        const Outcome run = Render({"--pattern", link, "-o", picture.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string bytes = ReadFile(picture);
        if (std::string(extension) == ".png") {
            EXPECT_TRUE(DecodePng(picture).pixels ==
                        AreaOf(*carpet::Pattern::FromBits("010111010")).Pixels());
            // The length 20 counts 17 letters and spaces, the null and two digits; without it the
            // string would end at the null. The literal is split because "\077" would be read as a
            // single octal character.
            EXPECT_NE(bytes.find(std::string("Carpet Tick Count\0"
                                             "77",
                                             20)),
                      std::string::npos);
        } else {
            EXPECT_NE(bytes.find("key=\"Carpet Tick Count\" value=\"77\""), std::string::npos);
        }
    }
    EXPECT_EQ(Render({"--pattern", "#pattern=100000001", "--format", "pattern"}).out,
              "100000001\n");
}

TEST_F(RenderTest, PngIsAPaletteImageOfTheAreaWithTheRecipe) {
    const fs::path png = dir_ / "carpet.png";
    const Outcome run = Render({"--seed", "5489,77", "-o", png.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    carpet::RasterCanvas expected;
    const carpet::RecordingCanvas passes = Passes({5489, 77});
    // Both passes go onto one canvas, so the second press is drawn over the first, as the program
    // should draw it.
    for (const auto& r : passes.Rects()) {
        expected.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
    }
    const Decoded decoded = DecodePng(png);
    ASSERT_EQ(decoded.width, carpet::kAreaWidth);
    ASSERT_EQ(decoded.height, carpet::kAreaHeight);
    EXPECT_TRUE(decoded.pixels == expected.Pixels());
    // Also shows that no temporary file is left beside the picture.
    EXPECT_EQ(Entries(), std::vector<std::string>{"carpet.png"});

    const std::string bytes = ReadFile(png);
    // In a PNG, 8 bytes of signature, 4 of length, 4 of type, 4 of width and 4 of height come
    // first, which puts the bit depth at byte 24 and the colour type at byte 25.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 2) << "bit depth";
    EXPECT_EQ(bytes[25], 3) << "colour type: palette";
    std::vector<carpet::Pattern> patterns;
    Passes({5489, 77}, &patterns);
    // After two presses the recipe names the pattern of the last one, patterns[1]. The 15 bytes
    // are the key's 14 and the null after it.
    EXPECT_NE(bytes.find(std::string("Carpet Pattern\0", 15) + patterns[1].ToBits()),
              std::string::npos);
    // The tick count belongs to the last press too: 77, not 5489.
    EXPECT_NE(bytes.find(std::string("Carpet Tick Count\0"
                                     "77",
                                     20)),
              std::string::npos);
    // 23 bytes are "Software", its null and "carpet-render " with the blank. The version after it
    // is left open, so this check outlives a new release.
    EXPECT_NE(bytes.find(std::string("Software\0carpet-render ", 23)), std::string::npos);
}

TEST_F(RenderTest, SvgHasTheBackgroundEveryRectangleCrispAndTheRecipe) {
    const fs::path svg = dir_ / "carpet.svg";
    const Outcome run = Render({"--pattern", "000010000", "-o", svg.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadFile(svg);
    EXPECT_NE(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"560\" height=\"485\""),
              std::string::npos);
    EXPECT_NE(text.find("shape-rendering=\"crispEdges\""), std::string::npos);
    EXPECT_NE(text.find("<rect width=\"560\" height=\"485\" fill=\"#f0f0f0\"/>"),
              std::string::npos);
    // The rectangle from 1 to 406 fills pixels 1 to 405. SVG gets the centre of the first, 1.5,
    // and the distance to the centre of the last, 404. In the same way 136 to 271 becomes 136.5
    // and 134.
    EXPECT_NE(text.find("<rect x=\"1.5\" y=\"1.5\" width=\"404\" height=\"404\"/>\n"
                        "<rect x=\"136.5\" y=\"136.5\" width=\"134\" height=\"134\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("key=\"Carpet Pattern\" value=\"000010000\""), std::string::npos);
    std::size_t rects = 0;
    // The search goes on one character after each match; starting at the match itself would find
    // it again for ever.
    for (std::size_t at = text.find("<rect"); at != std::string::npos;
         at = text.find("<rect", at + 1)) {
        ++rects;
    }
    // One rectangle is the background, and five are the squares of a pattern with a single flag
    // on.
    EXPECT_EQ(rects, 1u + 5u);
}

TEST_F(RenderTest, WithoutSeedDrawsOnePassAtTheCurrentTick) {
    const Outcome run = Render({"--format", "pattern"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The seed is the clock, so the flags cannot be foretold. The test settles for the form: nine
    // flags and a newline make ten bytes.
    ASSERT_EQ(run.out.size(), 10u);
    EXPECT_TRUE(carpet::Pattern::FromBits(run.out.substr(0, 9)));
}

TEST_F(RenderTest, HelpAndVersionAreWrittenAndChecked) {
    const Outcome help = Render({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: carpet-render", 0), 0u);
    // Every line fits an 80-column terminal; the last ones say where to go.
    std::istringstream lines(help.out);
    std::vector<std::string> help_lines;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << line;
        help_lines.push_back(line);
    }
    ASSERT_GE(help_lines.size(), 2u);
    EXPECT_EQ(help_lines[help_lines.size() - 2].rfind("Home page: <https://", 0), 0u);
    EXPECT_EQ(help_lines.back().rfind("Report bugs to: <https://", 0), 0u);
    // Where an edited carpet's link comes from: a paragraph of its own before the links.
    const std::string edited(carpet::texts::Get(carpet::texts::Text::kRenderHelpEdited));
    EXPECT_NE(help.out.find("\n\n" + edited + "\nHome page: "), std::string::npos) << help.out;

    // The lines GNU programs print: name and version, copyright, licence, no warranty.
    const Outcome version = Render({"--version"});
    EXPECT_EQ(version.status, 0);
    std::istringstream version_lines(version.out);
    std::vector<std::string> words;
    for (std::string line; std::getline(version_lines, line);) {
        words.push_back(line);
    }
    ASSERT_EQ(words.size(), 5u) << version.out;
    EXPECT_EQ(words[0], carpet::recipe::Software("carpet-render"));
    EXPECT_EQ(words[1].rfind("Copyright (C) 2026 ", 0), 0u) << words[1];
    EXPECT_EQ(words[2].rfind("License MIT", 0), 0u) << words[2];
    EXPECT_NE(words[3].find("free software"), std::string::npos) << words[3];
    EXPECT_NE(words[4].find("NO WARRANTY"), std::string::npos) << words[4];

    // A failed write is a failure, for help as for a picture.
    for (const char* option : {"--help", "--version"}) {
        const Outcome full = Wait(Start({option}, "/dev/full"), "/dev/full");
        EXPECT_EQ(full.status, 2) << option;
        EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    }
}

// The environment's language for a run, and the one before it again afterwards.
class Environment {
  public:
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> variables) {
        // All four are cleared first. gettext asks LANGUAGE before LC_ALL, then LC_MESSAGES, then
        // LANG, so one left over from the developer's shell could override what a case sets.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may no longer be valid once the
            // variable is changed.
            saved_.emplace_back(
                name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
            unsetenv(name);
        }
        for (const auto& [name, value] : variables) {
            setenv(name, value, 1);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            // A variable that was absent is removed again and not left set to an empty text.
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    }
    // A copy would restore the variables a second time, at a moment nobody chose.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(RenderTest, HelpAndErrorsAreInTheEnvironmentsLanguage) {
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> variables;
        std::string help_starts;
        std::string error;    // of --size 2
        std::string licence;  // --version's line after the copyright
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}},
         "Aufruf: carpet-render",
         "carpet-render: --size: ung\u00fcltige Gr\u00f6\u00dfe '2': erwartet wird eine "
         "Pixelzahl von 3 bis 65536 (siehe carpet-render --help)\n",
         "Lizenz MIT: <https://opensource.org/licenses/MIT>."},
        {{{"LANGUAGE", "zh_CN:de"}, {"LANG", "de_DE.UTF-8"}},
         "\u7528\u6cd5\uff1acarpet-render",
         "carpet-render: --size: \u5c3a\u5bf8 '2' \u6709\u8bef\uff1a\u5e94\u4e3a 3 \u5230 "
         "65536 \u4e4b\u95f4\u7684\u50cf\u7d20\u6570\uff08\u53c2\u89c1 carpet-render "
         "--help\uff09\n",
         "\u8bb8\u53ef\u8bc1 MIT\uff1a<https://opensource.org/licenses/MIT>\u3002"},
        // No catalogue for Swedish, and none asked for under the C locale: English.
        {{{"LANG", "sv_SE.UTF-8"}},
         "Usage: carpet-render",
         "carpet-render: --size: bad size '2': expected a number of pixels from 3 to 65536 "
         "(see carpet-render --help)\n",
         "License MIT: <https://opensource.org/licenses/MIT>."},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "C"}},
         "Usage: carpet-render",
         "carpet-render: --size: bad size '2': expected a number of pixels from 3 to 65536 "
         "(see carpet-render --help)\n",
         "License MIT: <https://opensource.org/licenses/MIT>."},
    };
    for (const auto& c : cases) {
        const Environment environment(c.variables);
        const Outcome help = Render({"--help"});
        EXPECT_EQ(help.out.rfind(c.help_starts, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("<https://"), std::string::npos) << help.out;
        const Outcome refused = Render({"--size", "2"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, c.error);
        std::istringstream version(Render({"--version"}).out);
        std::string line;
        for (int i = 0; i < 3; ++i) {
            std::getline(version, line);
        }
        EXPECT_EQ(line, c.licence);
    }
    // A failed write to standard output, named or not, in the language's words.
    const Environment german({{"LANG", "de_DE.UTF-8"}});
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{}, std::vector<std::string>{"-o", "-"}}) {
        std::vector<std::string> arguments{"--pattern", "111101111", "--format", "rects"};
        arguments.insert(arguments.end(), output.begin(), output.end());
        const Outcome full = Wait(Start(arguments, "/dev/full"), "/dev/full");
        EXPECT_EQ(full.status, 2);
        EXPECT_NE(full.err.find("kann nicht auf die Standardausgabe schreiben"), std::string::npos)
            << full.err;
        EXPECT_EQ(full.err.find("standard output"), std::string::npos) << full.err;
    }
}

TEST_F(RenderTest, ErrorsAreOneLineWithStatus2AndWriteNothing) {
    // A bad value, and a file name that cannot be written, both with control characters
    // of both kinds: C0 and C1 (CSI as U+009B).
    const std::string controls =
        "\n\x1b[2J\xc2\x9b"
        "2J";
    // The first command line is refused for its format although its output could be written. The
    // second is accepted as options and fails on opening, because the folder "missing" does not
    // exist.
    for (const auto& arguments :
         {std::vector<std::string>{"--format", "gif" + controls, "-o", (dir_ / "out.png").string()},
          std::vector<std::string>{"-o",
                                   (dir_ / "missing" / ("a" + controls + ".png")).string()}}) {
        const Outcome run = Render(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("carpet-render: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("\xc2\x9b"), std::string::npos) << run.err;
        // The two bytes of U+009B must be spelled out as text, followed by the harmless "2J".
        // Dropping them silently would not pass.
        EXPECT_NE(run.err.find("\\xc2\\x9b2J"), std::string::npos) << run.err;
        EXPECT_TRUE(Entries().empty());
    }
}

// All that is left to read from a descriptor: a FIFO's or a terminal's end.
std::string Drain(int fd) {
    std::string bytes;
    char block[4096];
    while (true) {
        // This blocks while a writer still has the other end open, unless the descriptor is
        // non-blocking. On Linux a terminal's master fails with EIO once its slave side is closed
        // everywhere, and that counts as the end too.
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {  // the end, nothing more for now, or a terminal hung up
            return bytes;
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
}

// Where a run writes, and what the test keeps of it.
struct Target {
    // After the picture's options: "-o NAME", or nothing.
    std::vector<std::string> arguments;
    // Left at its defaults it has no path for standard output; the test body then fills in the
    // fixture's capture file.
    Streams streams;
    // The test's end of a FIFO or a terminal, read after the run.
    int keep_fd = -1;
};

// The two steps are plain function pointers, so the lambdas that fill them cannot capture
// anything. What prepare makes reaches check through the folder and keep_fd alone.
struct TargetCase {
    const char* name;
    // Makes the target in the test's folder.
    Target (*prepare)(const fs::path& dir);
    int status;
    // Words of the one line on standard error; none when null.
    const char* error;
    // What is there afterwards, given what "-o -" writes.
    void (*check)(const fs::path& dir, int keep_fd, const std::string& expected);
    // Placed last so that the cases that write rectangles can leave it out.
    const char* format = "rects";
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

Target WriteTo(const fs::path& path) {
    // The streams stay at their defaults, and -1 means there is no descriptor for the test to read
    // or close afterwards.
    return Target{{"-o", path.string()}, {}, -1};
}

// A pseudo-terminal's two ends, the test at the master side; false when there is none.
bool OpenTerminal(int* master, int* slave) {
    // Both ends are marked close-on-exec further down. The program then holds only the copy made
    // for its own stream, and the end of the run closes the terminal's last user.
    if (::openpty(master, slave, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    // Bytes as they are: no newline made a carriage return and a newline.
    termios raw{};
    ::tcgetattr(*slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(*slave, TCSANOW, &raw);
    ::fcntl(*master, F_SETFD, FD_CLOEXEC);
    ::fcntl(*slave, F_SETFD, FD_CLOEXEC);
    return true;
}

// A terminal that passes bytes as they are, with the test at its master side.
Target Terminal(std::vector<std::string> arguments) {
    int master = -1, slave = -1;
    if (!OpenTerminal(&master, &slave)) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        // The failure is already recorded, and an empty target lets the test body go on without a
        // descriptor that does not exist.
        return Target{};
    }
    Target target{std::move(arguments), {}, master};
    // The slave side becomes the program's standard output while the test keeps the master. The
    // test body closes its own slave after the spawn, so that draining the master comes to an end.
    target.streams.stdout_fd = slave;
    return target;
}

mode_t Umask() {
    // The mask can be read only by setting it, so it is set to 0 and put straight back. A file
    // created by another thread in between would get no mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The order in an entry is name, prepare, exit status, words of the error, check and, where it is
// not rects, the format. The last argument of check is what "-o -" wrote in the same format.
const TargetCase kTargets[] = {
    {"NewName", [](const fs::path& dir) { return WriteTo(dir / "new.txt"); }, 0, nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         EXPECT_EQ(ReadFile(dir / "new.txt"), expected);
         // With a umask of 022 this is 0644. mkostemp creates its file with mode 0600, so the
         // right mode has to be given to the temporary file separately.
         EXPECT_EQ(fs::status(dir / "new.txt").permissions(),
                   static_cast<fs::perms>(0666 & ~Umask()));
     }},
    {"ExistingFileKeepsItsMode",
     [](const fs::path& dir) {
         WriteFile(dir / "private.txt", "old");
         // 0600 differs from what a new file gets under the usual umask, so a replacement that
         // took the default mode would be noticed.
         fs::permissions(dir / "private.txt", static_cast<fs::perms>(0600));
         return WriteTo(dir / "private.txt");
     },
     0, nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         EXPECT_EQ(ReadFile(dir / "private.txt"), expected);
         EXPECT_EQ(fs::status(dir / "private.txt").permissions(), static_cast<fs::perms>(0600));
     }},
    {"SymbolicLinkStaysItsTargetIsReplaced",
     [](const fs::path& dir) {
         fs::create_directories(dir / "real");
         WriteFile(dir / "real" / "target.txt", "old");
         // The link is relative and is resolved from the folder it lies in, not from the program's
         // working directory.
         fs::create_symlink("real/target.txt", dir / "link.txt");
         return WriteTo(dir / "link.txt");
     },
     0, nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         // Renaming onto the link's own name would turn it into a regular file and leave the old
         // text in the target. These two checks rule out both.
         EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
         EXPECT_EQ(ReadFile(dir / "real" / "target.txt"), expected);
     }},
    {"DanglingLinkMakesItsTarget",
     [](const fs::path& dir) {
         fs::create_directories(dir / "real");
         // Its target does not exist yet, though the folder does, so following the link has to
         // work without a file at the end of it.
         fs::create_symlink("real/dangling.txt", dir / "dangling.txt");
         return WriteTo(dir / "dangling.txt");
     },
     0, nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
         EXPECT_EQ(ReadFile(dir / "real" / "dangling.txt"), expected);
     }},
    // The most a folder allows: the temporary file's name is shorter.
    {"NameOf255Bytes", [](const fs::path& dir) { return WriteTo(dir / std::string(255, 'n')); }, 0,
     nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         EXPECT_EQ(ReadFile(dir / std::string(255, 'n')), expected);
     }},
    {"FifoIsWrittenNotReplaced",
     [](const fs::path& dir) {
         ::mkfifo((dir / "fifo").c_str(), 0600);
         Target target = WriteTo(dir / "fifo");
         // The reading end is opened before the run, without blocking, since otherwise each side
         // would wait for the other. Nothing reads until the run has ended, so the output must fit
         // the pipe's buffer, as these five short lines do.
         target.keep_fd = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         return target;
     },
     0, nullptr,
     [](const fs::path& dir, int fifo, const std::string& expected) {
         EXPECT_EQ(Drain(fifo), expected);
         EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
     }},
    {"DevNull", [](const fs::path&) { return WriteTo("/dev/null"); }, 0, nullptr,
     [](const fs::path&, int, const std::string&) {
         // For root a rename over /dev/null would succeed and put a regular file in its place, so
         // the device must still be one afterwards.
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
     }},
    {"FullDevice", [](const fs::path&) { return WriteTo("/dev/full"); }, 2,
     "No space left on device",
     [](const fs::path&, int, const std::string&) {
         EXPECT_TRUE(fs::is_character_file("/dev/full"));
     }},
    // "... -o /dev/stdout >> log" adds to the log, as "-o -" does.
    {"DevStdoutAppendsToTheFileBehindIt",
     [](const fs::path& dir) {
         WriteFile(dir / "log", "earlier\n");
         Target target = WriteTo("/dev/stdout");
         target.streams.stdout_path = dir / "log";
         // Neither O_CREAT nor O_TRUNC: the log exists and its first line has to survive.
         target.streams.stdout_flags = O_WRONLY | O_APPEND;
         return target;
     },
     0, nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         EXPECT_EQ(ReadFile(dir / "log"), "earlier\n" + expected);
     }},
    // "{ echo earlier; carpet-render -o /proc/self/fd/1; } > log": where the shared
    // offset is, so that what comes after the run follows it.
    {"OwnDescriptorWritesAtItsOffset",
     [](const fs::path& dir) {
         const int log =
             ::open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
         // This leaves the shared offset at 8. Opening the file anew through /proc would start at
         // 0 and overwrite "earlier", so the program has to write through the descriptor it was
         // given.
         [[maybe_unused]] const ssize_t written = ::write(log, "earlier\n", 8);
         Target target = WriteTo("/proc/self/fd/1");
         target.streams.stdout_fd = log;
         return target;
     },
     0, nullptr,
     [](const fs::path& dir, int, const std::string& expected) {
         EXPECT_EQ(ReadFile(dir / "log"), "earlier\n" + expected);
     }},
    // Standard input is a file opened for reading: it is never opened anew to be written.
    {"DevStdinThatIsAnInputFile",
     [](const fs::path& dir) {
         WriteFile(dir / "input", "keep me\n");
         Target target = WriteTo("/dev/stdin");
         // The descriptor is opened for reading only, so writing through it fails with EBADF, the
         // error this case expects.
         target.streams.stdin_path = dir / "input";
         return target;
     },
     2, "Bad file descriptor",
     [](const fs::path& dir, int, const std::string&) {
         EXPECT_EQ(ReadFile(dir / "input"), "keep me\n");
     }},
    {"Directory",
     [](const fs::path& dir) {
         fs::create_directories(dir / "folder");
         return WriteTo(dir / "folder");
     },
     2, "Is a directory",
     [](const fs::path& dir, int, const std::string&) {
         EXPECT_TRUE(fs::is_directory(dir / "folder"));
         // Empty as well, so no temporary file was put into the folder that was named as the
         // output.
         EXPECT_TRUE(fs::is_empty(dir / "folder"));
     }},
    // Permissions stop everyone but root; /proc takes no new files from anyone.
    {"FolderThatCannotBeWritten",
     [](const fs::path& dir) {
         fs::create_directories(dir / "locked");
         // 0500 lets the owner list and enter the folder but not create a file in it.
         fs::permissions(dir / "locked", static_cast<fs::perms>(0500));
         return WriteTo(::geteuid() == 0 ? fs::path("/proc/carpet-test.txt")
                                         : dir / "locked" / "carpet-test.txt");
     },
     2, "cannot write",
     [](const fs::path& dir, int, const std::string&) {
         EXPECT_TRUE(fs::is_empty(dir / "locked"));
     }},
    {"Socket",
     [](const fs::path& dir) {
         const fs::path path = dir / "socket";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // One byte less than the field is copied, and as the struct starts out zeroed the path
         // keeps its terminating null.
         path.string().copy(address.sun_path, sizeof address.sun_path - 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::listen(fd, 1);
         Target target = WriteTo(path);
         // Keeps the listening socket open until the checks are done.
         target.keep_fd = fd;
         return target;
     },
     2, "it is a socket",
     [](const fs::path& dir, int, const std::string&) {
         EXPECT_TRUE(fs::is_socket(dir / "socket"));
     }},
    // "... | head -c 10": a reader that has gone is a failed write, not a silent death.
    {"PipeWithoutReader",
     [](const fs::path&) {
         int ends[2];
         EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
         ::close(ends[0]);
         // Only the writing end goes to the program, and nobody reads. Spawn puts SIGPIPE back to
         // its default, which would kill the program, so it has to deal with the signal itself to
         // reach the error message and status 2.
         Target target;
         target.streams.stdout_fd = ends[1];
         return target;
     },
     2, "cannot write to standard output: Broken pipe", nullptr},
    // As gzip keeps compressed data from a terminal, unless standard output is named.
    {"PngNotToATerminal", [](const fs::path&) { return Terminal({}); }, 2,
     "not written to a terminal",
     [](const fs::path&, int terminal, const std::string&) { EXPECT_EQ(Drain(terminal), ""); },
     "png"},
    {"PngToATerminalWhenNamed",
     [](const fs::path&) {
         // Naming "-o -" counts as asking for binary data on the terminal, so the same PNG that is
         // refused above is written here.
         return Terminal({"-o", "-"});
     },
     0, nullptr,
     [](const fs::path&, int terminal, const std::string& expected) {
         // The binary comparison works because OpenTerminal put the terminal into raw mode;
         // otherwise each newline byte in the PNG would gain a carriage return.
         EXPECT_EQ(Drain(terminal), expected);
     },
     "png"},
    {"TextToATerminal", [](const fs::path&) { return Terminal({}); }, 0, nullptr,
     [](const fs::path&, int terminal, const std::string& expected) {
         EXPECT_EQ(Drain(terminal), expected);
     }},
    {"SvgToATerminal", [](const fs::path&) { return Terminal({}); }, 0, nullptr,
     [](const fs::path&, int terminal, const std::string& expected) {
         EXPECT_EQ(Drain(terminal), expected);
     },
     "svg"},
};

class RenderTarget : public RenderTest, public testing::WithParamInterface<TargetCase> {};

// Where the output goes: replaced whole through a temporary file, written where a
// descriptor writes, written directly when it is no regular file, or refused in one
// line; never a stray temporary file left behind.
TEST_P(RenderTarget, IsWrittenAsItShouldBeOrRefused) {
    const TargetCase& c = GetParam();
    std::vector<std::string> arguments{"--pattern=000010000", std::string("--format=") + c.format};
    std::vector<std::string> to_stdout = arguments;
    // A copy of the arguments, so that "-o -" does not reach the run under test. The reference is
    // made before prepare fills the folder.
    to_stdout.insert(to_stdout.end(), {"-o", "-"});
    const Outcome reference = Render(to_stdout);
    ASSERT_EQ(reference.status, 0) << reference.err;

    Target target = c.prepare(dir_);
    arguments.insert(arguments.end(), target.arguments.begin(), target.arguments.end());
    // Holds for cases that say nothing about standard output. Cases with a descriptor keep the
    // empty path, and Wait then reads nothing back.
    if (target.streams.stdout_fd < 0 && target.streams.stdout_path.empty()) {
        target.streams.stdout_path = dir_ / ".stdout";
    }
    const pid_t pid = Spawn(arguments, target.streams);
    // As long as the test held its own copy, a terminal would not report its end and Drain would
    // wait for ever.
    if (target.streams.stdout_fd >= 0) {
        ::close(target.streams.stdout_fd);
    }
    const Outcome run = Wait(pid, target.streams.stdout_path);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.error != nullptr) {
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
        EXPECT_EQ(run.err, "");
    }
    // Goes into subfolders too, so that a temporary file left beside a link's target in "real" is
    // found.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
        EXPECT_NE(entry.path().filename().string().rfind(".carpet-", 0), 0u)
            << "a temporary file was left: " << entry.path();
    }
    if (c.check != nullptr) {
        // Runs after the process has ended, so a FIFO or terminal holds its complete output by
        // then.
        c.check(dir_, target.keep_fd, reference.out);
    }
    if (target.keep_fd >= 0) {
        ::close(target.keep_fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderTarget, testing::ValuesIn(kTargets),
                         [](const auto& test) { return std::string(test.param.name); });

std::string SeedList(int passes) {
    // Builds "0,1,2" for three passes: the ticks from 0 to passes - 1, so the caller can run the
    // same presses in-process.
    std::string seeds = "0";
    for (int i = 1; i < passes; ++i) {
        seeds += ',';
        seeds += std::to_string(i);
    }
    return seeds;
}

// Waits for the run's temporary file to appear in folder; false if the run ends first.
bool AwaitTemporary(const fs::path& folder, pid_t pid) {
    // 20,000 rounds with 200 microseconds of sleep in each: at least four seconds before giving
    // up.
    for (int i = 0; i < 20000; ++i) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind(".carpet-", 0) == 0) {
                return true;
            }
        }
        siginfo_t ended{};
        // WNOWAIT leaves an ended child to be collected, so that Wait can still get its status and
        // usage. With WNOHANG the call returns at once, and si_pid keeps the 0 it was set to while
        // the child runs.
        if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            ended.si_pid != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// SIGINT, SIGTERM or SIGHUP while a large output is being written: the temporary file
// goes with the process, and the target is not created; but a signal the run inherited
// as ignored (nohup, a caller's trap) stays ignored, and the run ends as it would have.
TEST_F(RenderTest, SignalsRemoveTheTemporaryFileUnlessIgnored) {
    // The numbers 0 to 19,999 have 88,890 digits and 19,999 commas between them, 108,889 bytes in
    // one argument.
    const std::string seeds = SeedList(20000);  // within the 128 kB an argument may take
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path target = dir_ / "big.txt";
        const pid_t pid = Start({"--seed", seeds, "-o", target.string()}, dir_ / ".stdout");
        // The signal must arrive in the middle of writing. Without this wait it could come before
        // the file exists and the test would prove nothing.
        ASSERT_TRUE(AwaitTemporary(dir_, pid)) << "no temporary file appeared";
        ::kill(pid, signal_number);
        const Outcome run = Wait(pid, dir_ / ".stdout");
        // Wait gives this value for a process that the signal itself ended.
        EXPECT_EQ(run.status, 128 + signal_number);
        EXPECT_TRUE(Entries().empty()) << Entries().front();
    }

    // Fewer passes than above, since these runs have to go on to their end.
    const int passes = 4000;
    long lines = 0;
    carpet::PressState presses;
    for (int tick = 0; tick < passes; ++tick) {
        // Presses the ticks 0 to 3999, as SeedList lists them, and adds up the rectangles. The sum
        // is the number of lines a complete file must have.
        presses.Press(static_cast<std::uint32_t>(tick));
        lines += carpet::RectangleCount(presses.Pattern().CountOn());
    }
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path target = dir_ / "big.txt";
        Streams streams;
        streams.stdout_path = dir_ / ".stdout";
        streams.ignored_signals = {signal_number};
        const pid_t pid = Spawn({"--seed", SeedList(passes), "-o", target.string()}, streams);
        // Not an ASSERT: a quick run may be over before its temporary file is seen. No signal is
        // sent then, and the checks below hold all the same.
        if (AwaitTemporary(dir_, pid)) {
            ::kill(pid, signal_number);
        }
        const Outcome run = Wait(pid, dir_ / ".stdout");
        EXPECT_EQ(run.status, 0) << "signal " << signal_number << ": " << run.err;
        const std::string written = ReadFile(target);
        // A complete count shows that the signal did not cut the output short.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), lines);
        EXPECT_EQ(Entries(), std::vector<std::string>{"big.txt"});
        // Removed so that the next signal starts without a target and cannot pass on this round's
        // file.
        fs::remove(target);
    }
}

// The folder renamed while the picture is written: the picture is put in place in the
// folder where it is now, or a signal removes the temporary file from there; nothing is
// left behind either way.
TEST_F(RenderTest, AFolderRenamedDuringTheWriteGetsThePictureAndNoTemporaryFile) {
    for (const int signal_number : {0, SIGTERM}) {
        const fs::path before = dir_ / "s";
        const fs::path after = dir_ / "s2";
        fs::create_directory(before);
        const pid_t pid =
            Start({"--pattern", "111101111", "--size", "65536", "-o", (before / "o.png").string()},
                  dir_ / ".stdout");
        ASSERT_TRUE(AwaitTemporary(before, pid)) << "no temporary file appeared";
        // Held still while the folder moves, so that the move falls within the write.
        ::kill(pid, SIGSTOP);
        siginfo_t state{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &state, WSTOPPED | WEXITED | WNOWAIT), 0);
        ASSERT_EQ(state.si_code, CLD_STOPPED) << "the run ended before it was held";
        fs::rename(before, after);
        if (signal_number != 0) {
            ::kill(pid, signal_number);
        }
        ::kill(pid, SIGCONT);
        const Outcome run = Wait(pid, dir_ / ".stdout");
        if (signal_number == 0) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(Entries(after), std::vector<std::string>{"o.png"});
            EXPECT_EQ(ReadFile(after / "o.png").substr(0, 4), "\x89PNG");
        } else {
            EXPECT_EQ(run.status, 128 + signal_number);
            EXPECT_TRUE(Entries(after).empty()) << Entries(after).front();
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"s2"});
        fs::remove_all(after);
    }
}

// Each pass is written as it is drawn: many passes take no more memory than a few.
TEST_F(RenderTest, MemoryDoesNotGrowWithThePasses) {
    // Starts with 1 and then counts from 1 again: three passes give "1,1,2". Only the number of
    // items matters for this test.
    const auto seed_list = [](int passes) {
        std::string list = "1";
        for (int i = 1; i < passes; ++i) {
            list += ',';
            list += std::to_string(i);
        }
        return list;
    };
    for (const char* format : {"rects", "svg", "png", "pattern"}) {
        const Outcome few =
            Render({"--seed", seed_list(1000), "--format", format, "-o", "/dev/null"});
        const Outcome many =
            Render({"--seed", seed_list(20000), "--format", format, "-o", "/dev/null"});
        ASSERT_EQ(few.status, 0) << few.err;
        ASSERT_EQ(many.status, 0) << many.err;
        // Twenty times the passes may cost 4 MiB more at the peak, a margin for the longer
        // argument and ordinary variation. Keeping the drawn rectangles would not stay within it.
        EXPECT_LE(many.peak_kib, few.peak_kib + 4 * 1024)
            << format << ": " << few.peak_kib << " KiB for 1,000 passes, " << many.peak_kib
            << " KiB for 20,000";
    }
}

// A picture redrawn from its own recipe is the same picture, with the same recipe.
TEST_F(RenderTest, FromRedrawsAPictureFromItsRecipe) {
    for (const char* bits : {"000000000", "000010000", "101101101", "111111111", "100000001"}) {
        for (const char* extension : {".png", ".svg"}) {
            fs::path first = dir_ / "a";
            first += extension;
            // A PNG even when the first picture is an SVG, so that one decoder can compare the
            // pixels in both cases.
            const fs::path second = dir_ / "b.png";
            ASSERT_EQ(Render({"--pattern", bits, "-o", first.string()}).status, 0);
            const Outcome run = Render({"--from", first.string(), "-o", second.string()});
            ASSERT_EQ(run.status, 0) << run.err;
            const auto pattern = carpet::Pattern::FromBits(bits);
            EXPECT_TRUE(DecodePng(second).pixels == AreaOf(*pattern).Pixels()) << bits;
            // Only a PNG source can be compared byte for byte with the PNG drawn from it; for an
            // SVG the pixels above have to do.
            if (std::string(extension) == ".png") {
                EXPECT_EQ(ReadFile(first), ReadFile(second)) << "pixels and recipe alike";
            }
            // The redrawn file is read once more, so the recipe has survived two generations and
            // not just one.
            EXPECT_EQ(Render({"--from", second.string(), "--format", "pattern"}).out,
                      std::string(bits) + "\n");
        }
    }
}

struct BadFile {
    const char* name;
    // Made from a good PNG of pattern 101101101.
    std::string (*make)(const std::string& png);
    // Part of the message the program should print. Together with make it ties one kind of damage
    // to one reason.
    const char* message;
};

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

std::size_t Find(const std::string& png, const char* type) {
    // In a PNG chunk the four letters of the type follow a four-byte length, so the chunk starts 4
    // bytes before them. The type has to occur in png, and its first occurrence is the one that
    // counts.
    return png.find(type) - 4;
}

// png with chunk just before its image data.
std::string Before(const std::string& png, const char* type, const std::string& chunk) {
    std::string out = png;
    // The chunk goes in whole, with its own length and CRC, so the file stays well formed and only
    // its content is out of the ordinary.
    out.insert(Find(png, type), chunk);
    return out;
}

// A chunk that claims 2 GiB and ends the file after a few of them.
std::string Claiming2GiB(const std::string& png, const char* type) {
    const std::string start = png.substr(0, Find(png, "IDAT"));
    // The length 7f ff ff ff is 2,147,483,647, the largest that PNG permits, while only 14 + 1 +
    // 80 = 95 bytes follow the type. A reader that allocated first and read later would show it in
    // its peak memory.
    return start + std::string("\x7f\xff\xff\xff", 4) + type + "Carpet Pattern" + '\0' +
           std::string(80, '1');
}

std::string Svg(const std::string& inside_svg) {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" + inside_svg +
           "</svg>\n";
}

std::string Entry(const char* value) {
    // The value is put in unescaped, which lets the SvgEntity case pass "&p;" through as a
    // reference.
    return std::string(
               "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"Carpet Pattern\" "
               "value=\"") +
           value + "\"/>";
}

const BadFile kBadFiles[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "neither a PNG nor an SVG"},
    {"Text", [](const std::string&) { return std::string("hello\n"); }, "neither a PNG nor an SVG"},
    {"Truncated", [](const std::string& png) { return png.substr(0, png.size() / 2); },
     "the PNG picture is truncated"},
    {"NoEnd", [](const std::string& png) { return png.substr(0, png.size() - 12); },
     "the PNG picture is truncated"},
    {"DataAfterTheEnd", [](const std::string& png) { return png + "trailing"; },
     "bytes after its IEND chunk"},
    {"NoHeader",
     [](const std::string& png) { return png.substr(0, 8) + png.substr(Find(png, "PLTE")); },
     "does not start with IHDR"},
    {"BadCrcInImageData",
     [](const std::string& png) {
         std::string bad = png;
         bad[Find(png, "IDAT") + 10] ^= 0x55;
         return bad;
     },
     "IDAT's CRC does not match"},
    {"BadCrcInRecipe",
     [](const std::string& png) {
         std::string bad = png;
         bad[png.find("101101101")] = '0';
         return bad;
     },
     "tEXt's CRC does not match"},
    // Lengths of 2 GiB are refused before anything is read or allocated.
    {"HugeTextLength", [](const std::string& png) { return Claiming2GiB(png, "tEXt"); },
     "claims more than the 16 MiB"},
    {"HugeCompressedTextLength", [](const std::string& png) { return Claiming2GiB(png, "zTXt"); },
     "claims more than the 16 MiB"},
    {"HugeInternationalTextLength",
     [](const std::string& png) { return Claiming2GiB(png, "iTXt"); },
     "claims more than the 16 MiB"},
    {"HugeSuggestedPaletteLength", [](const std::string& png) { return Claiming2GiB(png, "sPLT"); },
     "claims more than the 16 MiB"},
    {"HugeCalibrationLength", [](const std::string& png) { return Claiming2GiB(png, "pCAL"); },
     "claims more than the 16 MiB"},
    {"HugeScaleLength", [](const std::string& png) { return Claiming2GiB(png, "sCAL"); },
     "claims more than the 16 MiB"},
    {"CompressedTextBomb",
     [](const std::string& png) {
         // Five megabytes of flags that inflate from a few kilobytes.
         const std::string flags(5 << 20, '1');
         std::string packed(compressBound(flags.size()), '\0');
         uLongf size = packed.size();
         compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                   reinterpret_cast<const Bytef*>(flags.data()), flags.size(), 9);
         packed.resize(size);
         return Before(
             png, "IDAT",
             carpet::png_chunks::Chunk("zTXt", std::string("Carpet Pattern\0\0", 16) + packed));
     },
     "longer than a recipe holds"},
    {"TwoPatternsInPng",
     [](const std::string& png) {
         return Before(
             png, "IEND",
             carpet::png_chunks::Chunk("tEXt", std::string("Carpet Pattern\0", 15) + "010010010"));
     },
     "two different patterns"},
    {"TwoPatternsInSvg",
     [](const std::string&) {
         return Svg("<metadata>" + Entry("101101101") + Entry("010010010") + "</metadata>");
     },
     "two different patterns"},
    {"NoRecipe",
     [](const std::string& png) {
         // The image without its text chunks.
         std::string out = png.substr(0, Find(png, "tEXt"));
         out += png.substr(Find(png, "IDAT"));
         return out;
     },
     "holds no carpet recipe"},
    {"EightFlags",
     [](const std::string&) { return Svg("<metadata>" + Entry("10110110") + "</metadata>"); },
     "not nine 0/1 flags"},
    {"SvgWithoutRecipe",
     [](const std::string&) { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"); },
     "holds no carpet recipe"},
    // Only the entries of the metadata element count, as XML reads them.
    {"SvgRecipeInAComment",
     [](const std::string&) {
         return Svg("<!-- <metadata>" + Entry("101101101") + "</metadata> -->");
     },
     "holds no carpet recipe"},
    {"SvgRecipeInCData",
     [](const std::string&) {
         return Svg("<metadata><![CDATA[" + Entry("101101101") + "]]></metadata>");
     },
     "holds no carpet recipe"},
    {"TextFileWithTheMarker",
     [](const std::string&) { return "notes: <metadata>" + Entry("101101101") + "</metadata>\n"; },
     "neither a PNG nor an SVG"},
    // A name from the file is quoted with its control characters escaped, so that none
    // reaches the terminal: CSI as U+009B, and as a byte that is no UTF-8.
    {"SvgAttributeNamedWithCsi",
     [](const std::string&) {
         return Svg("<metadata><carpet:entry a\xc2\x9b[2J=\"1\" a\xc2\x9b[2J=\"2\"/></metadata>");
     },
     "the attribute \"a\\xc2\\x9b[2J\" given twice"},
    {"SvgAttributeNamedWithAByteOfNoUtf8",
     [](const std::string&) {
         return Svg("<metadata><carpet:entry a\x9b[2J=\"1\" a\x9b[2J=\"2\"/></metadata>");
     },
     "the attribute \"a\\x9b[2J\" given twice"},
    {"SvgEntity",
     [](const std::string&) {
         return "<!DOCTYPE svg [<!ENTITY p \"101101101\">]>" +
                Svg("<metadata>" + Entry("&p;") + "</metadata>");
     },
     "declarations of its own"},
};

class RenderBadFile : public RenderTest, public testing::WithParamInterface<BadFile> {};

TEST_P(RenderBadFile, IsRefusedWithStatus2AndNothingWritten) {
    const fs::path good = dir_ / "good.png";
    ASSERT_EQ(Render({"--pattern", "101101101", "-o", good.string()}).status, 0);
    const fs::path bad = dir_ / "bad.png";
    WriteFile(bad, GetParam().make(ReadFile(good)));
    // What reading a good file takes, the test's own memory included (a spawned program's
    // peak counts its parent's until it runs).
    const Outcome baseline = Render({"--from", good.string(), "--format", "pattern"});
    fs::remove(good);
    const Outcome run = Render({"--from", bad.string(), "-o", (dir_ / "out.png").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot read '" + bad.string() + "': "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // No C1 control, as a character or as a byte.
    EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(),
                            [](char c) {
                                const auto byte = static_cast<unsigned char>(c);
                                return byte >= 0x80 && byte <= 0x9F;
                            }),
              0)
        << run.err;
    EXPECT_EQ(Entries(), std::vector<std::string>{"bad.png"});
    // Whatever the file claims, reading it takes less than 16 MiB more.
    EXPECT_LT(run.peak_kib, baseline.peak_kib + 16 * 1024) << "KiB against " << baseline.peak_kib;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderBadFile, testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return std::string(test.param.name); });

// Recipes as other writers keep them, and a picture whose rows would take long to decode.
struct OddFile {
    const char* name;
    std::string (*make)(const std::string& png);
};

void PrintTo(const OddFile& c, std::ostream* out) {
    *out << c.name;
}

std::string Deflated(const std::string& text) {
    // The buffer starts at zlib's worst-case size and is cut to what was used. The result is a
    // complete zlib stream, as zTXt and iTXt chunks hold it.
    std::string packed(compressBound(text.size()), '\0');
    uLongf size = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    packed.resize(size);
    return packed;
}

// png with its text chunks replaced by the pattern in one chunk of this kind.
std::string WithRecipeAs(const std::string& png, const std::string& chunk) {
    // Relies on the program writing its text chunks together just before the image data:
    // everything from the first tEXt to IDAT gives way to the one new chunk.
    return png.substr(0, Find(png, "tEXt")) + chunk + png.substr(Find(png, "IDAT"));
}

const OddFile kOddFiles[] = {
    {"InternationalText",
     [](const std::string& png) {
         // After the key and its null come two zero bytes for "not compressed" and the method,
         // then "en" and a null, then an empty translated key and its null: 14 + 1 + 2 + 3 + 1 =
         // 21.
         return WithRecipeAs(
             png, carpet::png_chunks::Chunk(
                      "iTXt", std::string("Carpet Pattern\0\0\0en\0\0", 21) + "101101101"));
     }},
    {"CompressedInternationalText",
     [](const std::string& png) {
         // The byte 1 marks the text as compressed and the 0 after it names the method. Two nulls
         // then end an empty language and an empty translated key, 19 bytes in all before the
         // packed flags.
         return WithRecipeAs(
             png, carpet::png_chunks::Chunk(
                      "iTXt", std::string("Carpet Pattern\0\1\0\0\0", 19) + Deflated("101101101")));
     }},
    {"CompressedText",
     [](const std::string& png) {
         return WithRecipeAs(
             png, carpet::png_chunks::Chunk(
                      "zTXt", std::string("Carpet Pattern\0\0", 16) + Deflated("101101101")));
     }},
    {"InterlacedAtTheSizeLimit",
     [](const std::string& png) {
         // 16384 x 16384 RGBA at 16 bits, interlaced, with 2 MB of image data: the rows are
         // never decoded to read the recipe.
         const std::string ihdr = std::string("\0\0\x40\0\0\0\x40\0\x10\x06\0\0\x01", 13);
         // Width and height are 00 00 40 00, or 16384. With 8 bytes a pixel the rows would decode
         // to 2 GiB, far past the memory limit checked below.
         std::string out = png.substr(0, 8) + carpet::png_chunks::Chunk("IHDR", ihdr);
         const std::size_t text = Find(png, "tEXt");
         // Takes the text chunks from the good file unchanged, so the recipe is ordinary and only
         // the image around it is odd.
         out += png.substr(text, Find(png, "IDAT") - text);
         const std::string rows = Deflated(std::string(1 << 20, '\0'));
         // 32 chunks of 64 KiB are 2 MiB. Zero bytes are not the start of a zlib stream, so a
         // reader that tried to decode the rows would fail here instead of just being slow.
         for (int i = 0; i < 32; ++i) {
             out += carpet::png_chunks::Chunk("IDAT", std::string(64 << 10, '\0'));
         }
         out += carpet::png_chunks::Chunk("IDAT", rows);
         return out + carpet::png_chunks::Chunk("IEND", "");
     }},
};

class RenderOddFile : public RenderTest, public testing::WithParamInterface<OddFile> {};

TEST_P(RenderOddFile, RedrawsItsPattern) {
    const fs::path good = dir_ / "good.png";
    ASSERT_EQ(Render({"--pattern", "101101101", "-o", good.string()}).status, 0);
    const fs::path odd = dir_ / "odd.png";
    WriteFile(odd, GetParam().make(ReadFile(good)));
    const Outcome baseline = Render({"--from", good.string(), "--format", "pattern"});
    const Outcome run = Render({"--from", odd.string(), "--format", "pattern"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "101101101\n");
    // The same margin as for the refused files, measured against reading a normal picture on this
    // machine.
    EXPECT_LT(run.peak_kib, baseline.peak_kib + 16 * 1024) << "KiB against " << baseline.peak_kib;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderOddFile, testing::ValuesIn(kOddFiles),
                         [](const auto& test) { return std::string(test.param.name); });

// A pressed carpet drawn again from its picture names its press again.
TEST_F(RenderTest, FromKeepsTheRecipesTickCount) {
    for (const char* extension : {".png", ".svg"}) {
        const fs::path first = dir_ / (std::string("pressed") + extension);
        ASSERT_EQ(Render({"--seed", "5489", "-o", first.string()}).status, 0);
        const fs::path second = dir_ / "again.png";
        const Outcome run = Render({"--from", first.string(), "-o", second.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // The null is added as a character of its own, because in a literal "\0" followed by the
        // digit 5 would be read as one octal escape. Including the chunk type shows that the entry
        // is stored as plain text.
        EXPECT_NE(ReadFile(second).find(std::string("tEXtCarpet Tick Count") + '\0' + "5489"),
                  std::string::npos)
            << extension;
        if (std::string(extension) == ".png") {
            EXPECT_EQ(ReadFile(first), ReadFile(second));
        }
    }
}

// A number the recipe gives twice, written two ways, is one number, as the options and
// links read it: "0243" is 243.
TEST_F(RenderTest, FromTakesANumberWrittenTwoWaysAsOne) {
    const auto entry = [](const std::string& key, const std::string& value) {
        return "<carpet:entry xmlns:carpet=\"urn:carpet:recipe\" key=\"" + key + "\" value=\"" +
               value + "\"/>";
    };
    const fs::path recipe = dir_ / "twice.svg";
    WriteFile(recipe,
              Svg("<metadata>" + entry("Carpet Pattern", "101101101") +
                  entry("Carpet Tick Count", "7") + entry("Carpet Tick Count", "007") +
                  entry("Carpet Size", "243") + entry("Carpet Size", "0243") +
                  entry("Carpet Depth", "3") + entry("Carpet Depth", "00003") + "</metadata>"));
    const fs::path drawn = dir_ / "drawn.png";
    const Outcome run = Render({"--from", recipe.string(), "-o", drawn.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(DecodePng(drawn).width, 243);
    const std::string bytes = ReadFile(drawn);
    for (const auto& [key, value] :
         {std::pair{"Carpet Tick Count", "7"}, std::pair{"Carpet Size", "243"},
          std::pair{"Carpet Depth", "3"}}) {
        EXPECT_NE(bytes.find(std::string("tEXt") + key + '\0' + value), std::string::npos) << key;
    }
}

// The file is read once from the front: a pipe, a FIFO, /dev/stdin or "-" (standard
// input) does as a file does.
TEST_F(RenderTest, FromReadsPipesFifosAndStandardInput) {
    for (const char* extension : {".png", ".svg"}) {
        const fs::path picture = dir_ / (std::string("picture") + extension);
        ASSERT_EQ(Render({"--pattern", "110010011", "-o", picture.string()}).status, 0);
        const std::string bytes = ReadFile(picture);

        // As <(cat picture) hands it over: /dev/fd/N of a pipe.
        // Only the reading end goes to the program, so that it sees the end of the bytes.
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::fcntl(ends[0], F_SETFD, 0);
        // A write larger than the pipe's buffer blocks until the program reads. Done on the main
        // thread before the start it might never return, so a second thread feeds the pipe.
        std::thread writer([&] {
            [[maybe_unused]] const ssize_t ignored = ::write(ends[1], bytes.data(), bytes.size());
            ::close(ends[1]);
        });
        // The child inherits the reading end under the same number, which is why the number can be
        // put into the path.
        const pid_t piped =
            Start({"--from", "/dev/fd/" + std::to_string(ends[0]), "--format", "pattern"},
                  dir_ / ".stdout");
        ::close(ends[0]);
        // The thread uses ends and bytes of this scope by reference, so it has to finish before
        // they go away.
        writer.join();
        const Outcome from_pipe = Wait(piped, dir_ / ".stdout");
        EXPECT_EQ(from_pipe.status, 0) << extension << ": " << from_pipe.err;
        EXPECT_EQ(from_pipe.out, "110010011\n") << extension;

        const fs::path fifo = dir_ / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The program is started first and waits in its open of the FIFO until WriteFile opens the
        // other end. In the opposite order WriteFile would wait for a reader that is not there
        // yet.
        const pid_t fed = Start({"--from", fifo.string(), "--format", "pattern"}, dir_ / ".stdout");
        WriteFile(fifo, bytes);
        const Outcome from_fifo = Wait(fed, dir_ / ".stdout");
        EXPECT_EQ(from_fifo.status, 0) << extension << ": " << from_fifo.err;
        EXPECT_EQ(from_fifo.out, "110010011\n") << extension;
        // The next extension makes a FIFO of the same name, and mkfifo fails when the name exists.
        fs::remove(fifo);

        // Here the second argument is a real file on standard input, so "-" is tested on something
        // that is neither a pipe nor a FIFO.
        const Outcome from_stdin = Render({"--from", "-", "--format", "pattern"}, picture);
        EXPECT_EQ(from_stdin.status, 0) << extension << ": " << from_stdin.err;
        EXPECT_EQ(from_stdin.out, "110010011\n") << extension;
    }
}

// Pictures saved by the Windows program (under Wine) and by the Linux program: their
// recipe redraws the carpet they show, pixel for pixel; only the background is the
// window's own.
TEST_F(RenderTest, FromRedrawsPicturesSavedByTheWindows) {
    for (const char* name : {"saved-by-windows.png", "saved-by-linux.png"}) {
        const fs::path saved = fs::path(CARPET_FIXTURES) / name;
        // The same keys from every program, as plain text chunks.
        const std::string bytes = ReadFile(saved);
        for (const char* key : {"Carpet Pattern", "Carpet Tick Count", "Software", "Description"}) {
            EXPECT_NE(bytes.find(std::string("tEXt") + key + '\0'), std::string::npos)
                << name << ": " << key;
        }
        const Outcome bits = Render({"--from", saved.string(), "--format", "pattern"});
        ASSERT_EQ(bits.status, 0) << name << ": " << bits.err;
        const auto pattern = carpet::Pattern::FromBits(bits.out.substr(0, 9));
        ASSERT_TRUE(pattern) << bits.out;
        const fs::path redrawn = dir_ / "redrawn.png";
        ASSERT_EQ(Render({"--from", saved.string(), "-o", redrawn.string()}).status, 0);
        const Decoded ours = DecodePng(redrawn);
        EXPECT_TRUE(ours.pixels == AreaOf(*pattern).Pixels()) << name;
        const Decoded theirs = DecodePng(saved);
        // The loop below uses one index for both pictures, so their sizes must agree before it
        // starts.
        ASSERT_EQ(theirs.pixels.size(), ours.pixels.size()) << name;
        // The first pixel lies outside the carpet, whose outer square starts at 1, 1, so it shows
        // the window's own background colour.
        const carpet::Pixel their_background = theirs.pixels.front();
        long differences = 0;
        for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
            const bool both_background =
                ours.pixels[i] == carpet::kButtonFace && theirs.pixels[i] == their_background;
            // The conditional binds last, so this adds 1 for a pixel that differs and is not
            // background in both pictures. A carpet pixel lying on the other's background still
            // counts.
            differences += !both_background && ours.pixels[i] != theirs.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differences, 0) << name;
    }
}

TEST_F(RenderTest, FromAPathThatIsNoPictureFileSaysWhatItIs) {
    const fs::path folder = dir_ / "folder";
    fs::create_directory(folder);
    const struct {
        std::string argument;
        fs::path stdin_path;  // standard input, for "-"
        const char* reason;
    } cases[] = {
        {(dir_ / "missing.png").string(), {}, "No such file or directory"},
        {folder.string(), {}, "it is a directory"},
        {"-", folder, "it is a directory"},
        // Only "-" itself is standard input.
        {"./-", {}, "No such file or directory"},
    };
    for (const auto& c : cases) {
        // For the rows without a stdin_path this leaves the test's own standard input in place.
        const Outcome run = Render({"--from", c.argument}, c.stdin_path);
        EXPECT_EQ(run.status, 2) << c.argument;
        const std::string named = c.argument == "-" ? "standard input" : "'" + c.argument + "'";
        // Compared whole. It ends without the pointer to --help that a bad option gets, since here
        // the command line was in order and the file was not.
        EXPECT_EQ(run.err, "carpet-render: cannot read " + named + ": " + c.reason + "\n");
    }
}

}  // namespace

namespace {

// A poster's pixels as the core draws them, in-process.
std::vector<carpet::Pixel> PosterPixels(const char* bits, int size, int depth) {
    // The canvas is a square of the poster's size, filled with the same background colour that the
    // fixture test takes from the core.
    carpet::RasterCanvas picture(carpet::kButtonFace, size, size);
    // The optional is dereferenced unchecked, so bits has to be nine flags of 0 or 1.
    carpet::DrawSizedPicture(picture, *carpet::Pattern::FromBits(bits), size, depth);
    return picture.Pixels();
}

std::vector<carpet::Rect> PosterRects(const char* bits, int size, int depth) {
    carpet::RecordingCanvas canvas;
    // The same drawing call as for the pixels, recorded as a list. Both expectations thus come
    // from one source.
    carpet::DrawSizedPicture(canvas, *carpet::Pattern::FromBits(bits), size, depth);
    return canvas.Rects();
}

// A PNG's text chunk "key\0value", as the file holds it.
std::string TextChunk(std::string_view key, std::string_view value) {
    // The null is added as a one-character string; inside a literal it would end the text early.
    return std::string(key) + std::string(1, '\0') + std::string(value);
}

struct PosterCase {
    const char* name;
    std::vector<std::string> options;
    const char* bits;
    int size;
    int depth;  // the depth the picture should have
};

void PrintTo(const PosterCase& c, std::ostream* out) {
    *out << c.name;
}

// "OptionsOverTheLink" expects depth 4 and not the link's 6: a size given as an option replaces
// 250 and the link's depth is not kept with it. "PastThePixel" keeps 64 in the recipe although 300
// pixels cannot show that many levels.
const PosterCase kPosters[] = {
    {"Smallest", {"--pattern", "111111111", "--size", "3"}, "111111111", 3, 1},
    {"AutoDepth", {"--pattern", "101010101", "--size", "1000"}, "101010101", 1000, 5},
    {"GivenDepth",
     {"--pattern", "010111010", "--size", "500", "--depth", "3"},
     "010111010",
     500,
     3},
    {"PastThePixel",
     {"--pattern", "111101111", "--size", "300", "--depth", "64"},
     "111101111",
     300,
     64},
    {"FromALink", {"--pattern", "pattern=110011001&tick=12&size=250&depth=6"}, "110011001", 250, 6},
    {"OptionsOverTheLink",
     {"--pattern", "pattern=110011001&size=250&depth=6", "--size", "400"},
     "110011001",
     400,
     4},
};

class RenderPoster : public RenderTest, public testing::WithParamInterface<PosterCase> {};

TEST_P(RenderPoster, PngIsThePictureOfItsSizeWithItsRecipe) {
    const PosterCase& c = GetParam();
    const fs::path png = dir_ / "poster.png";
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-o", png.string()});
    const Outcome run = Render(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Decoded decoded = DecodePng(png);
    ASSERT_EQ(decoded.width, c.size);
    ASSERT_EQ(decoded.height, c.size);
    EXPECT_TRUE(decoded.pixels == PosterPixels(c.bits, c.size, c.depth));
    const std::string bytes = ReadFile(png);
    EXPECT_EQ(bytes[24], 1) << "bit depth: a poster shows black and white alone";
    EXPECT_EQ(bytes[25], 3) << "colour type: palette";
    const std::size_t size_entry = bytes.find(TextChunk("Carpet Size", std::to_string(c.size)));
    EXPECT_NE(size_entry, std::string::npos);
    EXPECT_NE(bytes.find(TextChunk("Carpet Depth", std::to_string(c.depth))), std::string::npos);
    EXPECT_LT(size_entry, bytes.find("IDAT")) << "the recipe comes ahead of the image data";
}

// A poster's line for people names how many squares it draws, as the window's carpet's
// does, and so does a carpet of another depth; past a million it says "more than".
TEST_F(RenderTest, APostersDescriptionCountsItsSquares) {
    const auto pattern = [](const char* bits) { return *carpet::Pattern::FromBits(bits); };
    const auto squares = [](std::uint64_t count) {
        return carpet::texts::FormatCount(count) + " squares)";
    };
    const struct {
        std::vector<std::string> options;
        std::string ends;
    } cases[] = {
        {{"--pattern", "111101111", "--size", "27"},
         squares(carpet::SquareCount(pattern("111101111"), 27, carpet::AutoDepth(27), UINT64_MAX))},
        {{"--pattern", "101010101", "--size", "4096", "--depth", "3"}, squares(1 + 5 + 25)},
        {{"--pattern", "010111010", "--depth", "7"},
         squares(carpet::SquareCount(pattern("010111010"), 7, carpet::kSquareLow,
                                     carpet::kSquareLow, carpet::kSquareHigh, carpet::kSquareHigh,
                                     UINT64_MAX))},
        {{"--pattern", "111111111", "--size", "4096", "--depth", "9"},
         "more than 1,000,000 squares)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", (dir_ / "poster.png").string()});
        ASSERT_EQ(Render(arguments).status, 0);
        const std::string bytes = ReadFile(dir_ / "poster.png");
        const std::size_t line = bytes.find(TextChunk("Description", ""));
        ASSERT_NE(line, std::string::npos);
        EXPECT_NE(bytes.find("; " + c.ends, line), std::string::npos)
            << bytes.substr(line, 160) << " should end with " << c.ends;
    }
}

TEST_P(RenderPoster, VectorFormatsListTheSameSquares) {
    const PosterCase& c = GetParam();
    std::vector<std::string> arguments = c.options;
    // The format goes last so that the second half of the test can replace it through back() and
    // keep the other options.
    arguments.insert(arguments.end(), {"--format", "rects"});
    const Outcome rects = Render(arguments);
    ASSERT_EQ(rects.status, 0) << rects.err;
    EXPECT_EQ(ParseRects(rects.out), PosterRects(c.bits, c.size, c.depth));

    arguments.back() = "svg";
    const Outcome svg = Render(arguments);
    ASSERT_EQ(svg.status, 0) << svg.err;
    const std::string size = std::to_string(c.size);
    // Written without a decimal point or unit, so the poster is as many SVG units wide as it is
    // pixels.
    EXPECT_NE(svg.out.find("width=\"" + size + "\" height=\"" + size + "\""), std::string::npos);
    const std::size_t recipe = svg.out.find("key=\"Carpet Size\" value=\"" + size + "\"");
    ASSERT_NE(recipe, std::string::npos);
    EXPECT_LT(svg.out.find("</metadata>"), svg.out.find("<g ")) << "the recipe comes first";
    std::size_t squares = 0;
    // Counting starts at the group that holds the squares, so a rectangle placed before it is not
    // counted. Raising the position by one keeps the search from finding the same element twice.
    for (std::size_t at = svg.out.find("<g ");
         (at = svg.out.find("<rect ", at)) != std::string::npos; ++at) {
        ++squares;
    }
    EXPECT_EQ(squares, PosterRects(c.bits, c.size, c.depth).size());
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderPoster, testing::ValuesIn(kPosters),
                         [](const auto& test) { return std::string(test.param.name); });

// A program of Debian's, run through the shell on paths of the test's own; its status.
int RunTool(const std::string& command) {
    // The result is encoded as waitpid does it, so only a comparison with 0 is meaningful. A tool
    // that is not installed gives a value other than 0 and the test fails instead of passing
    // unseen.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST_F(RenderTest, PdfIsCheckedByQpdfAndRasterisesToThePngsPixels) {
    const struct {
        std::vector<std::string> options;
        const char* dpi;
    } cases[] = {
        {{"--pattern", "101111011", "--size", "729"}, "300"},
        {{"--pattern", "111111111", "--size", "1000", "--dpi", "72"}, "72"},
        {{"--pattern", "010101010", "--size", "97", "--depth", "64", "--dpi", "600"}, "600"},
        // The drawing area as the window shows it, background and all.
        {{"--seed", "5489,77"}, "300"},
        // In colours of their own, as the PNG paints them.
        {{"--pattern", "101111011", "--size", "729", "--colours", "#1A2B3C,#f0e0d0"}, "300"},
        {{"--pattern", "010101010", "--size", "97", "--depth", "64", "--dpi", "600", "--colours",
          "#ffffff,#000000"},
         "600"},
        {{"--seed", "5489,77", "--colours", "#ff8000,#0000c0"}, "300"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", (dir_ / "picture.pdf").string()});
        const Outcome pdf = Render(arguments);
        ASSERT_EQ(pdf.status, 0) << pdf.err;
        arguments.back() = (dir_ / "picture.png").string();
        ASSERT_EQ(Render(arguments).status, 0);
        EXPECT_EQ(RunTool("qpdf --check '" + (dir_ / "picture.pdf").string() + "'"), 0);
        ASSERT_EQ(RunTool(std::string("pdftoppm -r ") + c.dpi + " -aa no -aaVector no -png '" +
                          (dir_ / "picture.pdf").string() + "' '" + (dir_ / "page").string() + "'"),
                  0);
        const Decoded page = DecodePng(dir_ / "page-1.png");
        const Decoded png = DecodePng(dir_ / "picture.png");
        ASSERT_EQ(page.width, png.width) << c.options[1];
        ASSERT_EQ(page.height, png.height) << c.options[1];
        EXPECT_TRUE(page.pixels == png.pixels) << c.options[1];
        const std::string bytes = ReadFile(dir_ / "picture.pdf");
        EXPECT_NE(bytes.find("Carpet Pattern: "), std::string::npos) << "the recipe's keywords";
    }
}

// At every size and every resolution --dpi takes, the page rasterises to the PNG's
// pixels and to its size: not a pixel more where the side in points, written with a few
// decimals, comes out a hair over, and no drift where a pixel is far less than a point.
TEST_F(RenderTest, PdfRasterisesToThePngAtEverySizeAndResolution) {
    const char* const sizes[] = {"3", "27", "87", "2000"};
    const char* const dpis[] = {"1", "150", "300", "1200", "2000", "100000"};
    const fs::path pdf_path = dir_ / "picture.pdf";
    const fs::path png_path = dir_ / "picture.png";
    for (const char* size : sizes) {
        ASSERT_EQ(
            Render({"--pattern", "101111011", "--size", size, "-o", png_path.string()}).status, 0);
        const Decoded png = DecodePng(png_path);
        for (const char* dpi : dpis) {
            const Outcome pdf = Render(
                {"--pattern", "101111011", "--size", size, "--dpi", dpi, "-o", pdf_path.string()});
            ASSERT_EQ(pdf.status, 0) << pdf.err;
            ASSERT_EQ(RunTool(std::string("pdftoppm -singlefile -png -r ") + dpi +
                              " -aa no -aaVector no '" + pdf_path.string() + "' '" +
                              (dir_ / "page").string() + "'"),
                      0);
            const Decoded page = DecodePng(dir_ / "page.png");
            EXPECT_EQ(page.width, png.width) << size << " pixels at " << dpi << " dpi";
            EXPECT_EQ(page.height, png.height) << size << " pixels at " << dpi << " dpi";
            if (page.pixels.size() == png.pixels.size()) {
                std::size_t wrong = 0;
                for (std::size_t i = 0; i < png.pixels.size(); ++i) {
                    wrong += page.pixels[i] != png.pixels[i];
                }
                EXPECT_EQ(wrong, 0u) << size << " pixels at " << dpi << " dpi";
            }
        }
    }
}

TEST_F(RenderTest, VectorFormatsRefuseTooManySquaresBeforeWriting) {
    const struct {
        const char* format;
        const char* size;
        const char* depth;
        const char* limit;
    } cases[] = {
        {"svg", "65536", "10", "50,000,000"},
        {"rects", "65536", "12", "50,000,000"},
        {"pdf", "65536", "9", "10,000,000"},
    };
    // The output has no extension, so the format comes from --format alone. The limit differs by
    // format: PDF stops at 10,000,000 squares, the other two at 50,000,000.
    for (const auto& c : cases) {
        const fs::path out = dir_ / "out";
        const Outcome run = Render({"--pattern", "111111111", "--size", c.size, "--depth", c.depth,
                                    "--format", c.format, "-o", out.string()});
        EXPECT_EQ(run.status, 2) << c.format;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("would list about"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.limit), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("write a PNG"), std::string::npos) << run.err;
        // The refusal comes from an estimate made before the output is opened for good, so neither
        // the file nor a temporary one remains.
        EXPECT_TRUE(Entries().empty()) << c.format;
    }
}

TEST_F(RenderTest, APostersMemoryDoesNotGrowWithItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps up to 256 MB of freed blocks aside to catch their later use,
    // so the peak says nothing there about what the renderer holds.
    GTEST_SKIP() << "peak memory is measured without AddressSanitizer";
#endif
    // The first entry belongs to the small poster and the second to the large one, in the order of
    // the loop.
    long peaks[2] = {};
    int at = 0;
    for (const char* size : {"2000", "20000"}) {
        const Outcome run = Render(
            {"--pattern", "111111111", "--size", size, "-o", (dir_ / "poster.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        peaks[at++] = run.peak_kib;
    }
    // 100 times the pixels: the bands and the encoder's state stay as they were.
    // (Relative only: a spawned child's peak counts the memory it shared with this test
    // process before it started the program.)
    EXPECT_LT(peaks[1], peaks[0] + 8 * 1024) << peaks[0] << " KiB, then " << peaks[1] << " KiB";
}

TEST_F(RenderTest, APosterThatDoesNotFitFailsAndLeavesNothing) {
    const Outcome full =
        Wait(Start({"--pattern", "111111111", "--size", "3000", "--format", "png"}, "/dev/full"),
             "/dev/full");
    // Without -o the picture goes straight to standard output, so the failure has to be caught
    // while writing and not at a rename.
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
}

// As cat refuses "input file is output file": a picture appended to the one it is read
// from would make that file unreadable.
TEST_F(RenderTest, TheOutputIsNeverWrittenStraightIntoTheInput) {
    const fs::path picture = dir_ / "a.png";
    ASSERT_EQ(Render({"--pattern", "101010101", "-o", picture.string()}).status, 0);
    const std::string before = ReadFile(picture);
    // The input is named once by its path and once as standard input. In both runs the output is a
    // descriptor already open on that same file.
    for (const bool from_standard_input : {false, true}) {
        Streams streams;
        streams.stdout_path = picture;
        // As with ">>" in a shell: the file is not emptied, and what is written would go after the
        // picture's last byte.
        streams.stdout_flags = O_WRONLY | O_APPEND;
        if (from_standard_input) {
            streams.stdin_path = picture;
        }
        const std::vector<std::string> arguments =
            from_standard_input
                ? std::vector<std::string>{"--from", "-", "-o", "-"}
                : std::vector<std::string>{"--from", picture.string(), "-o", "/dev/stdout"};
        const Outcome run = Wait(Spawn(arguments, streams), picture);
        // The two names have nothing in common, such as a path and "/dev/stdout", so the program
        // has to compare the files behind them and not their spelling.
        EXPECT_EQ(run.status, 2) << from_standard_input;
        EXPECT_NE(run.err.find("is the file the recipe is read from"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(picture), before);
    }
    // Replaced whole through a temporary file, the picture drawn again is the same file.
    const Outcome again = Render({"--from", picture.string(), "-o", picture.string()});
    EXPECT_EQ(again.status, 0) << again.err;
    // Reading was finished before the rename took the file's place, so a picture may be redrawn
    // onto itself.
    EXPECT_EQ(ReadFile(picture), before);
}

// A poster's file names its size and depth, so --from draws the same poster again, and
// --size or --depth given beside it override them; an SVG far above the reader's 16 MiB
// is read as far as its recipe, which comes first.
TEST_F(RenderTest, FromRedrawsAPosterAtItsSizeAndDepth) {
    const struct {
        const char* name;
        std::vector<std::string> options;
    } files[] = {
        {"poster.png", {"--pattern", "110101011", "--size", "700", "--depth", "4"}},
        {"poster.svg", {"--pattern", "110101011", "--size", "700", "--depth", "4"}},
        {"large.svg", {"--pattern", "111111111", "--size", "4096"}},
    };
    for (const auto& file : files) {
        const fs::path path = dir_ / file.name;
        std::vector<std::string> arguments = file.options;
        arguments.insert(arguments.end(), {"-o", path.string()});
        ASSERT_EQ(Render(arguments).status, 0) << file.name;
        // The same poster asked for directly. As lists of rectangles the two can be compared
        // whatever the file's format was.
        std::vector<std::string> direct = file.options;
        direct.insert(direct.end(), {"--format", "rects"});
        const Outcome again = Render({"--from", path.string(), "--format", "rects"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, Render(direct).out) << file.name;
    }
    // Checks the test itself: 16 << 20 is 16,777,216 bytes, and only a file above that shows that
    // an SVG need not be read to its end.
    EXPECT_GT(fs::file_size(dir_ / "large.svg"), std::uintmax_t{16} << 20);
    const Outcome resized =
        Render({"--from", (dir_ / "poster.png").string(), "--size", "300", "--format", "rects"});
    // A new size drops the depth 4 stored in the file. The depth is then the automatic one for 300
    // pixels.
    EXPECT_EQ(ParseRects(resized.out), PosterRects("110101011", 300, carpet::AutoDepth(300)));
    const Outcome deeper =
        Render({"--from", (dir_ / "poster.svg").string(), "--depth", "6", "--format", "rects"});
    // A new depth alone leaves the size at the file's 700.
    EXPECT_EQ(ParseRects(deeper.out), PosterRects("110101011", 700, 6));
}

// A picture's squares in the colours given: the outline where black is, the fill where
// white is.
std::vector<carpet::Pixel> Coloured(std::vector<carpet::Pixel> pixels, carpet::Colours colours) {
    for (carpet::Pixel& pixel : pixels) {
        pixel = pixel == carpet::kBlack   ? colours.outline
                : pixel == carpet::kWhite ? colours.fill
                                          : pixel;
    }
    return pixels;
}

// The PNG's palette entries, as RGB bytes.
std::string Palette(const std::string& png) {
    const std::size_t at = png.find("PLTE");
    if (at == std::string::npos || at < 4) {
        return {};
    }
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(png[at - 1]));
    return png.substr(at + 4, length);
}

// --colours paints the PNG, its palette the colours, and the SVG; the recipe records them,
// so that --from (and a link) draws them again, and --colours given with --from wins.
TEST_F(RenderTest, ColoursPaintEachPictureAndComeBackFromItsRecipe) {
    const carpet::Colours colours{0x1A2B3C, 0xF0E0D0};
    const std::vector<std::string> coloured = {"--colours", "#1A2B3C,#f0e0d0"};
    const struct {
        const char* name;
        std::vector<std::string> options;
    } files[] = {
        {"poster.png", {"--pattern", "110101011", "--size", "300"}},
        {"area.png", {"--pattern", "110101011"}},
        {"poster.svg", {"--pattern", "110101011", "--size", "300", "--depth", "6"}},
    };
    for (const auto& file : files) {
        const fs::path path = dir_ / file.name;
        std::vector<std::string> arguments = file.options;
        arguments.insert(arguments.end(), coloured.begin(), coloured.end());
        arguments.insert(arguments.end(), {"-o", path.string()});
        const Outcome run = Render(arguments);
        ASSERT_EQ(run.status, 0) << file.name << ": " << run.err;
        const std::string bytes = ReadFile(path);
        EXPECT_NE(bytes.find("#1a2b3c,#f0e0d0"), std::string::npos) << file.name;
        // Drawn again from the file, the picture is the one drawn from the options.
        const fs::path again = dir_ / ("again-" + std::string(file.name));
        ASSERT_EQ(Render({"--from", path.string(), "-o", again.string()}).status, 0) << file.name;
        EXPECT_EQ(ReadFile(again), bytes) << file.name;
    }
    const Decoded poster = DecodePng(dir_ / "poster.png");
    EXPECT_TRUE(poster.pixels == Coloured(PosterPixels("110101011", 300, 4), colours));
    EXPECT_EQ(Palette(ReadFile(dir_ / "poster.png")), "\x1a\x2b\x3c\xf0\xe0\xd0");
    EXPECT_EQ(ReadFile(dir_ / "poster.png")[24], 1) << "one bit a pixel";
    const Decoded area = DecodePng(dir_ / "area.png");
    EXPECT_TRUE(area.pixels ==
                Coloured(AreaOf(*carpet::Pattern::FromBits("110101011")).Pixels(), colours));
    const std::string svg = ReadFile(dir_ / "poster.svg");
    EXPECT_NE(svg.find("<g fill=\"#f0e0d0\" stroke=\"#1a2b3c\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#1a2b3c\" stroke=\"none\""), std::string::npos)
        << "the one-pixel lines are outline";
    EXPECT_EQ(svg.find("#000000"), std::string::npos);
    EXPECT_EQ(svg.find("#ffffff"), std::string::npos);

    // A link names the colours as the recipe does.
    const fs::path linked = dir_ / "linked.png";
    ASSERT_EQ(Render({"--pattern", "pattern=110101011&size=300&colours=1a2b3c,F0E0D0", "-o",
                      linked.string()})
                  .status,
              0);
    EXPECT_EQ(ReadFile(linked), ReadFile(dir_ / "poster.png"));
    // Black on white given over a coloured recipe is today's picture, byte for byte.
    const fs::path plain = dir_ / "plain.png";
    const fs::path overridden = dir_ / "overridden.png";
    ASSERT_EQ(Render({"--pattern", "110101011", "--size", "300", "-o", plain.string()}).status, 0);
    ASSERT_EQ(Render({"--from", (dir_ / "poster.png").string(), "--colours", "#000000,#FFFFFF",
                      "-o", overridden.string()})
                  .status,
              0);
    EXPECT_EQ(ReadFile(overridden), ReadFile(plain));
    EXPECT_EQ(ReadFile(plain).find("Carpet Colours"), std::string::npos);
}

}  // namespace

// A render of several seconds tells how far it has come on a terminal, over one line,
// and ends it; with --quiet, or when standard error is no terminal, it says nothing.
TEST_F(RenderTest, ALongRenderShowsProgressOnlyOnATerminal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a render must last over a second; run without AddressSanitizer";
#endif
    struct Case {
        const char* name;
        bool terminal;
        bool quiet;
        bool progress;
    };
    const Case cases[] = {
        {"on a terminal", true, false, true},
        {"quiet on a terminal", true, true, false},
        {"to a file", false, false, false},
    };
    for (const Case& c : cases) {
        // On one thread, a poster that takes more than a second.
        std::vector<std::string> arguments{"--pattern=110101011", "--size=65536", "--jobs=1", "-o",
                                           (dir_ / "poster.png").string()};
        if (c.quiet) {
            arguments.push_back("--quiet");
        }
        Streams streams;
        streams.stdout_path = dir_ / ".stdout";
        int master = -1;
        if (c.terminal) {
            ASSERT_TRUE(OpenTerminal(&master, &streams.stderr_fd)) << std::strerror(errno);
        }
        const pid_t pid = Spawn(arguments, streams);
        std::string told;
        if (c.terminal) {
            ::close(streams.stderr_fd);
            told = Drain(master);  // until the run's end hangs the terminal up
            ::close(master);
        }
        const Outcome run = Wait(pid, streams.stdout_path);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err << told;
        if (!c.terminal) {
            told = run.err;
        }
        if (!c.progress) {
            EXPECT_EQ(told, "") << c.name;
            continue;
        }
        // Written over itself: each line starts with a carriage return, one newline ends.
        ASSERT_FALSE(told.empty()) << c.name;
        EXPECT_EQ(told.front(), '\r') << c.name;
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << c.name;
        EXPECT_EQ(told.back(), '\n') << c.name;
        const std::string last = told.substr(told.rfind('\r'));
        EXPECT_EQ(last.rfind("\rcarpet-render: 100% of rows done, ", 0), 0u) << c.name << last;
        EXPECT_NE(last.find(" rows a second"), std::string::npos) << c.name << last;
    }
}
