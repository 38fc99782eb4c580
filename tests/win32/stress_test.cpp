// Ten thousand presses and history moves in one process: memory, GDI objects and the
// picture hold.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it needs.
#include <psapi.h>

#include <vector>

#include "form_fixture.hpp"

namespace {

SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PrivateUsage;
}

// How many more GDI objects the process may create: a leaked pen, brush or DC uses up one.
// Counts where the system's own count (GetGuiResources) is not kept, as under Wine.
long GdiHeadroom() {
    std::vector<HPEN> pens;
    while (pens.size() < 200000) {
        const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
        if (pen == nullptr) {
            break;
        }
        pens.push_back(pen);
    }
    for (const HPEN pen : pens) {
        DeleteObject(pen);
    }
    return static_cast<long>(pens.size());
}

using Stress = win32_test::FormTest;

TEST_F(Stress, TenThousandPressesAndHistoryMovesLeakNothing) {
    // A click without handling what follows it, as a fast user's clicks queue up.
    const auto click = [this] { SendMessageW(Button(), BM_CLICK, 0, 0); };
    for (int i = 0; i < 200; ++i) {  // the first presses settle the caches
        Press();
    }
    const SIZE_T memory_before = PrivateBytes();
    const long headroom_before = GdiHeadroom();
    const DWORD gdi_before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user_before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

    for (int i = 0; i < 10000; ++i) {
        click();
        if (i % 50 == 0) {
            // Back through the history and forward again, past its ends.
            for (int move = 0; move < 3; ++move) {
                Chord({VK_CONTROL}, 'Z');
            }
            for (int move = 0; move < 3; ++move) {
                Chord({VK_CONTROL}, 'Y');
            }
        }
    }
    win32_test::Pump();

    const SIZE_T memory_after = PrivateBytes();
    EXPECT_LE(memory_after, memory_before + 1024 * 1024)
        << "private bytes grew from " << memory_before << " to " << memory_after;
    EXPECT_GE(GdiHeadroom(), headroom_before);
    if (gdi_before != 0) {
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi_before);
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user_before);
    }

    EXPECT_EQ(form_->Presses().History().Size(), carpet::History::kLimit);
    Press();
    const carpet::Pattern drawn = form_->Pattern();
    ExpectArea(&drawn, "after the presses");
}

}  // namespace
