// The densest pass (all nine cells on, 7381 rectangles) through a window's DC, as a
// press draws it, against the same pass into the raster canvas, in one process.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "form1.hpp"
#include "forms/application.hpp"
#include "gdi_canvas.hpp"

namespace {

struct Timing {
    double fastest_ms;
    double median_ms;
};

Timing Time(int runs, const std::function<void()>& pass) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        const auto stop = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

}  // namespace

int main() {
    constexpr int kRuns = 200;
    const carpet::Pattern all_on = carpet::Pattern::FromMask(0x1FF);

    TForm1 form;
    if (std::string err; !form.Show(&err)) {
        std::fprintf(stderr, "gdi_bench: %s\n", err.c_str());
        return 1;
    }
    forms::Application.ProcessMessages();

    const Timing window = Time(kRuns, [&] {
        auto canvas = form.PaintBox1.Canvas();  // a DC per pass, as a press takes one
        GdiCanvas gdi(canvas);
        carpet::DrawPicture(gdi, all_on);
    });
    carpet::RasterCanvas raster;
    const Timing model = Time(kRuns, [&] { carpet::DrawPicture(raster, all_on); });

    std::printf("densest pass (%ld rectangles), %d runs each, fastest / median:\n",
                carpet::RectangleCount(9), kRuns);
    std::printf("  window DC      %8.3f ms  %8.3f ms\n", window.fastest_ms, window.median_ms);
    std::printf("  raster canvas  %8.3f ms  %8.3f ms\n", model.fastest_ms, model.median_ms);
    std::printf("  window DC / raster canvas: %.1f (fastest), %.1f (median)\n",
                window.fastest_ms / model.fastest_ms, window.median_ms / model.median_ms);
    return 0;
}
