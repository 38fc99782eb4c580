#include "pdf/pdf_picture.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "carpet/texts.hpp"

namespace pdf {

namespace {

// Poppler fills, without antialiasing, every pixel that a span touches, its far edge
// included: each edge is moved this far into the pixel it belongs to, so that an edge on
// a pixel boundary takes the one pixel the window paints, and the float arithmetic
// between the page and the pixels cannot tip it into the next.
constexpr double kInset = 1.0 / 16;

// Squares gathered into one path before it is filled: cairo keeps every fill of a page
// in memory until the page ends, at a cost per fill far above that per square.
constexpr int kSquaresPerFill = 1024;
// Fills drawn onto one recording before the page shows it.
constexpr int kFillsPerRecording = 64;

struct Output {
    const carpet::ByteSink* sink;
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

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// The squares are drawn onto recordings that the page shows scaled, in a unit of their
// own: cairo keeps a path's points to 1/256 of its surface's unit, which on the page
// itself is 1/256 of a point, several pixels at high resolutions. The page copies each
// recording it shows, so they are shown a part at a time, the copy of one part at a time
// beside the page's.
class Recordings {
  public:
    Recordings(cairo_t* page, double unit, double units_per_pixel, double width, double height)
        : page_(page),
          unit_(unit),
          units_per_pixel_(units_per_pixel),
          extents_{0, 0, width * units_per_pixel, height * units_per_pixel} {}
    ~Recordings() { Show(); }
    Recordings(const Recordings&) = delete;
    Recordings& operator=(const Recordings&) = delete;

    // Where the next squares are drawn, in pixels.
    cairo_t* Current() {
        if (!cairo_) {
            surface_.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents_));
            cairo_.reset(cairo_create(surface_.get()));
            cairo_scale(cairo_.get(), units_per_pixel_, units_per_pixel_);
            cairo_set_antialias(cairo_.get(), CAIRO_ANTIALIAS_NONE);
            cairo_set_fill_rule(cairo_.get(), CAIRO_FILL_RULE_WINDING);
        }
        return cairo_.get();
    }

    // Shows what is drawn on the page, over what was shown before.
    void Show() {
        if (!cairo_) {
            return;
        }
        if (cairo_status(cairo_.get()) != CAIRO_STATUS_SUCCESS) {
            failure_ = cairo_status(cairo_.get());
        }
        cairo_.reset();
        cairo_save(page_);
        cairo_scale(page_, unit_, unit_);
        cairo_set_source_surface(page_, surface_.get(), 0, 0);
        cairo_paint(page_);
        cairo_restore(page_);
        surface_.reset();
    }

    // A drawing's failure, else the page's.
    cairo_status_t Status() const {
        return failure_ != CAIRO_STATUS_SUCCESS ? failure_ : cairo_status(page_);
    }

  private:
    cairo_t* page_;
    double unit_;
    double units_per_pixel_;
    cairo_rectangle_t extents_;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
    std::unique_ptr<cairo_t, ContextDeleter> cairo_;
    cairo_status_t failure_ = CAIRO_STATUS_SUCCESS;
};

// What the squares leave is white inside each pass's first square, black on every
// square's outline: so each pass's first square is filled white, and then every outline
// is a frame, its outer edge one way round and its inner edge the other, all of them
// filled black together, in any order, by the non-zero rule.
class CairoPage final : public PdfPage {
  public:
    explicit CairoPage(Recordings* recordings) : recordings_(recordings) {}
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
            cairo_t* cairo = recordings_->Current();
            SetColour(cairo, carpet::kWhite);
            cairo_rectangle(cairo, outer_left, outer_top, outer_right - outer_left,
                            outer_bottom - outer_top);
            cairo_fill(cairo);
        }
        cairo_t* cairo = recordings_->Current();
        cairo_move_to(cairo, outer_left, outer_top);
        cairo_line_to(cairo, outer_right, outer_top);
        cairo_line_to(cairo, outer_right, outer_bottom);
        cairo_line_to(cairo, outer_left, outer_bottom);
        cairo_close_path(cairo);
        if (right - left > 2 && bottom - top > 2) {
            // The inside of the outline, the other way round: a hole in the black.
            const double inner_left = left + 1 - kInset;
            const double inner_top = top + 1 - kInset;
            const double inner_right = right - 1 + kInset;
            const double inner_bottom = bottom - 1 + kInset;
            cairo_move_to(cairo, inner_left, inner_top);
            cairo_line_to(cairo, inner_left, inner_bottom);
            cairo_line_to(cairo, inner_right, inner_bottom);
            cairo_line_to(cairo, inner_right, inner_top);
            cairo_close_path(cairo);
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
        cairo_t* cairo = recordings_->Current();
        SetColour(cairo, carpet::kBlack);
        cairo_fill(cairo);
        pending_ = 0;
        if (++fills_ == kFillsPerRecording) {
            recordings_->Show();
            fills_ = 0;
        }
    }

    Recordings* recordings_;
    int fills_ = 0;
    int pending_ = 0;
    bool first_of_pass_ = true;
};

bool Failed(cairo_status_t status, const Output& output, std::string* err) {
    if (status == CAIRO_STATUS_SUCCESS) {
        return false;
    }
    if (!output.failed) {
        *err = carpet::texts::Format(carpet::texts::Text::kPdfNotMade,
                                     {{"reason", cairo_status_to_string(status)}});
    }
    return true;
}

// The side of the page in points for pixels at dpi. Cairo writes it with six decimals,
// and poppler makes the raster the ceiling of what it reads times dpi / 72: so the side is
// the largest such decimal short of the pixels, by a millionth of a point at most and by
// far more than poppler's rounding in reading it.
double PageSide(std::int32_t pixels, std::int32_t dpi) {
    constexpr std::int64_t kMillionthsPerInch = 72'000'000;
    const std::int64_t millionths = (pixels * kMillionthsPerInch - 1) / dpi;
    return static_cast<double>(millionths) / 1e6;
}

// Points per unit of the recordings: the largest of these with at most 100 / dpi points in
// it, so that a unit is less than 1.4 pixels and 1/256 of it far less than the edges'
// inset. Cairo takes no scale below 1/512 and no side past 2^23 units: the largest page,
// 65,536 pixels at 1 dpi, is 4,718,592 units.
double RecordingUnit(std::int32_t dpi) {
    constexpr double kUnits[] = {1, 0.1, 0.01, 0.002};
    for (const double unit : kUnits) {
        if (unit * dpi <= 100) {
            return unit;
        }
    }
    return kUnits[std::size(kUnits) - 1];
}

}  // namespace

bool WritePdf(const PdfFrame& frame, const carpet::recipe::Entries& recipe,
              const std::function<void(PdfPage& page)>& draw, const carpet::ByteSink& sink,
              std::string* err) {
    Output output{&sink, err};
    const double points_per_pixel = 72.0 / frame.dpi;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_pdf_surface_create_for_stream(
        WriteToSink, &output, PageSide(frame.width, frame.dpi), PageSide(frame.height, frame.dpi)));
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
        // The unit's scale is written exactly, as 72 / dpi would not be.
        const double unit = RecordingUnit(frame.dpi);
        {
            Recordings recordings(cairo.get(), unit, points_per_pixel / unit, frame.width,
                                  frame.height);
            if (frame.background) {
                SetColour(recordings.Current(), *frame.background);
                cairo_paint(recordings.Current());
            }
            {
                CairoPage page(&recordings);
                draw(page);
            }
            recordings.Show();
            if (Failed(recordings.Status(), output, err)) {
                return false;
            }
        }
        cairo_show_page(cairo.get());
        if (Failed(cairo_status(cairo.get()), output, err)) {
            return false;
        }
    }
    cairo_surface_finish(surface.get());
    return !Failed(cairo_surface_status(surface.get()), output, err);
}

}  // namespace pdf
