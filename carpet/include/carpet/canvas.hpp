#pragma once

#include <cstdint>

namespace carpet {

// The one drawing operation the carpet needs: outline with a one-pixel black pen and
// fill white, covering X1..X2-1 and Y1..Y2-1 (right and bottom edges excluded).
class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) = 0;

  protected:
    Canvas() = default;
    Canvas(const Canvas&) = default;
    Canvas& operator=(const Canvas&) = default;
};

}  // namespace carpet
