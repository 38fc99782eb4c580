// The palette encoder writes, byte for byte, what libpng writes for the same image with
// the settings the renderer has always used (level 9, no filters, the recipe as tEXt),
// so that every picture stays the same file.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "carpet/carpet.hpp"
#include "carpet/palette_image.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "codec/parallel_deflate.hpp"
#include "codec/png_codec.hpp"
#include "codec/poster_png.hpp"
#include "language_set.hpp"
#include "png_in_memory.hpp"

namespace {

// The codec's palette PNG, which must encode.
std::string CodecPng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& entries) {
    std::string png;
    std::string err;
    EXPECT_TRUE(codec::EncodePalettePng(area, entries, &png, &err)) << err;
    return png;
}

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

struct LibpngInput {
    png_uint_32 width, height;
    png_color* palette;
    png_text* text;
    int text_count;
    png_bytep* rows;
};

// Only plain data in the frame that setjmp returns to.
bool WriteWithLibpng(const LibpngInput& in, std::string* bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, Append, nullptr);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, in.width, in.height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, in.palette, 3);
    if (in.text_count > 0) {
        png_set_text(png, info, in.text, in.text_count);
    }
    png_set_rows(png, info, in.rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// libpng's own encoding of the area: the reference.
std::string LibpngPalettePng(const carpet::RasterCanvas& area,
                             const carpet::recipe::Entries& text) {
    carpet::PaletteImage image = carpet::ToPaletteImage(area);
    std::vector<std::string> strings;
    for (const auto& [key, value] : text) {
        strings.push_back(key);
        strings.push_back(value);
    }
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = strings[2 * i].data();
        chunks[i].text = strings[2 * i + 1].data();
        chunks[i].text_length = strings[2 * i + 1].size();
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image.rows.data() + y * image.stride;
    }
    png_color palette[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const carpet::Pixel c = image.colours[i];
        palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                      static_cast<png_byte>(c)};
    }
    std::string bytes;
    const LibpngInput in{static_cast<png_uint_32>(image.width),
                         static_cast<png_uint_32>(image.height),
                         palette,
                         chunks.data(),
                         static_cast<int>(chunks.size()),
                         rows.data()};
    EXPECT_TRUE(WriteWithLibpng(in, &bytes));
    return bytes;
}

// Every picture a carpet can be, with and without a tick count in its recipe.
TEST(PalettePng, EveryCarpetIsTheFileLibpngWrites) {
    for (std::uint32_t mask = 0; mask < 512; ++mask) {
        const carpet::Pattern pattern = carpet::Pattern::FromMask(mask);
        carpet::RasterCanvas area;
        carpet::DrawPicture(area, pattern);
        const auto tick = mask % 2 == 0 ? std::optional<std::uint32_t>(mask * 7919u) : std::nullopt;
        const auto recipe = carpet::recipe::Describe(pattern, tick, "carpet-render 1.0.0");
        ASSERT_EQ(CodecPng(area, recipe), LibpngPalettePng(area, recipe)) << pattern.ToBits();
    }
}

// Sizes and backgrounds the carpets do not have: rows that end inside a byte, images small
// enough that libpng narrows zlib's window, black and white backgrounds, no recipe, and a
// picture that compresses into more than one IDAT chunk.
TEST(PalettePng, OtherAreasAreTheFilesLibpngWrites) {
    struct Case {
        const char* name;
        carpet::Pixel background;
        int width, height;
        bool noisy;
    };
    const Case cases[] = {
        {"OnePixel", carpet::kButtonFace, 1, 1, false},
        {"RowsEndInsideAByte", carpet::kButtonFace, 6, 3, false},
        {"NarrowWindow", carpet::Rgb(1, 2, 3), 100, 60, false},
        {"JustAboveTheNarrowing", carpet::kButtonFace, 250, 240, false},
        {"WhiteBackground", carpet::kWhite, 37, 19, false},
        {"BlackBackground", carpet::kBlack, 37, 19, false},
        {"SeveralIdatChunks", carpet::kButtonFace, 560, 485, true},
    };
    for (const Case& c : cases) {
        carpet::RasterCanvas area(c.background, c.width, c.height);
        if (c.noisy) {
            // Single pixels in a scrambled order compress badly: more than 8 KiB.
            std::uint32_t state = 12345;
            for (int i = 0; i < 40000; ++i) {
                state = state * 1103515245u + 12345u;
                const auto x = static_cast<std::int32_t>((state >> 8) % 560u);
                const auto y = static_cast<std::int32_t>((state >> 20) % 485u);
                area.Rectangle(x, y, x + 1 + (i % 2), y + 1 + (i % 3));
            }
        } else {
            area.Rectangle(0, 0, c.width, c.height);
            area.Rectangle(1, 1, c.width / 2 + 2, c.height / 2 + 2);
        }
        const carpet::recipe::Entries none;
        const std::string ours = CodecPng(area, none);
        EXPECT_EQ(ours, LibpngPalettePng(area, none)) << c.name;
        if (c.noisy) {
            EXPECT_GT(ours.size(), 8192u + 100u) << "the case no longer needs two IDAT chunks";
        }
    }
}

// Data that repeats from far back as well as near, so that a chunk deflated without the
// data before it would compress worse.
std::uint8_t DataAt(std::uint64_t offset) {
    const std::uint64_t block = offset % 20000;
    return static_cast<std::uint8_t>((block * block / 7) ^ (block / 300));
}

struct Deflated {
    bool done = false;
    std::string stream;
    std::string err;
    std::vector<std::uint64_t> data_done;
};

Deflated Deflate(const codec::DeflateJob& job,
                 const std::function<bool(std::string_view)>& take_also = nullptr) {
    Deflated out;
    const auto produce = [](int, std::uint64_t offset, std::size_t size, std::uint8_t* bytes) {
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = DataAt(offset + i);
        }
    };
    const auto take = [&](std::string_view bytes, std::uint64_t data_done, std::string* err) {
        out.stream += bytes;
        out.data_done.push_back(data_done);
        if (take_also && !take_also(bytes)) {
            *err = "the disk is full";
            return false;
        }
        return true;
    };
    out.done = codec::DeflateInParallel(job, produce, take, &out.err);
    return out;
}

std::string Inflated(const std::string& stream, std::size_t limit) {
    std::string data;
    std::string err;
    EXPECT_TRUE(codec::InflateZlib(stream, limit, &data, &err)) << err;
    return data;
}

// Every cut: no data, less than a chunk, chunks that end exactly, a last piece, chunks
// smaller than the dictionary and larger than a piece deflate takes at a time, and the
// chunks' own size (0).
TEST(ParallelDeflate, InflatesToTheDataWithTheSameBytesOnAnyNumberOfThreads) {
    for (const std::uint64_t total : {0u, 1u, 299u, 300u, 301u, 5000u, 250000u}) {
        for (const std::size_t chunk : {std::size_t{300}, std::size_t{70000}, std::size_t{0}}) {
            const Deflated one = Deflate({total, 6, 1, chunk, {}});
            ASSERT_TRUE(one.done) << one.err;
            std::string data(total, '\0');
            for (std::uint64_t i = 0; i < total; ++i) {
                data[i] = static_cast<char>(DataAt(i));
            }
            ASSERT_EQ(Inflated(one.stream, total + 1), data)
                << total << " bytes in chunks of " << chunk;
            EXPECT_EQ(one.data_done.back(), total);
            for (const int jobs : {2, 3, 8}) {
                EXPECT_EQ(Deflate({total, 6, jobs, chunk, {}}).stream, one.stream)
                    << total << " bytes in chunks of " << chunk << " on " << jobs << " threads";
            }
        }
    }
}

// The codec's refusals are the user's language's, their counts grouped as it groups them.
TEST(PngCodec, RefusesInTheLanguageSet) {
    std::string ten_thousand(10000, 'x');
    uLongf size = compressBound(ten_thousand.size());
    std::string compressed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressed.data()), &size,
                       reinterpret_cast<const Bytef*>(ten_thousand.data()), ten_thousand.size()),
              Z_OK);
    compressed.resize(size);
    const language_set::LanguageSet german("de");
    const auto inflate_refusal = [](const std::string& stream, std::size_t limit) {
        std::string data;
        std::string err;
        EXPECT_FALSE(codec::InflateZlib(stream, limit, &data, &err));
        return err;
    };
    EXPECT_EQ(inflate_refusal("not a zlib stream", 100), "besch\u00e4digter komprimierter Text");
    EXPECT_EQ(inflate_refusal(compressed, 100),
              "komprimierter Text, l\u00e4nger als ein Rezept sein kann");
    codec::PalettePngWriter writer([](std::string_view, std::string*) { return true; }, 6);
    std::string err;
    ASSERT_TRUE(writer.Begin(3, 1000, {carpet::kWhite, carpet::kBlack, carpet::kWhite}, {}, &err))
        << err;
    EXPECT_FALSE(writer.Finish(&err));
    EXPECT_EQ(err, "der PNG-Encoder erhielt 0 von 1.000 Zeilen");
}

// The zlib header names the level's class, as zlib's own does.
TEST(ParallelDeflate, TheHeaderIsZlibsOwn) {
    for (const int level : {0, 1, 4, 6, 9}) {
        const Deflated ours = Deflate({1000, level, 2, 300, {}});
        std::string data(1000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>(DataAt(i));
        }
        uLongf size = compressBound(1000);
        std::string theirs(size, '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(theirs.data()), &size,
                            reinterpret_cast<const Bytef*>(data.data()), 1000, level),
                  Z_OK);
        EXPECT_EQ(ours.stream.substr(0, 2), theirs.substr(0, 2)) << "level " << level;
        EXPECT_EQ(ours.stream.substr(ours.stream.size() - 4), theirs.substr(size - 4, 4))
            << "the Adler-32, level " << level;
    }
}

// The chunks' own size grows with the data, in whole steps, between its bounds.
TEST(ParallelDeflate, ChunksAreAbout256thOfTheData) {
    const struct {
        std::uint64_t total;
        std::size_t chunk;
    } cases[] = {{0, 512 << 10},
                 {std::uint64_t{128} << 20, 512 << 10},
                 {std::uint64_t{256} << 20, 1 << 20},
                 {(std::uint64_t{256} << 20) + 256, (1 << 20) + (64 << 10)},
                 {std::uint64_t{8} << 30, 4 << 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(carpet::DeflateChunkBytes(c.total), c.chunk) << c.total;
    }
}

// Chunks primed with the data before them find its matches: the stream stays about the
// size of one stream of the whole, where chunks on their own would not.
TEST(ParallelDeflate, EachChunkSeesTheDataBeforeIt) {
    const std::uint64_t total = 400000;
    std::string data(total, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(DataAt(i));
    }
    uLongf size = compressBound(total);
    std::string whole(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(whole.data()), &size,
                        reinterpret_cast<const Bytef*>(data.data()), total, 6),
              Z_OK);
    const std::size_t chunk = 25000;  // more than the data repeats at, far less than the data
    const Deflated chunked = Deflate({total, 6, 4, chunk, {}});
    EXPECT_LT(chunked.stream.size(), size + total / chunk * 64);
}

TEST(ParallelDeflate, ATakeThatFailsStopsTheStreamWithItsReason) {
    int takes = 0;
    const Deflated stopped =
        Deflate({1'000'000, 6, 4, 1000, {}}, [&takes](std::string_view) { return ++takes < 5; });
    EXPECT_FALSE(stopped.done);
    EXPECT_EQ(stopped.err, "the disk is full");
    EXPECT_EQ(takes, 5);
}

// Chunks pushed one at a time, each made on a worker from DataAt, as the page's text is.
struct Pushed {
    bool done = false;
    std::string stream;
    std::vector<std::size_t> takes;  // the header, each chunk, the Adler-32
    std::string err;
    std::string err_after;        // from an Add after the stream failed, if it did
    std::uint64_t most_held = 0;  // chunks begun and not yet handed on
};

struct PushedChunk {
    std::size_t size = 0;
    enum { kEnded, kLeftOpen, kRefused, kThrown } make = kEnded;
};

Pushed Push(const std::vector<PushedChunk>& chunks, int workers) {
    Pushed out;
    std::atomic<std::uint64_t> begun = 0;
    std::atomic<std::uint64_t> takes = 0;
    std::atomic<std::uint64_t> most_held = 0;
    codec::OrderedDeflater ordered(6, {}, workers,
                                   [&](std::string_view bytes, std::uint64_t, std::string*) {
                                       out.stream += bytes;
                                       out.takes.push_back(bytes.size());
                                       ++takes;
                                       return true;
                                   });
    std::uint64_t offset = 0;
    bool added = true;
    for (std::size_t i = 0; i < chunks.size() && added; ++i) {
        const PushedChunk chunk = chunks[i];
        const auto make = [&, chunk, offset](int, codec::ChunkDeflater& deflater,
                                             std::string* err) {
            // The header is the first take: the rest are chunks handed on.
            const std::uint64_t held = ++begun - (takes.load() - 1);
            std::uint64_t most = most_held.load();
            while (held > most && !most_held.compare_exchange_weak(most, held)) {
            }
            if (chunk.make == PushedChunk::kRefused) {
                *err = "the drawing stopped";
                return false;
            }
            if (chunk.make == PushedChunk::kThrown) {
                throw std::bad_alloc();
            }
            std::vector<std::uint8_t> data;
            for (std::uint64_t at = offset - std::min<std::uint64_t>(offset, 40000);
                 at < offset + chunk.size; ++at) {
                data.push_back(DataAt(at));
            }
            const std::span<const std::uint8_t> all(data);
            const std::size_t before = data.size() - chunk.size;
            return deflater.Prime(all.first(before), err) &&
                   deflater.Add(all.subspan(before), chunk.make == PushedChunk::kEnded, err);
        };
        added = ordered.Add(make, i + 1 == chunks.size(), &out.err);
        offset += chunk.size;
    }
    out.done = added && ordered.Finish(&out.err);
    if (!out.done) {
        // Nothing more is taken, whatever else is asked.
        std::string again;
        EXPECT_FALSE(ordered.Add(nullptr, false, &out.err_after));
        EXPECT_FALSE(ordered.Finish(&again));
        EXPECT_EQ(again, out.err_after);
    }
    out.most_held = most_held;
    return out;
}

// Chunks of any size, none, and some left for the deflater to end make one stream of the
// data, the same bytes on any number of threads, in as many chunks at a time as it holds.
TEST(ParallelDeflate, PushedChunksMakeOneStreamOnAnyNumberOfThreads) {
    const std::vector<PushedChunk> fixed(40, {300});
    const struct {
        const char* name;
        std::vector<PushedChunk> chunks;
    } cases[] = {
        {"no chunk", {}},
        {"one empty chunk", {{0}}},
        {"one chunk", {{5000}}},
        {"chunks of any size", {{100}, {40000}, {7}, {0}, {150000}, {33000}}},
        {"chunks left open", {{1000, PushedChunk::kLeftOpen}, {70000, PushedChunk::kLeftOpen}}},
        {"chunks of one size", fixed},
    };
    for (const auto& c : cases) {
        std::uint64_t total = 0;
        for (const PushedChunk& chunk : c.chunks) {
            total += chunk.size;
        }
        std::string data(total, '\0');
        for (std::uint64_t i = 0; i < total; ++i) {
            data[i] = static_cast<char>(DataAt(i));
        }
        const Pushed alone = Push(c.chunks, 0);
        ASSERT_TRUE(alone.done) << c.name << ": " << alone.err;
        EXPECT_TRUE(Inflated(alone.stream, total + 1) == data) << c.name;
        EXPECT_LE(alone.most_held, 1u) << c.name;
        for (const int workers : {1, 3, 8}) {
            const Pushed pushed = Push(c.chunks, workers);
            EXPECT_TRUE(pushed.stream == alone.stream) << c.name << " on " << workers;
            EXPECT_LE(pushed.most_held, 2u * workers) << c.name << " on " << workers;
        }
    }
    // Pushed, or made by the workers a piece at a time, the chunks are the same stream.
    EXPECT_TRUE(Push(fixed, 3).stream == Deflate({300 * 40, 6, 3, 300, {}}).stream);
}

// A chunk that cannot be made stops the stream with its reason, or the user's language's
// for memory: nothing after the chunks before it, and nothing more is taken.
TEST(ParallelDeflate, AChunkThatFailsStopsThePushedStreamWithItsReason) {
    const language_set::LanguageSet german("de");
    const struct {
        decltype(PushedChunk::make) make;
        const char* reason;
    } cases[] = {{PushedChunk::kRefused, "the drawing stopped"},
                 {PushedChunk::kThrown, "nicht genug Speicher"}};
    for (const auto& c : cases) {
        std::vector<PushedChunk> chunks(20, {1000});
        chunks[3].make = c.make;
        const Pushed whole = Push(std::vector<PushedChunk>(20, {1000}), 0);
        ASSERT_EQ(whole.takes.size(), 22u);
        const std::string before = whole.stream.substr(
            0, whole.takes[0] + whole.takes[1] + whole.takes[2] + whole.takes[3]);
        for (const int workers : {0, 1, 4}) {
            const Pushed failed = Push(chunks, workers);
            EXPECT_FALSE(failed.done) << c.reason << " on " << workers;
            EXPECT_EQ(failed.err, c.reason) << workers;
            EXPECT_EQ(failed.err_after, c.reason) << workers;
            EXPECT_TRUE(failed.stream == before) << c.reason << " on " << workers;
        }
    }
}

// A 1-bit PNG decoded by libpng: its palette, and each pixel's entry, one byte each.
struct Bilevel {
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<png_color> palette;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> entries;
    std::vector<std::pair<std::string, std::string>> text;
};

bool DecodeBilevel(const std::string& file, Bilevel* out) {
    return png_in_memory::ReadPng(file, [out](png_structp png, png_infop info) {
        out->width = png_get_image_width(png, info);
        out->height = png_get_image_height(png, info);
        out->bit_depth = png_get_bit_depth(png, info);
        out->colour_type = png_get_color_type(png, info);
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        out->palette.assign(palette, palette + colours);
        png_textp text = nullptr;
        const int entries = png_get_text(png, info, &text, nullptr);
        for (int i = 0; i < entries; ++i) {
            out->text.emplace_back(text[i].key, text[i].text);
        }
        png_set_packing(png);  // one byte a pixel
        png_read_update_info(png, info);
        out->entries.resize(std::size_t{out->width} * out->height);
        for (std::uint32_t y = 0; y < out->height; ++y) {
            png_read_row(png, out->entries.data() + std::size_t{y} * out->width, nullptr);
        }
        png_read_end(png, nullptr);
    });
}

// A 1-bit PNG's rows one at a time, one byte a pixel, for pictures too large to hold
// decoded; each call keeps libpng's jump in a frame of plain data.
class RowReader {
  public:
    explicit RowReader(std::string_view file) : state_{file} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info_ = png_create_info_struct(png_);
        started_ = Start();
    }
    ~RowReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;
    bool Started() const { return started_; }
    bool Next(std::uint8_t* row) {
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_read_row(png_, row, nullptr);
        return true;
    }

  private:
    bool Start() {
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_set_read_fn(png_, &state_, png_in_memory::Read);
        png_read_info(png_, info_);
        png_set_packing(png_);
        png_read_update_info(png_, info_);
        return true;
    }
    png_in_memory::Source state_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool started_ = false;
};

// The picture drawn in one band, as palette entries of black (0) and white (1).
std::vector<std::uint8_t> OneBandEntries(const carpet::Pattern& pattern, int size, int depth) {
    std::vector<std::uint8_t> entries;
    EXPECT_TRUE(carpet::DrawPictureInBands(
        pattern, size, depth, size,
        [&entries, size](const carpet::RasterCanvas& band, std::int32_t, std::int32_t rows) {
            const auto& indices = band.Indices();
            for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * size; ++i) {
                entries.push_back(indices[i] == carpet::kWhiteIndex ? 1 : 0);
            }
            return true;
        }));
    return entries;
}

struct PosterFile {
    bool written = false;
    std::string bytes;
    std::string err;
    std::vector<std::uint32_t> rows_told;
};

PosterFile WritePoster(const codec::Poster& poster) {
    PosterFile file;
    const auto sink = [&file](std::string_view bytes, std::string*) {
        file.bytes += bytes;
        return true;
    };
    const auto told = [&file](std::uint32_t rows, std::string*) {
        file.rows_told.push_back(rows);
        return true;
    };
    file.written = codec::WritePosterPng(poster, sink, told, &file.err);
    return file;
}

// Every carpet, at sizes whose rows end inside a byte and in the middle of a chunk, at its
// depth and past the pixel: black and white pixel for pixel as one band draws them, the
// same bytes on any number of threads.
TEST(PosterPng, EveryCarpetIsItsOneBandPictureInOneBitOnAnyNumberOfThreads) {
    const struct {
        int size;
        std::size_t chunk;
    } cases[] = {{3, 0}, {41, 97}, {100, 1000}};
    for (const auto& c : cases) {
        for (const int depth : {carpet::AutoDepth(c.size), carpet::kMaxDepth}) {
            for (std::uint32_t mask = 0; mask < 512; ++mask) {
                codec::Poster poster;
                poster.pattern = carpet::Pattern::FromMask(mask);
                poster.size = c.size;
                poster.depth = depth;
                poster.chunk = c.chunk;
                poster.jobs = 1;
                const PosterFile one = WritePoster(poster);
                ASSERT_TRUE(one.written) << one.err;
                Bilevel decoded;
                ASSERT_TRUE(DecodeBilevel(one.bytes, &decoded)) << poster.pattern.ToBits();
                ASSERT_EQ(decoded.entries, OneBandEntries(poster.pattern, c.size, depth))
                    << poster.pattern.ToBits() << ", size " << c.size << ", depth " << depth;
                poster.jobs = 3;
                ASSERT_EQ(WritePoster(poster).bytes, one.bytes)
                    << poster.pattern.ToBits() << ", size " << c.size << ", depth " << depth;
            }
        }
    }
}

// A picture with more classes of rows than all threads may keep (here 15,285 classes of
// 2 KiB): each thread keeps the rows it painted last, and every row is still its own.
TEST(PosterPng, APictureOfMoreRowsThanAreKeptIsStillEveryRow) {
    codec::Poster poster;
    poster.pattern = *carpet::Pattern::FromBits("110101011");
    poster.size = 16384;
    poster.depth = carpet::kMaxDepth;
    poster.jobs = 4;
    ASSERT_GT(carpet::PictureRows(poster.pattern, poster.size, poster.depth).Classes(), 8192);
    const PosterFile file = WritePoster(poster);
    ASSERT_TRUE(file.written) << file.err;

    RowReader reader(file.bytes);
    ASSERT_TRUE(reader.Started());
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(poster.size));
    std::int32_t wrong_row = -1;
    const auto compare = [&](const carpet::RasterCanvas& band, std::int32_t first,
                             std::int32_t rows) {
        for (std::int32_t y = 0; y < rows; ++y) {
            const std::uint8_t* pixels =
                band.Indices().data() + static_cast<std::size_t>(y) * entries.size();
            bool same = reader.Next(entries.data());
            for (std::size_t x = 0; same && x < entries.size(); ++x) {
                same = entries[x] == (pixels[x] == carpet::kWhiteIndex ? 1 : 0);
            }
            if (!same) {
                wrong_row = first + y;
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(carpet::DrawPictureInBands(poster.pattern, poster.size, poster.depth, 512, compare))
        << "row " << wrong_row;
}

TEST(PosterPng, IsAOneBitPaletteOfBlackAndWhiteWithItsRecipeAheadOfTheImage) {
    codec::Poster poster;
    poster.pattern = *carpet::Pattern::FromBits("111101111");
    poster.size = 300;
    poster.depth = 4;
    poster.text = carpet::recipe::Describe(poster.pattern, 77u, "carpet-render 1.0.0");
    poster.chunk = 2000;
    poster.jobs = 2;
    const PosterFile file = WritePoster(poster);
    ASSERT_TRUE(file.written) << file.err;
    Bilevel decoded;
    ASSERT_TRUE(DecodeBilevel(file.bytes, &decoded));
    EXPECT_EQ(decoded.bit_depth, 1);
    EXPECT_EQ(decoded.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(decoded.palette.size(), 2u);
    EXPECT_EQ(decoded.palette[0].red + decoded.palette[0].green + decoded.palette[0].blue, 0);
    EXPECT_EQ(decoded.palette[1].red & decoded.palette[1].green & decoded.palette[1].blue, 255);
    std::vector<std::pair<std::string, std::string>> wanted(poster.text.begin(), poster.text.end());
    EXPECT_EQ(decoded.text, wanted);
    EXPECT_LT(file.bytes.find("tEXt"), file.bytes.find("IDAT"));
    // Told in order, up to every row.
    ASSERT_FALSE(file.rows_told.empty());
    EXPECT_TRUE(std::is_sorted(file.rows_told.begin(), file.rows_told.end()));
    EXPECT_EQ(file.rows_told.back(), 300u);
}

// The poster's tuned search is what keeps its files small: on carpets that repeat far
// apart and on the densest, it is smaller than zlib's level 6 left to its own search.
TEST(PosterPng, ItsSearchMakesSmallerFilesThanTheLevelsOwn) {
    for (const char* bits : {"111111111", "111101111", "101010101"}) {
        codec::Poster poster;
        poster.pattern = *carpet::Pattern::FromBits(bits);
        poster.size = 6561;
        poster.depth = carpet::AutoDepth(poster.size);
        poster.jobs = 4;
        const PosterFile tuned = WritePoster(poster);
        poster.deflate = {6, 0, 0, 0, 0};
        const PosterFile own = WritePoster(poster);
        ASSERT_TRUE(tuned.written && own.written) << tuned.err << own.err;
        EXPECT_LT(tuned.bytes.size(), own.bytes.size()) << bits;
    }
}

TEST(PosterPng, RefusesADepthBelowOne) {
    codec::Poster poster;
    poster.size = 30;
    poster.depth = 0;
    const PosterFile file = WritePoster(poster);
    EXPECT_FALSE(file.written);
    EXPECT_FALSE(file.err.empty());
    EXPECT_TRUE(file.bytes.empty());
}

}  // namespace
