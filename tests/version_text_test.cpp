/*
 * Splits the version texts of two programs into lines and compares them pair by pair from the
 * second line on, where nothing may depend on the program and each line has to fit 79 columns.
 */
#include "carpet/version_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every program prints the same lines but for its name on the first.
TEST(VersionText, NamesTheProgramFirstAndSharesTheRest) {
    const std::string window = carpet::VersionText("carpet");
    const std::string renderer = carpet::VersionText("carpet-render");
    // Checked on the raw text, as getline gives the same lines with or without a final newline.
    ASSERT_EQ(window.back(), '\n');
    const auto window_lines = LinesOf(window);
    const auto renderer_lines = LinesOf(renderer);
    ASSERT_EQ(window_lines.size(), 5u);
    ASSERT_EQ(renderer_lines.size(), window_lines.size());
    // The space matters: "carpet-render 1" does not start with "carpet ".
    EXPECT_EQ(window_lines[0].rfind("carpet ", 0), 0u) << window_lines[0];
    EXPECT_EQ(renderer_lines[0].rfind("carpet-render ", 0), 0u) << renderer_lines[0];
    for (std::size_t i = 1; i < window_lines.size(); ++i) {
        EXPECT_EQ(window_lines[i], renderer_lines[i]);
        EXPECT_LE(window_lines[i].size(), 79u) << window_lines[i];
    }
}

}  // namespace
