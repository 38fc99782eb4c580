#include "pdf/pdf_picture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/sized_picture.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct Square {
    std::int32_t x1, y1, x2, y2;
};

// The page as the writer leaves it in a file, one pass of the squares.
struct Written {
    bool ok = false;
    std::string bytes;
    std::string err;
};

Written Write(const pdf::PdfFrame& frame, const carpet::recipe::Entries& recipe,
              const std::function<void(pdf::PdfPage&)>& draw) {
    Written written;
    const carpet::ByteSink sink = [&written](std::string_view bytes, std::string*) {
        written.bytes += bytes;
        return true;
    };
    written.ok = pdf::WritePdf(frame, recipe, draw, sink, &written.err);
    return written;
}

std::function<void(pdf::PdfPage&)> Squares(const std::vector<Square>& squares) {
    return [squares](pdf::PdfPage& page) {
        page.BeginPass();
        for (const Square& square : squares) {
            page.Rectangle(square.x1, square.y1, square.x2, square.y2);
        }
    };
}

std::function<void(pdf::PdfPage&)> Carpet(const char* bits, std::int32_t size, int depth) {
    return [=](pdf::PdfPage& page) {
        page.BeginPass();
        carpet::DrawSizedPicture(page, *carpet::Pattern::FromBits(bits), size, depth);
    };
}

const carpet::recipe::Entries kRecipe = {
    {std::string(carpet::recipe::kDescriptionKey), "A carpet"},
    {std::string(carpet::recipe::kSoftwareKey), "carpet-render 1.0.0"},
    {"Carpet Pattern", "101111011"},
};

class PdfPicture : public testing::Test {
  protected:
    fs::path Save(const Written& written, const std::string& name) {
        const fs::path path = folder_.Path() / name;
        std::ofstream(path, std::ios::binary) << written.bytes;
        return path;
    }

    // What a program of Debian's prints, run through the shell on paths of the test's
    // own, and its status.
    static int Run(const std::string& command, std::string* out = nullptr) {
        FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) {
            return -1;
        }
        std::array<char, 4096> buffer;
        std::size_t read = 0;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            if (out != nullptr) {
                out->append(buffer.data(), read);
            }
        }
        return pclose(pipe);
    }

    // The page's pixels, RGB, as a PPM file holds them; empty when it holds none.
    struct Raster {
        int width = 0;
        int height = 0;
        std::string rgb;
    };
    static Raster ReadPpm(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        // The header's words, past the comments Ghostscript puts among them.
        const auto word = [&file] {
            std::string text;
            while (file >> text && text[0] == '#') {
                std::getline(file, text);
            }
            return text;
        };
        const std::string magic = word();
        Raster raster;
        raster.width = std::atoi(word().c_str());
        raster.height = std::atoi(word().c_str());
        const std::string maximum = word();
        file.get();
        raster.rgb.assign(std::istreambuf_iterator<char>(file), {});
        if (magic != "P6" || maximum != "255" ||
            raster.rgb.size() != static_cast<std::size_t>(raster.width) * raster.height * 3) {
            return {};
        }
        return raster;
    }

    // The page rasterised by poppler without antialiasing, or the part of it from (x, y)
    // of width x height pixels.
    Raster Poppler(const fs::path& pdf, int dpi, std::string crop = "") {
        const fs::path prefix = folder_.Path() / "poppler";
        Run("pdftoppm -singlefile -aa no -aaVector no -r " + std::to_string(dpi) + " " + crop +
            " '" + pdf.string() + "' '" + prefix.string() + "'");
        return ReadPpm(prefix.string() + ".ppm");
    }

    Raster Ghostscript(const fs::path& pdf, int dpi) {
        const fs::path out = folder_.Path() / "gs.ppm";
        Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" + std::to_string(dpi) +
            " -sOutputFile='" + out.string() + "' '" + pdf.string() + "'");
        return ReadPpm(out);
    }

    carpet_test::TempFolder folder_{"pdf-picture-test"};
};

// A square's outline is black and what it covers of the pass's first square white:
// the picture, pixel by pixel, that the squares make.
std::string Expected(const std::vector<Square>& squares, int x0, int y0, int width, int height) {
    std::string rgb(static_cast<std::size_t>(width) * height * 3, '\xFF');
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            for (const Square& s : squares) {
                const int left = std::min(s.x1, s.x2), right = std::max(s.x1, s.x2);
                const int top = std::min(s.y1, s.y2), bottom = std::max(s.y1, s.y2);
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                if (inside && (x == left || x == right - 1 || y == top || y == bottom - 1)) {
                    const std::size_t at = (static_cast<std::size_t>(y - y0) * width + x - x0) * 3;
                    rgb.replace(at, 3, 3, '\0');
                }
            }
        }
    }
    return rgb;
}

TEST_F(PdfPicture, QpdfChecksASmallAndALargePageAndBothReadersDrawItsPixels) {
    const struct {
        const char* bits;
        std::int32_t size;
        int depth;
    } cases[] = {
        {"101111011", 27, 2},
        // Tens of thousands of squares: many fills, many buffers of the deflated stream.
        {"111111111", 2187, 6},
    };
    for (const auto& c : cases) {
        pdf::PdfFrame frame;
        frame.width = frame.height = c.size;
        const Written written = Write(frame, kRecipe, Carpet(c.bits, c.size, c.depth));
        ASSERT_TRUE(written.ok) << written.err;
        const fs::path path = Save(written, "page.pdf");
        std::string report;
        EXPECT_EQ(Run("qpdf --check '" + path.string() + "'", &report), 0) << report;
        EXPECT_NE(report.find("No syntax or stream encoding errors"), std::string::npos) << report;
        carpet::RasterCanvas canvas(carpet::kWhite, c.size, c.size);
        carpet::DrawSizedPicture(canvas, *carpet::Pattern::FromBits(c.bits), c.size, c.depth);
        std::string rgb;
        for (std::int32_t y = 0; y < c.size; ++y) {
            for (std::int32_t x = 0; x < c.size; ++x) {
                const carpet::Pixel pixel = canvas.At(x, y);
                rgb += {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                        static_cast<char>(pixel)};
            }
        }
        const Raster poppler = Poppler(path, frame.dpi);
        EXPECT_EQ(poppler.width, c.size);
        EXPECT_TRUE(poppler.rgb == rgb) << c.size << " pixels, poppler";
        const Raster gs = Ghostscript(path, frame.dpi);
        EXPECT_EQ(gs.width, c.size);
        EXPECT_TRUE(gs.rgb == rgb) << c.size << " pixels, Ghostscript";
    }
}

// At the far corner of the largest page, at resolutions from 1 to 100,000 dpi, every edge
// stays on its pixel: squares of one, two, three and more pixels, given either way round.
TEST_F(PdfPicture, EdgesStayOnTheirPixelsAtTheFarCornerOfTheLargestPage) {
    constexpr std::int32_t kSide = 65536;
    constexpr int kCorner = 48;
    constexpr std::int32_t s = kSide;
    const std::vector<Square> squares = {
        {0, 0, s, s},
        {s - 40, s - 40, s, s},
        {s - 39, s - 30, s - 36, s - 27},
        {s - 20, s - 20, s - 18, s - 18},
        {s - 10, s - 12, s - 9, s - 11},
        {s - 15, s - 5, s - 8, s - 1},
        {s - 25, s - 25, s - 30, s - 31},
        {s - 47, s - 33, s - 42, s - 2},
    };
    // No wider than a pixel: nothing drawn.
    std::vector<Square> drawn = squares;
    drawn.push_back({s - 5, s - 5, s - 5, s - 3});
    pdf::PdfFrame frame;
    frame.width = frame.height = kSide;
    for (const int dpi : {1, 7, 72, 300, 1200, 2000, 100000}) {
        frame.dpi = dpi;
        const Written written = Write(frame, kRecipe, Squares(drawn));
        ASSERT_TRUE(written.ok) << written.err;
        const fs::path path = Save(written, "corner.pdf");
        const std::string at = std::to_string(kSide - kCorner);
        const Raster corner = Poppler(path, dpi,
                                      "-x " + at + " -y " + at + " -W " + std::to_string(kCorner) +
                                          " -H " + std::to_string(kCorner));
        ASSERT_EQ(corner.width, kCorner) << dpi << " dpi";
        EXPECT_TRUE(corner.rgb ==
                    Expected(squares, kSide - kCorner, kSide - kCorner, kCorner, kCorner))
            << dpi << " dpi";
    }
}

// On any number of threads: the page's text, several chunks of it here, is deflated a
// chunk at a time on each.
TEST_F(PdfPicture, TheSameSquaresMakeTheSameBytesOnAnyNumberOfThreads) {
    pdf::PdfFrame frame;
    frame.width = frame.height = 2187;
    frame.background = carpet::kButtonFace;
    frame.jobs = 1;
    const Written one = Write(frame, kRecipe, Carpet("111111111", 2187, 7));
    ASSERT_TRUE(one.ok) << one.err;
    EXPECT_GT(one.bytes.size(), 1u << 20) << "several chunks";
    for (const int jobs : {2, 3, 16, 0}) {
        frame.jobs = jobs;
        const Written again = Write(frame, kRecipe, Carpet("111111111", 2187, 7));
        EXPECT_TRUE(again.bytes == one.bytes) << jobs << " threads";
    }
}

// The recipe as readers show it: the description the title, the program the creator,
// the rest keywords, whatever characters they hold.
TEST_F(PdfPicture, TheInformationHoldsTheRecipe) {
    const carpet::recipe::Entries recipe = {
        {std::string(carpet::recipe::kDescriptionKey),
         "Ein Teppich (3 \u00d7 3) \\ \u7d68\u6bef \U0001F9F6"},
        {std::string(carpet::recipe::kSoftwareKey), "carpet-render (1.0.0)"},
        {"Carpet Pattern", "010111010"},
        {"Carpet Size", "27"},
    };
    pdf::PdfFrame frame;
    frame.width = frame.height = 27;
    const Written written = Write(frame, recipe, Carpet("010111010", 27, 2));
    ASSERT_TRUE(written.ok) << written.err;
    std::string info;
    ASSERT_EQ(Run("pdfinfo -enc UTF-8 '" + Save(written, "info.pdf").string() + "'", &info), 0);
    for (const std::string line : {
             "Title:           Ein Teppich (3 \u00d7 3) \\ \u7d68\u6bef \U0001F9F6\n",
             "Creator:         carpet-render (1.0.0)\n",
             "Keywords:        Carpet Pattern: 010111010; Carpet Size: 27\n",
             "Page size:       6.48 x 6.48 pts\n",
         }) {
        EXPECT_NE(info.find(line), std::string::npos) << line << info;
    }
}

// A sink that fails, at the file's start, in its content stream or at its end, ends the
// file with its own reason, and is not written to again.
TEST_F(PdfPicture, ASinkThatFailsEndsTheFileWithItsReason) {
    pdf::PdfFrame frame;
    frame.width = frame.height = 2187;
    const auto draw = Carpet("111111111", 2187, 6);
    int all_writes = 0;
    std::string err;
    ASSERT_TRUE(pdf::WritePdf(
        frame, kRecipe, draw, [&](std::string_view, std::string*) { return ++all_writes > 0; },
        &err));
    for (const int failing_write : {1, all_writes / 2, all_writes}) {
        int writes = 0;
        const carpet::ByteSink sink = [&](std::string_view, std::string* reason) {
            if (++writes < failing_write) {
                return true;
            }
            *reason = "the disc is full";
            return false;
        };
        err.clear();
        EXPECT_FALSE(pdf::WritePdf(frame, kRecipe, draw, sink, &err));
        EXPECT_EQ(err, "the disc is full") << failing_write;
        EXPECT_EQ(writes, failing_write);
    }
}

}  // namespace
