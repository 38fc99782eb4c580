/*
 * Draws a job as a square PDF page and writes it through a buffered sink, reporting progress as
 * the squares are drawn.
 */
#include "pdf_job.hpp"

#include "carpet/sized_picture.hpp"
#include "pdf/pdf_picture.hpp"

namespace carpet::exporting {

bool HasPdfWriter() {
    return true;
}

bool WritePdfJob(const Job& job, const recipe::Entries& recipe, std::int32_t dpi,
                 const ByteSink& sink, Progress* progress, std::string* err) {
    pdf::PdfFrame frame;
    frame.width = job.Size();
    frame.height = job.Size();
    frame.dpi = dpi;
    frame.colours = job.carpet.ColoursOrDefault();
    const auto draw = [&](pdf::PdfPage& page) {
        CountedSquares counted(page, progress);
        page.BeginPass();
        DrawSizedPicture(counted, job.carpet.pattern, job.Size(), job.Depth());
    };
    BufferedSink out(sink, err);
    const bool written = pdf::WritePdf(frame, recipe, draw, out.Into(), err) && out.Flush();
    // Cancelling wins over any other outcome, and the emptied reason lets the caller tell it from
    // a failed write.
    if (progress != nullptr && progress->Cancelled()) {
        err->clear();
        return false;
    }
    return written;
}

}  // namespace carpet::exporting
