/*
 * Writes an export job as SVG, PDF or PNG, and the desktop background as PNG. Write starts the
 * progress, builds the recipe and picks the writer by file type. Both kinds of PNG are described
 * as a poster and meet in WritePoster, which settles the thread count and buffers the output. A
 * cancelled PNG or PDF returns false with an empty reason, a failed one with a text.
 */
#include "export/write_job.hpp"

#include "carpet/sized_picture.hpp"
#include "codec/parallel_deflate.hpp"
#include "codec/poster_png.hpp"
#include "export/screen_picture_job.hpp"
#include "pdf/pdf_picture.hpp"

namespace carpet::exporting {

namespace {

// A poster's PNG, the export's and the desktop background's alike: deflated on the jobs
// asked for, handed on in blocks, telling progress (which may be null) of its rows.
bool WritePoster(codec::Poster poster, const WriteOptions& options, const ByteSink& sink,
                 Progress* progress, std::string* err) {
    poster.jobs = options.jobs > 0 ? options.jobs : codec::AvailableCores();
    // Blocks, not the deflate's pieces, go to the file.
    BufferedSink out(sink, err);
    // Returning false here is how a cancel reaches the poster writer between pieces; the reason is
    // cleared because a cancel is no error.
    const auto rows_written = [progress](std::uint32_t rows, std::string* reason) {
        if (progress != nullptr && !progress->Step(rows)) {
            reason->clear();
            return false;
        }
        return true;
    };
    const bool written = codec::WritePosterPng(poster, out.Into(), rows_written, err);
    // Asked again after the write, so a cancel overrides a success or an error text, and the rest
    // of the buffer is not flushed.
    if (progress != nullptr && progress->Cancelled()) {
        err->clear();
        return false;
    }
    return written && out.Flush();
}

bool WritePng(const Job& job, const recipe::Entries& recipe, const WriteOptions& options,
              const ByteSink& sink, Progress* progress, std::string* err) {
    // No frame is set, so the poster writer falls back to a square one of the poster's size.
    codec::Poster poster;
    poster.pattern = job.carpet.pattern;
    poster.size = job.Size();
    poster.depth = job.Depth();
    poster.text = recipe;
    const Colours colours = job.carpet.ColoursOrDefault();
    poster.colours = {colours.outline, colours.fill};
    return WritePoster(poster, options, sink, progress, err);
}

// The job's page at dpi pixels an inch, on jobs threads.
bool WritePdf(const Job& job, const recipe::Entries& recipe, std::int32_t dpi, int jobs,
              const ByteSink& sink, Progress* progress, std::string* err) {
    pdf::PdfFrame frame;
    frame.width = job.Size();
    frame.height = job.Size();
    frame.dpi = dpi;
    frame.jobs = jobs;
    frame.colours = job.carpet.ColoursOrDefault();
    const auto draw = [&](pdf::PdfPage& page) {
        // Wraps the page so that the drawing reports to progress as it goes.
        CountedSquares counted(page, progress);
        page.BeginPass();
        DrawSizedPicture(counted, job.carpet.pattern, job.Size(), job.Depth());
    };
    BufferedSink out(sink, err);
    // The flush must come before success is reported, since the end of the file may still sit in
    // the buffer.
    const bool written = pdf::WritePdf(frame, recipe, draw, out.Into(), err) && out.Flush();
    if (progress != nullptr && progress->Cancelled()) {
        err->clear();
        return false;
    }
    return written;
}

}  // namespace

bool Write(const Job& job, std::string_view program, const WriteOptions& options,
           const ByteSink& sink, Progress* progress, std::string* err) {
    if (progress != nullptr) {
        // Sets the total before any writer reports a step against it.
        progress->Start(job.Total());
    }
    const recipe::Entries recipe = Recipe(job, program);
    switch (job.type) {
        case FileType::kSvg:
            return WriteSvg(job, recipe, sink, progress, err);
        case FileType::kPdf:
            // The thread count goes on as given, 0 included; for a PNG, WritePoster turns 0 into
            // the number of cores.
            return WritePdf(job, recipe, options.dpi, options.jobs, sink, progress, err);
        case FileType::kPng:
            break;
    }
    return WritePng(job, recipe, options, sink, progress, err);
}

bool WriteScreenPicture(const ScreenPicture& picture, std::string_view program,
                        const WriteOptions& options, const ByteSink& sink, std::string* err) {
    codec::Poster poster;
    poster.pattern = picture.carpet.pattern;
    // Both values must be present, as they are dereferenced unchecked.
    poster.size = *picture.carpet.size;
    poster.depth = *picture.carpet.depth;
    poster.text = ScreenPictureRecipe(picture, program);
    poster.colours = picture.colours;
    poster.frame = picture.frame;
    // With null progress this write cannot be cancelled, so false always means a failure.
    return WritePoster(poster, options, sink, nullptr, err);
}

}  // namespace carpet::exporting
