#include "export_files.hpp"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "carpet/canvas.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "forms/handles.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "picture_files.hpp"
#include "staged_file.hpp"
#include "wic_png.hpp"

namespace {

using carpet::texts::Text;

// A band of about this many pixels at a time, as carpet-render draws posters.
constexpr std::int64_t kBandPixels = std::int64_t{8} << 20;
// Written out when this much SVG text has gathered.
constexpr std::size_t kSvgFlushBytes = std::size_t{1} << 20;

using ComInitialize = decltype(::CoInitializeEx);
using ComUninitialize = decltype(::CoUninitialize);
forms::SystemFunction<ComInitialize> com_initialize{L"ole32.dll", "CoInitializeEx"};
forms::SystemFunction<ComUninitialize> com_uninitialize{L"ole32.dll", "CoUninitialize"};

// The encoder's output on its way to the file, with the recipe's text chunks put in
// just ahead of the first image data chunk. Written to alone, front to back.
class PngFileStream final : public IStream {
  public:
    PngFileStream(StagedFile& file, const carpet::recipe::Entries& recipe)
        : file_(file), recipe_(recipe) {}

    const std::string& Error() const { return error_; }
    // Whether the text went in: an encoder that wrote no image data has not finished.
    bool Whole() const { return inserted_ && error_.empty(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IStream || id == IID_ISequentialStream) {
            *object = static_cast<IStream*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the writer's stack, past every reference the encoder holds.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Write(const void* bytes, ULONG size, ULONG* written) override {
        if (written != nullptr) {
            *written = 0;
        }
        if (!error_.empty()) {
            return STG_E_WRITEFAULT;
        }
        const std::string_view data(static_cast<const char*>(bytes), size);
        bool ok = true;
        if (inserted_) {
            ok = file_.Write(data, &error_);
        } else {
            head_.append(data);
            ok = InsertTextIfDue();
        }
        if (!ok) {
            return STG_E_WRITEFAULT;
        }
        position_ += size;
        if (written != nullptr) {
            *written = size;
        }
        return S_OK;
    }
    // Where it is, asked as a seek by nothing; any other place cannot be reached.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        const bool stays = (origin == STREAM_SEEK_CUR && move.QuadPart == 0) ||
                           ((origin == STREAM_SEEK_SET || origin == STREAM_SEEK_END) &&
                            static_cast<std::uint64_t>(move.QuadPart) == position_);
        if (!stays) {
            return STG_E_INVALIDFUNCTION;
        }
        if (now != nullptr) {
            now->QuadPart = position_;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

  private:
    // Walks the whole chunks gathered so far; at the first IDAT, the text goes in ahead
    // of it and everything gathered goes to the file.
    bool InsertTextIfDue() {
        std::size_t at = carpet::png_chunks::kSignature.size();
        while (at + 8 <= head_.size()) {
            const auto byte = [this](std::size_t i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(head_[i]));
            };
            const std::uint32_t length =
                byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
            if (head_.compare(at + 4, 4, "IDAT") == 0) {
                std::string text;
                for (const auto& [key, value] : recipe_) {
                    text += carpet::png_chunks::Chunk("tEXt", key + '\0' + value);
                }
                inserted_ = true;
                const bool ok = file_.Write(std::string_view(head_).substr(0, at), &error_) &&
                                file_.Write(text, &error_) &&
                                file_.Write(std::string_view(head_).substr(at), &error_);
                head_.clear();
                return ok;
            }
            at += 12 + std::size_t{length};
        }
        // The chunks ahead of the image are small: more is not a PNG this can take.
        if (head_.size() > (std::size_t{1} << 20)) {
            error_ = carpet::texts::Format(
                Text::kRecipeNotAdded, {{"reason", carpet::texts::Get(Text::kNoImageDataAhead)}});
            return false;
        }
        return true;
    }

    StagedFile& file_;
    const carpet::recipe::Entries& recipe_;
    std::string head_;
    bool inserted_ = false;
    std::uint64_t position_ = 0;
    std::string error_;
};

// COM on the export's thread, for the system's encoder, for as long as it runs.
class ThreadCom {
  public:
    bool Start(std::string* err) {
        ComInitialize* start = nullptr;
        if (!com_initialize.Load(&start, err)) {
            return false;
        }
        const HRESULT result = start(nullptr, COINIT_MULTITHREADED);
        if (FAILED(result)) {
            *err = carpet::texts::Format(
                Text::kComFailed, {{"reason", forms::SystemErrorText(static_cast<DWORD>(result))}});
            return false;
        }
        started_ = true;
        return true;
    }
    ~ThreadCom() {
        ComUninitialize* end = nullptr;
        if (std::string err; started_ && com_uninitialize.Load(&end, &err)) {
            end();
        }
    }

  private:
    bool started_ = false;
};

// Row y of a band, one bit a pixel (1 for white), the leftmost in the high bit, the row
// padded to whole bytes: a poster shows no background, so black and white are all it has.
void PackTwoColourRow(const carpet::RasterCanvas& band, int y, std::uint8_t* out) {
    static_assert(carpet::kWhiteIndex == 2 && carpet::kBlackIndex == 1,
                  "white alone has the index's bit 1 set");
    const auto width = static_cast<std::size_t>(band.Width());
    const std::uint8_t* pixel = band.Indices().data() + static_cast<std::size_t>(y) * width;
    std::size_t x = 0;
    // Eight pixels at a time: each index's bit 1, gathered by one multiplication (the
    // products fall on distinct bits, so nothing carries) into the top byte, the first
    // pixel highest.
    for (; x + 8 <= width; x += 8) {
        std::uint64_t indices = 0;
        std::memcpy(&indices, pixel + x, 8);
        const std::uint64_t bits = (__builtin_bswap64(indices) >> 1) & 0x0101010101010101u;
        *out++ = static_cast<std::uint8_t>((bits * 0x0102040810204080u) >> 56);
    }
    if (x < width) {
        unsigned byte = 0;
        for (std::size_t at = x; at < width; ++at) {
            byte = byte << 1 | (pixel[at] == carpet::kWhiteIndex ? 1u : 0u);
        }
        *out = static_cast<std::uint8_t>(byte << (8 - (width - x)));
    }
}

bool WritePng(StagedFile& file, const ExportJob& job, ExportProgress* progress, std::string* err) {
    ThreadCom com;
    if (!com.Start(err)) {
        return false;
    }
    const std::int32_t size = *job.carpet.size;
    const carpet::recipe::Entries recipe =
        carpet::recipe::Describe(job.carpet, carpet::recipe::Software(job.program));
    PngFileStream stream(file, recipe);
    static constexpr carpet::Pixel kColours[] = {carpet::kBlack, carpet::kWhite};
    {
        PalettePngEncoder png;
        if (!StartPalettePng(&stream, static_cast<UINT>(size), static_cast<UINT>(size), kColours,
                             &png, err)) {
            return false;
        }
        const std::size_t stride = (static_cast<std::size_t>(size) + 7) / 8;
        const auto rows_per_band =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(kBandPixels / size, 1, size));
        std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(rows_per_band));
        progress->total = static_cast<std::uint64_t>(size);
        bool encoded = true;
        const bool drawn = carpet::DrawPictureInBands(
            job.carpet.pattern, size, *job.carpet.depth, rows_per_band,
            [&](const carpet::RasterCanvas& band, std::int32_t first_row, std::int32_t count) {
                if (progress->cancel) {
                    return false;
                }
                for (std::int32_t y = 0; y < count; ++y) {
                    PackTwoColourRow(band, y, rows.data() + static_cast<std::size_t>(y) * stride);
                }
                if (EncoderFailed(
                        png.frame->WritePixels(static_cast<UINT>(count), static_cast<UINT>(stride),
                                               static_cast<UINT>(stride * count), rows.data()),
                        Text::kEncoderStepPixels, err)) {
                    encoded = false;
                    return false;
                }
                progress->done = static_cast<std::uint64_t>(first_row + count);
                return true;
            });
        if (!drawn) {
            if (encoded && progress->cancel) {
                *err = "cancelled";
            }
            if (!stream.Error().empty()) {
                *err = stream.Error();
            }
            return false;
        }
        if (EncoderFailed(png.frame->Commit(), Text::kEncoderStepFrame, err) ||
            EncoderFailed(png.encoder->Commit(), Text::kEncoderStepEnd, err)) {
            if (!stream.Error().empty()) {
                *err = stream.Error();
            }
            return false;
        }
    }
    if (!stream.Whole()) {
        *err = stream.Error().empty()
                   ? carpet::texts::Format(
                         Text::kRecipeNotAdded,
                         {{"reason", carpet::texts::Get(Text::kEncoderWroteNoImage)}})
                   : stream.Error();
        return false;
    }
    return true;
}

// The squares as SVG rectangles, gathered and written a MiB at a time; once a write
// fails or the export is cancelled, the rest are passed over.
class SvgFileCanvas final : public carpet::Canvas {
  public:
    SvgFileCanvas(StagedFile& file, ExportProgress* progress, std::string* err)
        : file_(file), progress_(progress), err_(err) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        if (stopped_) {
            return;
        }
        carpet::svg::AppendRectangle(text_, X1, Y1, X2, Y2);
        ++squares_;
        if (text_.size() >= kSvgFlushBytes) {
            progress_->done = squares_;
            stopped_ = progress_->cancel || !Flush();
        }
    }
    void Append(std::string_view text) { text_.append(text); }
    bool Flush() {
        if (!file_.Write(text_, err_)) {
            return false;
        }
        text_.clear();
        return true;
    }
    bool Stopped() const { return stopped_; }

  private:
    StagedFile& file_;
    ExportProgress* progress_;
    std::string* err_;
    std::string text_;
    std::uint64_t squares_ = 0;
    bool stopped_ = false;
};

bool WriteSvg(StagedFile& file, const ExportJob& job, ExportProgress* progress, std::string* err) {
    const std::int32_t size = *job.carpet.size;
    const std::uint64_t squares =
        carpet::SquareCount(job.carpet.pattern, size, *job.carpet.depth, kMaxSvgSquares + 1);
    if (squares > kMaxSvgSquares) {
        *err = carpet::texts::Format(Text::kTooManySquares,
                                     {{"limit", carpet::texts::FormatCount(kMaxSvgSquares)}});
        return false;
    }
    progress->total = squares;
    const carpet::recipe::Entries recipe =
        carpet::recipe::Describe(job.carpet, carpet::recipe::Software(job.program));
    SvgFileCanvas canvas(file, progress, err);
    canvas.Append(carpet::svg::Header(size, size, carpet::kButtonFace, recipe));
    carpet::DrawSizedPicture(canvas, job.carpet.pattern, size, *job.carpet.depth);
    if (canvas.Stopped()) {
        if (progress->cancel) {
            *err = "cancelled";
        }
        return false;
    }
    canvas.Append(carpet::svg::Footer({}));
    progress->done = squares;
    return canvas.Flush();
}

}  // namespace

std::wstring ExportFileName(const ExportJob& job) {
    const bool svg = job.type == carpet::picture::FileType::kSvg;
    return forms::Widen("carpet-" + job.carpet.pattern.ToBits() + "-" +
                        std::to_string(job.carpet.size.value_or(0)) + (svg ? ".svg" : ".png"));
}

bool PrepareExport(std::string* err) {
    ComInitialize* start = nullptr;
    ComUninitialize* end = nullptr;
    return LoadPngEncoder(err) && com_initialize.Load(&start, err) &&
           com_uninitialize.Load(&end, err);
}

bool ExportPicture(const std::wstring& path, const ExportJob& job, ExportProgress* progress,
                   bool* cancelled, std::string* err) {
    *cancelled = false;
    bool written = false;
    {
        StagedFile file;
        if (!file.Open(path, err)) {
            return false;
        }
        written =
            (job.type == carpet::picture::FileType::kSvg ? WriteSvg(file, job, progress, err)
                                                         : WritePng(file, job, progress, err));
        *cancelled = !written && progress->cancel;
        written = written && !progress->cancel && file.Commit(err);
    }
    *cancelled = *cancelled || (!written && progress->cancel);
    return written;
}
