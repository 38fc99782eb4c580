#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "carpet/byte_sink.hpp"
#include "carpet/canvas.hpp"
#include "carpet/colours.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

namespace pdf {

// A one-page PDF of the squares, streamed as they are drawn: the page is width x height
// pixels at dpi pixels an inch, and each square is a vector path on it that poppler,
// rasterising at that resolution without antialiasing, turns into the pixels the window
// paints. The same squares make the same bytes.
class PdfPage : public carpet::Canvas {
  public:
    // Before each pass: what it draws covers all that the passes before it drew.
    virtual void BeginPass() = 0;
};

struct PdfFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dpi = 300;
    // Behind the squares, where the page shows any.
    std::optional<carpet::Pixel> background;
    // The squares' outline and fill.
    carpet::Colours colours;
    // Threads that make the page, one of them the caller's; 0 for the cores this process
    // may use. The bytes are the same for any number.
    int jobs = 0;
};

// Writes the page that draw draws, with the recipe in the document's information. False,
// with the reason, when the deflater or a write fails.
bool WritePdf(const PdfFrame& frame, const carpet::recipe::Entries& recipe,
              const std::function<void(PdfPage& page)>& draw, const carpet::ByteSink& sink,
              std::string* err);

}  // namespace pdf
