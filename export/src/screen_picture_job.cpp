/*
 * Fills a poster from a screen picture and writes it as PNG through a buffered sink, without
 * progress.
 */
#include "export/screen_picture_job.hpp"

#include "codec/parallel_deflate.hpp"
#include "codec/poster_png.hpp"

namespace carpet::exporting {

namespace {

// As an export's PNG.
constexpr int kPngLevel = 6;

}  // namespace

bool WriteScreenPicture(const ScreenPicture& picture, std::string_view program,
                        const WriteOptions& options, const ByteSink& sink, std::string* err) {
    codec::Poster poster;
    poster.pattern = picture.carpet.pattern;
    // Size and depth are dereferenced unchecked, so the picture must carry both.
    poster.size = *picture.carpet.size;
    poster.depth = *picture.carpet.depth;
    poster.text = ScreenPictureRecipe(picture, program);
    poster.colours = picture.colours;
    poster.frame = picture.frame;
    poster.level = kPngLevel;
    poster.jobs = options.jobs > 0 ? options.jobs : codec::AvailableCores();
    BufferedSink out(sink, err);
    // The flush hands on what is still buffered, and runs only after a successful write.
    return codec::WritePosterPng(poster, out.Into(), {}, err) && out.Flush();
}

}  // namespace carpet::exporting
