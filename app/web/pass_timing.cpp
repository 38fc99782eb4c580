// pass-timing: the time of one pass of the densest carpet into the raster canvas,
// and of what a press of the page does besides (the area's picture and its RGBA), in
// microseconds, the fastest of many rounds (other work on the machine only ever slows a
// round down); built for Node to set the WebAssembly pass beside the native one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/picture.hpp"
#include "carpet/press_state.hpp"
#include "carpet/raster_canvas.hpp"

namespace {

template <typename Work>
double FastestMicroseconds(Work work) {
    constexpr int kRounds = 41;
    constexpr int kRepeats = 20;
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRepeats; ++i) {
            work();
        }
        const std::chrono::duration<double, std::micro> taken =
            std::chrono::steady_clock::now() - start;
        times.push_back(taken.count() / kRepeats);
    }
    return *std::min_element(times.begin(), times.end());
}

}  // namespace

int main() {
    const carpet::Pattern densest = carpet::Pattern::FromMask(0x1FF);
    carpet::RasterCanvas canvas;
    const double pass = FastestMicroseconds([&] { carpet::DrawPicture(canvas, densest); });
    carpet::PressState presses;
    presses.Show({densest, std::nullopt});
    std::vector<std::uint8_t> rgba;
    const double press = FastestMicroseconds(
        [&] { rgba = carpet::picture::ToRgba(presses.Picture(carpet::kButtonFace)); });
    std::printf("pass %.1f\npicture %.1f\n", pass, press);
    return rgba.empty() ? 1 : 0;
}
