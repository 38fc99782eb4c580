// The random source and the pass: which pattern a tick count gives.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "carpet/carpet.hpp"
#include "carpet/press_state.hpp"
#include "carpet/recording_canvas.hpp"

namespace {

using carpet::Pattern;
using carpet::RandomSource;

// Published outputs of the reference MT19937 seeded with 5489 (outputs 1 to 3 and 10000).
TEST(ReferenceGenerator, MatchesPublishedOutputs) {
    std::mt19937 generator(5489u);
    EXPECT_EQ(generator(), 3499211612u);
    EXPECT_EQ(generator(), 581869302u);
    EXPECT_EQ(generator(), 3890346734u);
    // Three outputs are already taken, so skipping 9996 makes the next one number 10000.
    generator.discard(9996);
    EXPECT_EQ(generator(), 4123659995u);
}

TEST(RandomSource, StartsFromTheSeedAtTheFirstDraw) {
    struct Case {
        std::uint32_t seed;
        std::array<std::uint32_t, 3> first_words;
    };
    // The words for 5489 are the ones the reference generator gives above, which ties RandomSource
    // to std::mt19937. 0 and 4294967295 are the two ends of the seed's range.
    const Case cases[] = {
        {0, {2357136044u, 2546248239u, 3071714933u}},
        {1, {1791095845u, 4282876139u, 3093770124u}},
        {5489, {3499211612u, 581869302u, 3890346734u}},
        {4294967295u, {419326371u, 479346978u, 3918654476u}},
    };
    for (const Case& c : cases) {
        RandomSource source;
        source.SetSeed(c.seed);
        for (const std::uint32_t word : c.first_words) {
            EXPECT_EQ(source.NextWord(), word) << c.seed;
        }
    }
    // Never seeded: the seed is 0, and the first draw still starts the generator.
    RandomSource fresh;
    // The same word as the first in the row for seed 0.
    EXPECT_EQ(fresh.NextWord(), 2357136044u);
}

TEST(RandomSource, DrawIsTheWordTimesTwoToTheMinus32) {
    RandomSource source;
    source.SetSeed(5489);
    // Dividing a 32-bit word by a power of two is exact in floating point, so no tolerance is
    // needed: 3499211612 gives about 0.8147.
    EXPECT_EQ(source.Draw(), 3499211612.0L / 4294967296.0L);
    EXPECT_EQ(source.Draw(), 581869302.0L * 0x1p-32L);
}

TEST(RandomSource, LeavesTheComplementOfTheSeed) {
    RandomSource source;
    source.SetSeed(1000);
    source.NextWord();
    // Here 4294966295, which is 2^32 - 1 - 1000.
    EXPECT_EQ(source.Seed(), ~std::uint32_t{1000});
}

TEST(RandomSource, ContinuesOnlyWhenReseededWithTheComplement) {
    std::mt19937 reference(1000u);
    RandomSource source;
    source.SetSeed(1000);
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(source.NextWord(), reference());
    }
    // After a draw the source holds this very value, so setting it changes nothing and draws 10 to
    // 18 come from the running generator.
    source.SetSeed(~std::uint32_t{1000});
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(source.NextWord(), reference()) << "the old sequence runs on";
    }
    // Now the held value is the complement again and 1000 differs from it, so the generator starts
    // afresh with the first word for seed 1000.
    source.SetSeed(1000);
    EXPECT_EQ(source.NextWord(), 2807145907u) << "the same seed again restarts";
}

TEST(RandomCell, IsOnExactlyWhenTheWordExceedsTwoToThe31) {
    RandomSource cells;
    // A second source with the same seed runs in step with the first. A cell must therefore use up
    // exactly one word: taking two would shift the sequences against each other and soon fail the
    // comparison.
    RandomSource words;
    cells.SetSeed(77);
    words.SetSeed(77);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(carpet::RandomCell(cells), words.NextWord() > 0x80000000u) << i;
    }
}

TEST(RandomCell, ThresholdIsStrict) {
    // 0.5 is the draw for the word 2^31, and 2^-32 is the step between neighbouring words, so
    // these are the words just at, above and below the threshold.
    EXPECT_FALSE(carpet::CellIsOn(0.5L));
    EXPECT_TRUE(carpet::CellIsOn(0.5L + 0x1p-32L));
    EXPECT_FALSE(carpet::CellIsOn(0.5L - 0x1p-32L));
    EXPECT_FALSE(carpet::CellIsOn(0.0L));
}

TEST(Pass, FillsThePatternRowByRowFromTheTick) {
    struct Case {
        std::uint32_t tick;
        const char* bits;
    };
    // From the words listed above: on when the word exceeds 2^31.
    const Case cases[] = {
        {0, "111111110"},
        {1, "011100010"},
        {5489, "101101101"},
        {1000, "100110001"},
    };
    // For tick 0 the first three words, 2357136044, 2546248239 and 3071714933, all exceed
    // 2147483648 and give the top row 111. For tick 1 the first, 1791095845, does not, and the row
    // is 011.
    for (const Case& c : cases) {
        carpet::RecordingCanvas canvas;
        RandomSource source;
        Pattern pattern;
        carpet::RunPass(canvas, pattern, source, c.tick);
        EXPECT_EQ(pattern.ToBits(), c.bits) << c.tick;
        EXPECT_EQ(static_cast<long>(canvas.Rects().size()),
                  carpet::RectangleCount(pattern.CountOn()));
    }
}

TEST(Pass, SameTickTwiceGivesTheSamePicture) {
    RandomSource source;
    Pattern pattern;
    carpet::RecordingCanvas first, second;
    carpet::RunPass(first, pattern, source, 123456);
    const Pattern first_pattern = pattern;
    // The source is shared on purpose: the first pass leaves the complement of 123456 in it, so
    // the same tick counts as a new seed and restarts the sequence.
    carpet::RunPass(second, pattern, source, 123456);
    EXPECT_EQ(pattern, first_pattern);
    EXPECT_EQ(first.Rects(), second.Rects());
}

TEST(Pass, OverwritesEveryFlag) {
    RandomSource source;
    // All nine flags start on. Tick 1000 leaves four on, so a pass that only switched flags on and
    // never off would fail here.
    Pattern pattern = Pattern::FromMask(0x1FF);
    carpet::RecordingCanvas canvas;
    carpet::RunPass(canvas, pattern, source, 1000);
    EXPECT_EQ(pattern.ToBits(), "100110001");
}

// The state the window's presses share: nothing before the first press, then the
// last press's pattern, with the generator carried from press to press.
TEST(PressState, KeepsTheLastPressAndTheGeneratorAcrossPresses) {
    carpet::PressState presses;
    carpet::RecordingCanvas before;
    presses.Paint(before);
    EXPECT_FALSE(presses.HasCarpet());
    EXPECT_TRUE(before.Rects().empty());
    // Until a press, the pattern equals a default-constructed one.
    EXPECT_EQ(presses.Pattern(), Pattern());

    carpet::RecordingCanvas drawn;
    presses.Press(1000, drawn);
    EXPECT_TRUE(presses.HasCarpet());
    EXPECT_EQ(presses.Pattern().ToBits(), "100110001");
    EXPECT_EQ(presses.TickCount(), 1000u);
    // The expected rectangles come from drawing the pattern directly, so both the press and the
    // later repaint are held to the same picture.
    carpet::RecordingCanvas expected;
    carpet::DrawPicture(expected, presses.Pattern());
    EXPECT_EQ(drawn.Rects(), expected.Rects());

    carpet::RecordingCanvas repainted;
    presses.Paint(repainted);
    EXPECT_EQ(repainted.Rects(), expected.Rects());

    // The complement of the last seed lets the sequence run on, as in a pass.
    presses.Press(~1000u);
    // One source serves both reference passes, so the second takes words 10 to 18 of the sequence
    // for 1000, as the second press must.
    RandomSource reference;
    Pattern first, second;
    carpet::RecordingCanvas ignored;
    carpet::RunPass(ignored, first, reference, 1000);
    carpet::RunPass(ignored, second, reference, ~1000u);
    EXPECT_EQ(presses.Pattern(), second);
    // Restarting from 1000 would have given the first pattern again.
    EXPECT_NE(presses.Pattern(), first);
}

}  // namespace
