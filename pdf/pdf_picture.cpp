#include "pdf_picture.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>

namespace render {

namespace {

// Poppler fills, without antialiasing, every pixel that a span touches, its far edge
// included: each edge is moved this far into the pixel it belongs to, so that an edge on
// a pixel boundary takes the one pixel the window paints, and the float arithmetic
// between the page and the pixels cannot tip it into the next.
constexpr double kInset = 1.0 / 16;

// Squares gathered into one path before it is filled: cairo keeps every fill of a page
// in memory until the page ends, at a cost per fill far above that per square.
constexpr int kSquaresPerFill = 1024;

struct Output {
    const ByteSink* sink;
    std::string* err;
    bool failed = false;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* output = static_cast<Output*>(closure);
    if (output->failed ||
        !(*output->sink)(std::string_view(reinterpret_cast<const char*>(data), length),
                         output->err)) {
        output->failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

void SetColour(cairo_t* cairo, carpet::Pixel pixel) {
    cairo_set_source_rgb(cairo, ((pixel >> 16) & 0xFFu) / 255.0, ((pixel >> 8) & 0xFFu) / 255.0,
                         (pixel & 0xFFu) / 255.0);
}

// What the squares leave is white inside each pass's first square, black on every
// square's outline: so each pass's first square is filled white, and then every outline
// is a frame, its outer edge one way round and its inner edge the other, all of them
// filled black together, in any order, by the non-zero rule.
class CairoPage final : public PdfPage {
  public:
    explicit CairoPage(cairo_t* cairo) : cairo_(cairo) {}
    ~CairoPage() override { Fill(); }
    CairoPage(const CairoPage&) = delete;
    CairoPage& operator=(const CairoPage&) = delete;

    void BeginPass() override {
        Fill();
        first_of_pass_ = true;
    }

    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        const double left = std::min(X1, X2);
        const double top = std::min(Y1, Y2);
        const double right = std::max(X1, X2);
        const double bottom = std::max(Y1, Y2);
        if (right - left < 1 || bottom - top < 1) {
            return;
        }
        const double outer_left = left + kInset;
        const double outer_top = top + kInset;
        const double outer_right = right - kInset;
        const double outer_bottom = bottom - kInset;
        if (first_of_pass_) {
            first_of_pass_ = false;
            Fill();
            SetColour(cairo_, carpet::kWhite);
            cairo_rectangle(cairo_, outer_left, outer_top, outer_right - outer_left,
                            outer_bottom - outer_top);
            cairo_fill(cairo_);
        }
        cairo_move_to(cairo_, outer_left, outer_top);
        cairo_line_to(cairo_, outer_right, outer_top);
        cairo_line_to(cairo_, outer_right, outer_bottom);
        cairo_line_to(cairo_, outer_left, outer_bottom);
        cairo_close_path(cairo_);
        if (right - left > 2 && bottom - top > 2) {
            // The inside of the outline, the other way round: a hole in the black.
            const double inner_left = left + 1 - kInset;
            const double inner_top = top + 1 - kInset;
            const double inner_right = right - 1 + kInset;
            const double inner_bottom = bottom - 1 + kInset;
            cairo_move_to(cairo_, inner_left, inner_top);
            cairo_line_to(cairo_, inner_left, inner_bottom);
            cairo_line_to(cairo_, inner_right, inner_bottom);
            cairo_line_to(cairo_, inner_right, inner_top);
            cairo_close_path(cairo_);
        }
        if (++pending_ == kSquaresPerFill) {
            Fill();
        }
    }

  private:
    void Fill() {
        if (pending_ == 0) {
            return;
        }
        SetColour(cairo_, carpet::kBlack);
        cairo_fill(cairo_);
        pending_ = 0;
    }

    cairo_t* cairo_;
    int pending_ = 0;
    bool first_of_pass_ = true;
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

bool Failed(cairo_status_t status, const Output& output, std::string* err) {
    if (status == CAIRO_STATUS_SUCCESS) {
        return false;
    }
    if (!output.failed) {
        *err = std::string("the PDF could not be made: ") + cairo_status_to_string(status);
    }
    return true;
}

}  // namespace

bool WritePdf(const PdfFrame& frame, const carpet::recipe::Entries& recipe,
              const std::function<void(PdfPage& page)>& draw, const ByteSink& sink,
              std::string* err) {
    Output output{&sink, err};
    const double points_per_pixel = 72.0 / frame.dpi;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_pdf_surface_create_for_stream(
        WriteToSink, &output, frame.width * points_per_pixel, frame.height * points_per_pixel));
    if (Failed(cairo_surface_status(surface.get()), output, err)) {
        return false;
    }
    // The description is the title, the program the creator, and the rest of the recipe
    // the keywords, "key: value" apart by "; ".
    std::string keywords;
    for (const auto& [key, value] : recipe) {
        if (key == carpet::recipe::kDescriptionKey) {
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, value.c_str());
        } else if (key == carpet::recipe::kSoftwareKey) {
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                           value.c_str());
        } else {
            keywords += (keywords.empty() ? "" : "; ") + key + ": " + value;
        }
    }
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_KEYWORDS, keywords.c_str());
    {
        std::unique_ptr<cairo_t, ContextDeleter> cairo(cairo_create(surface.get()));
        cairo_scale(cairo.get(), points_per_pixel, points_per_pixel);
        cairo_set_antialias(cairo.get(), CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cairo.get(), CAIRO_FILL_RULE_WINDING);
        if (frame.background) {
            SetColour(cairo.get(), *frame.background);
            cairo_paint(cairo.get());
        }
        {
            CairoPage page(cairo.get());
            draw(page);
        }
        cairo_show_page(cairo.get());
        if (Failed(cairo_status(cairo.get()), output, err)) {
            return false;
        }
    }
    cairo_surface_finish(surface.get());
    return !Failed(cairo_surface_status(surface.get()), output, err);
}

}  // namespace render
