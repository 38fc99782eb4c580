// One pass into the raster canvas, into a canvas that does nothing and through the Linux
// window's QPainter, against the limit of plainly filling the same pixels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "codec/png_codec.hpp"
#include "painter_canvas.hpp"

namespace {

class NullCanvas final : public carpet::Canvas {
  public:
    void Rectangle(std::int32_t X1, std::int32_t, std::int32_t, std::int32_t) override {
        benchmark::DoNotOptimize(X1);
    }
};

carpet::Pattern FirstCellsOn(int k) {
    return carpet::Pattern::FromMask((1u << k) - 1u);
}

void BM_PassRaster(benchmark::State& state) {
    const carpet::Pattern pattern = FirstCellsOn(static_cast<int>(state.range(0)));
    carpet::RasterCanvas canvas;
    for (auto _ : state) {
        carpet::DrawPicture(canvas, pattern);
        benchmark::DoNotOptimize(canvas.Indices().data());
        benchmark::ClobberMemory();
    }
    state.counters["rects"] = static_cast<double>(carpet::RectangleCount(pattern.CountOn()));
}
BENCHMARK(BM_PassRaster)->DenseRange(0, 9);

void BM_PassNull(benchmark::State& state) {
    const carpet::Pattern pattern = FirstCellsOn(static_cast<int>(state.range(0)));
    NullCanvas canvas;
    for (auto _ : state) {
        carpet::DrawPicture(canvas, pattern);
    }
}
BENCHMARK(BM_PassNull)->DenseRange(0, 9);

// The Linux window's paint: the same pass through QPainter onto an image of the area.
void BM_PaintQt(benchmark::State& state) {
    const carpet::Pattern pattern = FirstCellsOn(static_cast<int>(state.range(0)));
    QImage image(carpet::kAreaWidth, carpet::kAreaHeight, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    for (auto _ : state) {
        QPainter painter(&image);
        {
            PainterCanvas canvas(painter, carpet::kButtonFace);
            carpet::DrawPicture(canvas, pattern);
        }  // what the canvas drew reaches the painter
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintQt)->Arg(0)->Arg(4)->Arg(9);

// The renderer's PNG of the densest carpet: the 2-bit palette image at zlib level 9 with
// the recipe, beside an 8-bit RGBA image at libpng's default level, as icons are written.
void BM_PngPalette(benchmark::State& state) {
    const carpet::Pattern pattern = FirstCellsOn(9);
    carpet::RasterCanvas area;
    carpet::DrawPicture(area, pattern);
    const auto recipe = carpet::recipe::Describe(pattern, std::nullopt, "bench");
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string png;
        std::string err;
        codec::EncodePalettePng(area, recipe, &png, &err);
        bytes = png.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngPalette);

void BM_PngRgba(benchmark::State& state) {
    carpet::RasterCanvas area;
    carpet::DrawPicture(area, FirstCellsOn(9));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string png;
        std::string err;
        codec::EncodeRgbaPng(area, &png, &err);
        bytes = png.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngRgba);

// Five levels of the 405 x 405 square, each pixel written once a level: what a pass
// with all nine cells on must write at the least.
void BM_PlainFill(benchmark::State& state) {
    std::vector<carpet::Pixel> pixels(carpet::kAreaWidth * carpet::kAreaHeight,
                                      carpet::kButtonFace);
    for (auto _ : state) {
        for (int level = 0; level < carpet::kLevels; ++level) {
            for (int y = 1; y <= 405; ++y) {
                carpet::Pixel* row = pixels.data() + y * carpet::kAreaWidth;
                std::fill(row + 1, row + 406, carpet::kWhite);
            }
            // Every level's writes happen, as a pass's do.
            benchmark::DoNotOptimize(pixels.data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_PlainFill);

// The same fill a byte a pixel, as the raster canvas stores them.
void BM_PlainFillIndices(benchmark::State& state) {
    std::vector<std::uint8_t> indices(carpet::kAreaWidth * carpet::kAreaHeight,
                                      carpet::kBackgroundIndex);
    for (auto _ : state) {
        for (int level = 0; level < carpet::kLevels; ++level) {
            for (int y = 1; y <= 405; ++y) {
                std::uint8_t* row = indices.data() + y * carpet::kAreaWidth;
                std::fill(row + 1, row + 406, carpet::kWhiteIndex);
            }
            benchmark::DoNotOptimize(indices.data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_PlainFillIndices);

// Keeps each run's time per iteration as it reports it.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const double seconds = run.GetAdjustedRealTime();
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                // The fastest repetition: the least disturbed by the rest of the machine.
                const auto [it, added] = fastest_.try_emplace(name, seconds);
                it->second = std::min(it->second, seconds);
            } else if (run.aggregate_name == "median") {
                median_[name] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Fastest repetition, or the median when only aggregates are reported.
    double Of(const std::string& name) const {
        if (const auto it = fastest_.find(name); it != fastest_.end()) {
            return it->second;
        }
        const auto it = median_.find(name);
        return it == median_.end() ? 0.0 : it->second;
    }

  private:
    std::map<std::string, double> fastest_;
    std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Of("BM_PassRaster/9");
    const double fill = reporter.Of("BM_PlainFill");
    if (pass > 0 && fill > 0) {
        std::printf("raster pass / plain fill, k = 9: %.2f (goal: at most 1.5)\n", pass / fill);
    }
    if (const double bytes = reporter.Of("BM_PlainFillIndices"); pass > 0 && bytes > 0) {
        std::printf("raster pass / plain fill a byte a pixel, k = 9: %.2f\n", pass / bytes);
    }
    if (const double qt = reporter.Of("BM_PaintQt/9"); pass > 0 && qt > 0) {
        std::printf("Qt paint / raster pass, k = 9: %.2f (goal: at most 8)\n", qt / pass);
    }
    benchmark::Shutdown();
    return 0;
}
