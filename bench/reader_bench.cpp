// The recipe reader on the densest files it has to judge: each read, accepted or refused,
// stays far below 100 ms and 16 MiB however the file is built.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "carpet/png_chunks.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/svg_picture.hpp"
#include "codec/png_codec.hpp"

namespace {

using carpet::png_chunks::Chunk;

std::string U32(std::uint32_t value) {
    std::string out;
    carpet::png_chunks::PutU32(out, value);
    return out;
}

std::string Start() {
    return std::string(carpet::png_chunks::kSignature) +
           Chunk("IHDR", U32(16384) + U32(16384) + std::string("\x10\x06\0\0\x01", 5)) +
           Chunk("tEXt", std::string("Carpet Pattern\0", 15) + "101101101");
}

// The largest PNG taken: image data up to the size limit.
std::string LargestPng() {
    std::string png = Start();
    const std::size_t room = carpet::recipe::kMaxWholeBytes - png.size() - 12 - 12;
    return png + Chunk("IDAT", std::string(room, '\x55')) + Chunk("IEND", "");
}

// As many chunks as are taken, and one more.
std::string MostChunks() {
    std::string png = Start();
    const std::string empty = Chunk("teST", "");
    for (std::uint32_t i = 0; i < carpet::recipe::kMaxPngChunks; ++i) {
        png += empty;
    }
    return png;
}

// As many recipe entries as are taken, each as long as a value may be.
std::string MostEntries() {
    std::string png = Start();
    const std::string value(carpet::recipe::kMaxValueBytes, '1');
    for (std::size_t i = 1; i < carpet::recipe::kMaxEntries; ++i) {
        png += Chunk("tEXt", std::string("Description\0", 12) + value);
    }
    return png + Chunk("IDAT", "x") + Chunk("IEND", "");
}

// 16 MiB of entries inside the metadata, none of them the recipe's, under the deepest
// nesting with namespace declarations to look through.
std::string DenseSvg() {
    std::string svg = "<svg xmlns:c=\"urn:carpet:recipe\">";
    for (std::size_t i = 1; i < carpet::recipe::kMaxSvgDepth - 1; ++i) {
        svg += "<g xmlns:a=\"x\" xmlns:b=\"y\">";
    }
    svg += "<metadata>";
    while (svg.size() < (std::size_t{16} << 20)) {
        svg += "<c:entry key=\"k\" value=\"v\"/><!-- - --><![CDATA[ ] ]]>";
    }
    return svg;
}

// A long run of carpet-render's as it writes one: 16 MiB of rectangles, then the recipe,
// which comes too late: refused at the bound.
std::string RendererSvg() {
    std::string svg = carpet::svg::Header(560, 485, 0xF0F0F0);
    for (std::int32_t i = 0; svg.size() < (std::size_t{16} << 20); i = (i + 7) % 400) {
        carpet::svg::AppendRectangle(svg, i, i + 1, i + 135, i + 136);
    }
    return svg + carpet::svg::Footer(
                     carpet::recipe::Describe(carpet::Pattern::FromMask(0x1FF), 1, "bench"));
}

void Read(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        carpet::NamedCarpet carpet;
        std::string err;
        benchmark::DoNotOptimize(carpet::recipe::ReadCarpet(
            carpet::recipe::MemorySource(bytes, 64 << 10), {codec::InflateZlib}, &carpet, &err));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_LargestPng(benchmark::State& state) {
    static const std::string bytes = LargestPng();
    Read(state, bytes);
}
void BM_MostChunks(benchmark::State& state) {
    static const std::string bytes = MostChunks();
    Read(state, bytes);
}
void BM_MostEntries(benchmark::State& state) {
    static const std::string bytes = MostEntries();
    Read(state, bytes);
}
void BM_RendererSvg(benchmark::State& state) {
    static const std::string bytes = RendererSvg();
    Read(state, bytes);
}
void BM_DenseSvg(benchmark::State& state) {
    static const std::string bytes = DenseSvg();
    Read(state, bytes);
}

BENCHMARK(BM_LargestPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseSvg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
