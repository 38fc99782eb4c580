// Ten thousand presses in one process: memory, GDI objects and the picture hold.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it needs.
#include <psapi.h>

#include <memory>
#include <vector>

#include "form1.hpp"
#include "forms/application.hpp"
#include "window_pixels.hpp"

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

void Press(const TForm1& form) {
    SendMessageW(form.Button1.Handle(), BM_CLICK, 0, 0);
}

TEST(Stress, TenThousandPressesLeakNothing) {
    const auto form = std::make_unique<TForm1>();
    form->Show();
    forms::Application.ProcessMessages();

    for (int i = 0; i < 200; ++i) {  // the first presses settle the caches
        Press(*form);
        forms::Application.ProcessMessages();
    }
    const SIZE_T memory_before = PrivateBytes();
    const long headroom_before = GdiHeadroom();
    const DWORD gdi_before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user_before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

    for (int i = 0; i < 10000; ++i) {
        Press(*form);
        if (i % 50 == 0) {
            forms::Application.ProcessMessages();
        }
    }
    forms::Application.ProcessMessages();

    const SIZE_T memory_after = PrivateBytes();
    EXPECT_LE(memory_after, memory_before + 1024 * 1024)
        << "private bytes grew from " << memory_before << " to " << memory_after;
    EXPECT_GE(GdiHeadroom(), headroom_before);
    if (gdi_before != 0) {
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi_before);
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user_before);
    }

    Press(*form);
    const carpet::Pattern drawn = form->Pattern();
    const auto shown = win32_test::PaintBoxPixels(win32_test::ReadClient(form->Handle()));
    EXPECT_TRUE(shown == win32_test::ExpectedArea(&drawn).Pixels());
}

}  // namespace
