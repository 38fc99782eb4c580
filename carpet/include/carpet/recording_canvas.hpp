/*
 * Turns drawing calls into a list of rectangles that can be read back and compared.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "carpet/canvas.hpp"

namespace carpet {

struct Rect {
    std::int32_t X1, Y1, X2, Y2;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Keeps every Rectangle call, in order.
class RecordingCanvas final : public Canvas {
  public:
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        rects_.push_back({X1, Y1, X2, Y2});
    }
    // A later Rectangle call may reallocate the list, invalidating references to its elements.
    const std::vector<Rect>& Rects() const { return rects_; }

  private:
    std::vector<Rect> rects_;
};

}  // namespace carpet
