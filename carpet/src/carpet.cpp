#include "carpet/carpet.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace carpet {

namespace {

#if defined(__EMSCRIPTEN__)
// Where long double is emulated in software, as WebAssembly's IEEE quad is, a third-point
// costs far more than a lookup, and every pass asks for the same few again and again
// (every square of a row shares its columns' splits): each is worked out once and kept,
// per thread, the same values, so the same rectangles. Elsewhere the sum is cheaper.
class ThirdPoints {
  public:
    double Of(double near_end, double far_end) {
        const std::uint64_t near_bits = Bits(near_end);
        const std::uint64_t far_bits = Bits(far_end);
        Entry& entry = entries_[Slot(near_bits, far_bits)];
        if (!entry.used || entry.near_bits != near_bits || entry.far_bits != far_bits) {
            entry = {near_bits, far_bits, ThirdPoint(near_end, far_end), true};
        }
        return entry.value;
    }

  private:
    struct Entry {
        std::uint64_t near_bits;
        std::uint64_t far_bits;
        double value;
        bool used;
    };
    static constexpr int kSlotBits = 9;

    static std::uint64_t Bits(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static std::size_t Slot(std::uint64_t near_bits, std::uint64_t far_bits) {
        const std::uint64_t mixed = near_bits * 0x9E3779B97F4A7C15u ^
                                    (far_bits + 0x632BE59BD9B4E019u) * 0xC2B2AE3D27D4EB4Fu;
        return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
    }

    std::array<Entry, std::size_t{1} << kSlotBits> entries_{};
};

thread_local ThirdPoints third_points;

double Third(double near_end, double far_end) {
    return third_points.Of(near_end, far_end);
}
#else
double Third(double near_end, double far_end) {
    return ThirdPoint(near_end, far_end);
}
#endif

}  // namespace

double ThirdPoint(double near_end, double far_end) {
    const long double near_ld = near_end;
    const long double far_ld = far_end;
    return static_cast<double>(near_ld * 2.0L / 3.0L + far_ld / 3.0L);
}

bool RandomCell(RandomSource& source) {
    return CellIsOn(source.Draw());
}

void FillPattern(Pattern& pattern, RandomSource& source) {
    for (int row = 1; row <= Pattern::kSide; ++row) {
        for (int column = 1; column <= Pattern::kSide; ++column) {
            pattern(row, column) = RandomCell(source);
        }
    }
}

std::int32_t RoundCoordinate(double value) {
    // llrint follows the current rounding mode, which is round-half-to-even.
    const long long rounded = std::llrint(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded));
}

void DrawCarpet(Canvas& canvas, const Pattern& pattern, std::int32_t levels, double X1, double Y1,
                double X2, double Y2) {
    if (levels <= 0) {
        return;
    }
    canvas.Rectangle(RoundCoordinate(X1), RoundCoordinate(Y1), RoundCoordinate(X2),
                     RoundCoordinate(Y2));
    // The cells of a last-level square would be called with no levels left and draw
    // nothing, so neither their corners nor those calls are needed.
    if (levels == 1) {
        return;
    }

    const double xs[] = {X1, Third(X1, X2), Third(X2, X1), X2};
    const double ys[] = {Y1, Third(Y1, Y2), Third(Y2, Y1), Y2};
    // One level above the last, the cells are squares alone: drawn here, each corner
    // rounded once, as the call for them would draw them, without thousands of calls.
    std::int32_t rounded_xs[4] = {}, rounded_ys[4] = {};
    if (levels == 2) {
        for (int i = 0; i < 4; ++i) {
            rounded_xs[i] = RoundCoordinate(xs[i]);
            rounded_ys[i] = RoundCoordinate(ys[i]);
        }
    }
    for (int row = 1; row <= Pattern::kSide; ++row) {
        for (int column = 1; column <= Pattern::kSide; ++column) {
            if (!pattern(row, column)) {
                continue;
            }
            if (levels == 2) {
                canvas.Rectangle(rounded_xs[column - 1], rounded_ys[row - 1], rounded_xs[column],
                                 rounded_ys[row]);
            } else {
                DrawCarpet(canvas, pattern, levels - 1, xs[column - 1], ys[row - 1], xs[column],
                           ys[row]);
            }
        }
    }
}

void DrawPicture(Canvas& canvas, const Pattern& pattern) {
    DrawCarpet(canvas, pattern, kLevels, kSquareLow, kSquareLow, kSquareHigh, kSquareHigh);
}

void RunPass(Canvas& canvas, Pattern& pattern, RandomSource& source, std::uint32_t tick_count) {
    source.SetSeed(tick_count);
    FillPattern(pattern, source);
    DrawPicture(canvas, pattern);
}

std::uint32_t TickCount() {
    // steady_clock counts from system start on Linux; the Windows shell asks GetTickCount.
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
    return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace carpet
