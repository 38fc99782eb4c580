#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "carpet/canvas.hpp"
#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "format.hpp"

namespace render {

// Where a writer's bytes go, in order; false once they could not be written (the sink
// keeps the reason).
using ByteSink = std::function<bool(std::string_view bytes)>;

// Takes the passes of a run one at a time and writes them in one format as they come,
// so that memory does not grow with the number of passes. The picture a file shows is
// the last pass's, which covers all earlier ones; its recipe names that pass.
class PassWriter : public carpet::Canvas {
  public:
    // Before each pass's rectangles: its pattern, and its tick count when it has one.
    virtual void BeginPass(const carpet::Pattern& pattern,
                           std::optional<std::uint32_t> tick_count) = 0;
    // Whether the pass's rectangles are wanted at all.
    virtual bool WantsRectangles() const { return true; }
    // After the last pass: whatever is still to be written. False when a write failed.
    virtual bool Finish() = 0;
    // Whether a write has failed, so that the passes still to come need not be drawn.
    virtual bool Failed() const = 0;
};

std::unique_ptr<PassWriter> MakeWriter(Format format, ByteSink sink);

}  // namespace render
