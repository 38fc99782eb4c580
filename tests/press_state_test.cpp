#include "carpet/press_state.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/recording_canvas.hpp"

namespace {

using carpet::NamedCarpet;
using carpet::Pattern;
using carpet::PressState;

// The patterns that presses at these tick counts draw, with no history moves between.
std::vector<Pattern> PressedPatterns(const std::vector<std::uint32_t>& ticks) {
    PressState presses;
    std::vector<Pattern> patterns;
    for (const std::uint32_t tick : ticks) {
        presses.Press(tick);
        patterns.push_back(presses.Pattern());
    }
    return patterns;
}

TEST(PressState, NothingBeforeTheFirstCarpet) {
    PressState presses;
    carpet::RecordingCanvas canvas;
    presses.Paint(canvas);
    EXPECT_TRUE(canvas.Rects().empty());
    EXPECT_FALSE(presses.HasCarpet());
    EXPECT_EQ(presses.Shown(), nullptr);
    EXPECT_EQ(presses.Pattern(), Pattern());
    EXPECT_EQ(presses.TickCount(), std::nullopt);
    EXPECT_FALSE(presses.CanGoBack());
    EXPECT_FALSE(presses.CanGoForward());
    EXPECT_FALSE(presses.Back());
    EXPECT_FALSE(presses.Forward());
}

// Three presses, back twice, forward once, a press: the forward entry is gone, and the
// last press draws what a run without the moves draws.
TEST(PressState, HistoryMovesLeaveTheRandomSourceAlone) {
    const std::vector<std::uint32_t> ticks = {1000, 2000, ~2000u, 3000};
    const std::vector<Pattern> expected = PressedPatterns(ticks);

    PressState presses;
    for (std::size_t i = 0; i < 3; ++i) {
        presses.Press(ticks[i]);
    }
    ASSERT_TRUE(presses.Back());
    ASSERT_TRUE(presses.Back());
    EXPECT_FALSE(presses.Back());
    EXPECT_EQ(presses.Pattern(), expected[0]);
    EXPECT_EQ(presses.TickCount(), 1000u);
    ASSERT_TRUE(presses.Forward());
    EXPECT_EQ(presses.Pattern(), expected[1]);
    EXPECT_TRUE(presses.CanGoForward());

    carpet::RecordingCanvas drawn;
    presses.Press(ticks[3], drawn);
    EXPECT_EQ(presses.Pattern(), expected[3]);
    EXPECT_EQ(presses.TickCount(), 3000u);
    EXPECT_FALSE(presses.CanGoForward());
    EXPECT_EQ(presses.History().Size(), 3u);
    carpet::RecordingCanvas reference;
    carpet::DrawPicture(reference, expected[3]);
    EXPECT_EQ(drawn.Rects(), reference.Rects());

    // The complement of the last seed lets the sequence run on, whatever was shown.
    presses.Back();
    presses.Press(~3000u);
    EXPECT_EQ(presses.Pattern(), PressedPatterns({1000, 2000, 3000, ~3000u}).back());
}

TEST(PressState, ShownCarpetsJoinHistoryAndPaint) {
    PressState presses;
    presses.Press(1000);
    const NamedCarpet opened{Pattern::FromMask(0x010), std::nullopt};
    presses.Show(opened);
    EXPECT_EQ(*presses.Shown(), opened);
    EXPECT_EQ(presses.TickCount(), std::nullopt);
    EXPECT_EQ(carpet::recipe::ValueOf(presses.Recipe("test"), carpet::recipe::kTickCountKey),
              std::nullopt);
    carpet::RecordingCanvas canvas;
    presses.Paint(canvas);
    EXPECT_EQ(canvas.Rects().size(), 5u);

    // Back on the press, the recipe names the press's pattern and tick count.
    presses.Back();
    const auto recipe = presses.Recipe("test");
    EXPECT_EQ(carpet::recipe::ValueOf(recipe, carpet::recipe::kTickCountKey), "1000");
    EXPECT_EQ(carpet::recipe::ValueOf(recipe, carpet::recipe::kPatternKey),
              presses.Pattern().ToBits());
}

TEST(History, KeepsTheNewestThousand) {
    carpet::History history;
    for (std::uint32_t i = 0; i < carpet::History::kLimit + 5; ++i) {
        history.Push({Pattern::FromMask(i & 0x1FF), i});
    }
    EXPECT_EQ(history.Size(), carpet::History::kLimit);
    EXPECT_EQ(history.Shown()->tick_count, carpet::History::kLimit + 4);
    while (history.Back()) {
    }
    EXPECT_EQ(history.ShownIndex(), 0u);
    EXPECT_EQ(history.Shown()->tick_count, 5u);

    // Straight to a place, as the page's Back and Forward go; nothing beyond the newest.
    EXPECT_TRUE(history.GoTo(10));
    EXPECT_EQ(history.Shown()->tick_count, 15u);
    EXPECT_FALSE(history.GoTo(carpet::History::kLimit));
    EXPECT_EQ(history.ShownIndex(), 10u);
    EXPECT_FALSE(carpet::History().GoTo(0));
}

}  // namespace
