// The densest pass (all nine cells on, 7381 rectangles) through a window's DC, as a
// press draws it, against the same pass into the raster canvas, in one process; then
// the time and size of a PNG poster as the export writes it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/sized_picture.hpp"
#include "export_files.hpp"
#include "form1.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"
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

// Exports a PNG poster of the pattern at size into the temporary folder, once, as the
// program does on a thread of its own; prints its time and size.
bool BenchPoster(const char* bits, std::int32_t size) {
    carpet::exporting::Request request;
    request.carpet.pattern = *carpet::Pattern::FromBits(bits);
    request.carpet.size = size;
    carpet::exporting::Job job;
    std::string err;
    if (!carpet::exporting::Check(request, &job, &err)) {
        std::fprintf(stderr, "gdi_bench: %s\n", err.c_str());
        return false;
    }
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path =
        std::wstring(folder) + forms::Widen(carpet::exporting::ProposedFileName(job));
    carpet::exporting::Progress progress;
    bool written = false;
    double ms = 0;
    std::thread([&] {
        const auto start = std::chrono::steady_clock::now();
        written = ExportPicture(path, job, &progress, &err);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
    }).join();
    WIN32_FILE_ATTRIBUTE_DATA file{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file);
    DeleteFileW(path.c_str());
    if (!written) {
        std::fprintf(stderr, "gdi_bench: %s\n", err.c_str());
        return false;
    }
    const double bytes = static_cast<double>(file.nFileSizeLow) +
                         static_cast<double>(file.nFileSizeHigh) * 4294967296.0;
    std::printf("  %s at %d px  %9.0f ms  %8.2f MB\n", bits, size, ms, bytes / 1e6);
    return true;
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

    std::printf("PNG poster export, once each:\n");
    for (const std::int32_t size : {16384, 65536}) {
        for (const char* bits : {"111111111", "111101111"}) {
            if (!BenchPoster(bits, size)) {
                return 1;
            }
        }
    }
    return 0;
}
