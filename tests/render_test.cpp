// carpet-render end to end: the program run as a user runs it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recording_canvas.hpp"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class RenderTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("carpet-render-test-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Render(const std::vector<std::string>& arguments) const {
        std::string command = Quote(CARPET_RENDER_PATH);
        for (const std::string& a : arguments) {
            command += ' ' + Quote(a);
        }
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        const int raw = std::system(command.c_str());
        Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
        fs::remove(out);
        fs::remove(err);
        return run;
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
};

// The passes of successive presses with these ticks, drawn in-process.
carpet::RecordingCanvas Passes(const std::vector<std::uint32_t>& ticks,
                               std::vector<carpet::Pattern>* patterns = nullptr) {
    carpet::RecordingCanvas canvas;
    carpet::RandomSource source;
    carpet::Pattern pattern;
    for (const std::uint32_t tick : ticks) {
        carpet::RunPass(canvas, pattern, source, tick);
        if (patterns != nullptr) {
            patterns->push_back(pattern);
        }
    }
    return canvas;
}

std::string RectLines(const std::vector<carpet::Rect>& rects) {
    std::string text;
    for (const auto& r : rects) {
        text += std::to_string(r.X1) + " " + std::to_string(r.Y1) + " " + std::to_string(r.X2) +
                " " + std::to_string(r.Y2) + "\n";
    }
    return text;
}

// Decodes a PNG into 0x00RRGGBB pixels; empty on any error.
std::vector<carpet::Pixel> DecodePng(const fs::path& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        return {};
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<carpet::Pixel> pixels;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        pixels.push_back(carpet::Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
    }
    return pixels;
}

TEST_F(RenderTest, RectsOfOneSeedFollowTheClosedCount) {
    std::vector<carpet::Pattern> patterns;
    const auto expected = Passes({5489}, &patterns);
    for (const auto& arguments : {std::vector<std::string>{"--seed", "5489", "--format", "rects"},
                                  std::vector<std::string>{"--seed=5489", "-o", "-"}}) {
        const Outcome run = Render(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, RectLines(expected.Rects()));
        const long lines = std::count(run.out.begin(), run.out.end(), '\n');
        EXPECT_EQ(lines, carpet::RectangleCount(patterns[0].CountOn()));
    }
}

TEST_F(RenderTest, SeveralSeedsRunAsSuccessivePresses) {
    // 4294967295 is the complement of 0: the second pass continues the first's sequence.
    std::vector<carpet::Pattern> patterns;
    const auto expected = Passes({0, 4294967295u, 17}, &patterns);
    const Outcome pattern_run = Render({"--seed", "0,4294967295,17", "--format", "pattern"});
    ASSERT_EQ(pattern_run.status, 0) << pattern_run.err;
    EXPECT_EQ(pattern_run.out, patterns[0].ToBits() + "\n" + patterns[1].ToBits() + "\n" +
                                   patterns[2].ToBits() + "\n");
    std::mt19937 reference(0u);
    reference.discard(9);
    std::string continued;
    for (int i = 0; i < 9; ++i) {
        continued += reference() > 0x80000000u ? '1' : '0';
    }
    EXPECT_EQ(patterns[1].ToBits(), continued);
    const Outcome rects_run = Render({"--seed", "0,4294967295,17"});
    ASSERT_EQ(rects_run.status, 0) << rects_run.err;
    EXPECT_EQ(rects_run.out, RectLines(expected.Rects()));
}

TEST_F(RenderTest, PatternOptionDrawsThatPattern) {
    const Outcome run = Render({"--pattern", "000010000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "1 1 406 406\n136 136 271 271\n181 181 226 226\n196 196 211 211\n201 201 206 206\n");
    const Outcome bits = Render({"--pattern", "111000111", "--format", "pattern"});
    EXPECT_EQ(bits.out, "111000111\n");
}

TEST_F(RenderTest, PngIsTheDrawingAreaAsTheRasterCanvasHasIt) {
    const fs::path png = dir_ / "carpet.png";
    const Outcome run = Render({"--seed", "5489,77", "-o", png.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    carpet::RasterCanvas expected;
    const carpet::RecordingCanvas passes = Passes({5489, 77});
    for (const auto& r : passes.Rects()) {
        expected.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
    }
    int width = 0, height = 0;
    const auto pixels = DecodePng(png, width, height);
    ASSERT_EQ(width, carpet::kAreaWidth);
    ASSERT_EQ(height, carpet::kAreaHeight);
    EXPECT_TRUE(pixels == expected.Pixels());
    EXPECT_EQ(Entries(), std::vector<std::string>{"carpet.png"});
}

TEST_F(RenderTest, SvgHasTheBackgroundAndEveryRectangleCrisp) {
    const fs::path svg = dir_ / "carpet.svg";
    const Outcome run = Render({"--pattern", "000010000", "-o", svg.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadFile(svg);
    EXPECT_NE(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"560\" height=\"485\""),
              std::string::npos);
    EXPECT_NE(text.find("shape-rendering=\"crispEdges\""), std::string::npos);
    EXPECT_NE(text.find("<rect width=\"560\" height=\"485\" fill=\"#f0f0f0\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<rect x=\"1.5\" y=\"1.5\" width=\"404\" height=\"404\"/>\n"
                        "<rect x=\"136.5\" y=\"136.5\" width=\"134\" height=\"134\"/>"),
              std::string::npos);
    std::size_t rects = 0;
    for (std::size_t at = text.find("<rect"); at != std::string::npos;
         at = text.find("<rect", at + 1)) {
        ++rects;
    }
    EXPECT_EQ(rects, 1u + 5u);
}

TEST_F(RenderTest, WithoutSeedDrawsOnePassAtTheCurrentTick) {
    const Outcome run = Render({"--format", "pattern"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.size(), 10u);
    EXPECT_TRUE(carpet::Pattern::FromBits(run.out.substr(0, 9)));
}

TEST_F(RenderTest, HelpShowsUsage) {
    const Outcome run = Render({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: carpet-render", 0), 0u);
}

TEST_F(RenderTest, FailedWriteKeepsTheOldFile) {
    const fs::path target = dir_ / "carpet.png";
    fs::create_directories(target);  // a directory cannot be replaced by a file
    const Outcome run = Render({"--seed", "1", "-o", target.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(Entries(), std::vector<std::string>{"carpet.png"});
    EXPECT_TRUE(fs::is_directory(target));
}

struct BadInput {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

class RenderBadInput : public RenderTest, public testing::WithParamInterface<BadInput> {};

TEST_P(RenderBadInput, ExitsWithStatus2AndOneLineAndNoFile) {
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& a : arguments) {
        if (a == "OUT") {
            a = (dir_ / "out.png").string();
        }
    }
    const Outcome run = Render(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("carpet-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBadInput,
    testing::Values(
        BadInput{"UnknownOption", {"--colour", "red", "-o", "OUT"}, "unknown option '--colour'"},
        BadInput{"StrayArgument", {"5489", "-o", "OUT"}, "unexpected argument '5489'"},
        BadInput{"SeedTooLarge", {"--seed", "4294967296", "-o", "OUT"}, "bad seed list"},
        BadInput{"SeedNegative", {"--seed", "-1", "-o", "OUT"}, "bad seed list"},
        BadInput{"SeedNotDecimal", {"--seed", "0x10", "-o", "OUT"}, "bad seed list"},
        BadInput{"SeedListWithHole", {"--seed", "1,,2", "-o", "OUT"}, "bad seed list"},
        BadInput{"SeedMissing", {"-o", "OUT", "--seed"}, "--seed needs a value"},
        BadInput{"PatternTooShort", {"--pattern", "10101010", "-o", "OUT"}, "bad pattern"},
        BadInput{"PatternNotBinary", {"--pattern", "10101010x", "-o", "OUT"}, "bad pattern"},
        BadInput{"SeedAndPattern",
                 {"--seed", "1", "--pattern", "111111111", "-o", "OUT"},
                 "--seed and --pattern cannot be used together"},
        BadInput{"UnknownFormat", {"--format", "gif", "-o", "OUT"}, "unknown format 'gif'"},
        BadInput{"MissingFolder", {"-o", "/nonexistent-folder/carpet.png"}, "cannot write"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
