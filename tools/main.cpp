// carpet-render: runs the button's passes without a window and writes what they draw.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recording_canvas.hpp"
#include "picture_writers.hpp"
#include "render_options.hpp"

namespace {

constexpr int kUsageStatus = 2;

int Fail(const std::string& message) {
    std::cerr << "carpet-render: " << message << '\n';
    return kUsageStatus;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a temporary file beside path and renames it into place, so that the path
// holds either the whole new file or whatever it held before.
std::string WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return std::strerror(errno);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::string error;
    if (::fchmod(fd, 0666 & ~mask) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        error = std::strerror(errno);
    }
    if (::close(fd) != 0 && error.empty()) {
        error = std::strerror(errno);
    }
    if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
    }
    if (!error.empty()) {
        ::unlink(temporary.c_str());
    }
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = render::ParseOptions(arguments);
    if (const auto* error = std::get_if<render::UsageError>(&parsed)) {
        return Fail(error->message + " (see carpet-render --help)");
    }
    const auto& options = std::get<render::Options>(parsed);
    if (options.help) {
        std::cout << render::kUsage;
        return 0;
    }

    carpet::RecordingCanvas recording;
    std::vector<carpet::Pattern> patterns;
    if (options.pattern) {
        patterns.push_back(*options.pattern);
        carpet::DrawPicture(recording, *options.pattern);
    } else {
        // The source lives across the passes, as it does across presses of the button.
        carpet::RandomSource source;
        carpet::Pattern pattern;
        const std::vector<std::uint32_t> ticks =
            options.seeds.empty() ? std::vector<std::uint32_t>{carpet::TickCount()} : options.seeds;
        for (const std::uint32_t tick : ticks) {
            carpet::RunPass(recording, pattern, source, tick);
            patterns.push_back(pattern);
        }
    }

    std::string bytes;
    switch (options.format) {
        case render::Format::kPng: {
            carpet::RasterCanvas area;
            for (const carpet::Rect& r : recording.Rects()) {
                area.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
            }
            bytes = render::EncodePng(area);
            break;
        }
        case render::Format::kSvg:
            bytes = render::EncodeSvg(recording.Rects(), carpet::kButtonFace, carpet::kAreaWidth,
                                      carpet::kAreaHeight);
            break;
        case render::Format::kRects:
            bytes = render::FormatRects(recording.Rects());
            break;
        case render::Format::kPattern:
            bytes = render::FormatPatterns(patterns);
            break;
    }

    if (options.output == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        if (!std::cout) {
            return Fail("cannot write to standard output");
        }
        return 0;
    }
    if (const std::string error = WriteFileAtomically(options.output, bytes); !error.empty()) {
        return Fail("cannot write '" + options.output + "': " + error);
    }
    return 0;
}
