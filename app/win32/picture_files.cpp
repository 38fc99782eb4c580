/*
 * Turns a drawing area into PNG bytes or a clipboard bitmap, and moves files to and from disk for
 * the rest of the program. Encoding runs through a WIC encoder into a stream in global memory, is
 * copied out by the stream helper, and then gets the recipe inserted as text chunks. Loading hands
 * the recipe reader callbacks over an open handle, so that the reader decides how much is fetched.
 * Every function returns false with err filled at the first step that fails, and hands over its
 * result only at the end.
 */
#include "picture_files.hpp"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/picture.hpp"
#include "carpet/png_chunks.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "staged_file.hpp"
#include "wic_png.hpp"

namespace {

using carpet::texts::Text;

using CreateStream = decltype(::CreateStreamOnHGlobal);
using StreamMemory = decltype(::GetHGlobalFromStream);

// Copies the stream's content into bytes. The memory handle still belongs to the stream, so it is
// only locked here, not freed, and the stream must stay alive until the copy is made.
bool ReadStream(IStream* stream, StreamMemory* memory_of, std::string* bytes, std::string* err) {
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (EncoderFailed(memory_of(stream, &memory), Text::kEncoderStepStreamMemory, err) ||
        EncoderFailed(stream->Stat(&stat, STATFLAG_NONAME), Text::kEncoderStepStreamSize, err)) {
        return false;
    }
    const forms::GlobalLockGuard lock(memory);
    // The size comes from Stat, because a global block can be larger than the stream in it: the
    // allocator rounds up and the stream grows ahead of need. Taking the block's size would append
    // stray bytes after the PNG's end. A block smaller than the stream's size is refused below.
    const auto size = static_cast<std::size_t>(stat.cbSize.QuadPart);
    if (lock.Bytes() == nullptr || lock.Size() < size) {
        *err = std::string(carpet::texts::Get(Text::kEncodedNotReadBack));
        return false;
    }
    bytes->assign(static_cast<const char*>(lock.Bytes()), size);
    return true;
}

}  // namespace

bool EncodePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& recipe,
               std::string* png, std::string* err) {
    // Static, so the two lookup objects outlive the call and serve later ones too. Both functions
    // must be found before any encoding starts.
    static forms::SystemFunction<CreateStream> create_stream{L"ole32.dll", "CreateStreamOnHGlobal"};
    static forms::SystemFunction<StreamMemory> stream_memory{L"ole32.dll", "GetHGlobalFromStream"};
    CreateStream* create_stream_on_hglobal = nullptr;
    StreamMemory* get_hglobal_from_stream = nullptr;
    if (!create_stream.Load(&create_stream_on_hglobal, err) ||
        !stream_memory.Load(&get_hglobal_from_stream, err)) {
        return false;
    }

    const carpet::PaletteImage image = carpet::ToPaletteImage(area);
    // Declared before the encoder, so it is destroyed after it: the encoder's objects write into
    // this stream.
    ComPtr<IStream> stream;
    PalettePngEncoder encoder;
    // WritePixels takes a pointer to non-const bytes but only reads them, so the cast changes
    // nothing in image.
    auto* rows = const_cast<BYTE*>(image.rows.data());
    // The steps run left to right and stop at the first failure, whose step names the reason. The
    // order is WIC's: pixels go in before the frame is committed, and the frame before the
    // encoder, which finishes the file. TRUE makes the stream free its memory at its last release.
    if (EncoderFailed(create_stream_on_hglobal(nullptr, TRUE, stream.out()),
                      Text::kEncoderStepStream, err) ||
        !StartPalettePng(stream.get(), static_cast<UINT>(image.width),
                         static_cast<UINT>(image.height), image.colours, &encoder, err) ||
        EncoderFailed(encoder.frame->WritePixels(static_cast<UINT>(image.height),
                                                 static_cast<UINT>(image.stride),
                                                 static_cast<UINT>(image.rows.size()), rows),
                      Text::kEncoderStepPixels, err) ||
        EncoderFailed(encoder.frame->Commit(), Text::kEncoderStepFrame, err) ||
        EncoderFailed(encoder.encoder->Commit(), Text::kEncoderStepEnd, err)) {
        return false;
    }
    std::string encoded;
    if (!ReadStream(stream.get(), get_hglobal_from_stream, &encoded, err)) {
        return false;
    }
    // The chunk writer's reason goes into a string of its own, as it is then wrapped in a sentence
    // saying that the recipe was not added.
    std::string chunk_error;
    if (!carpet::png_chunks::InsertText(encoded, recipe, png, &chunk_error)) {
        *err = carpet::texts::Format(Text::kRecipeNotAdded, {{"reason", chunk_error}});
        return false;
    }
    return true;
}

// Builds the header and the pixels in one block. A 10 x 5 area takes 40 bytes of header and 10 * 5
// * 4 = 200 of pixels, 240 in all. dib is assigned only once the block is complete, so a failure
// leaves it as it was.
bool MakeDib(const carpet::RasterCanvas& area, forms::UniqueGlobal* dib, std::string* err) {
    const std::vector<std::uint8_t> rows = carpet::picture::ToBgraBottomUp(area, 0xFF);
    // The clipboard takes only movable memory, which has a handle and no fixed address; hence the
    // lock before writing.
    forms::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + rows.size()));
    if (!memory) {
        *err = carpet::texts::Format(Text::kNoBitmapMemory,
                                     {{"reason", forms::SystemErrorText(GetLastError())}});
        return false;
    }
    {
        // The guard has a scope of its own, so that the block is unlocked again before the handle
        // is moved out to the caller.
        const forms::GlobalLockGuard lock(memory.Get());
        if (lock.Bytes() == nullptr) {
            *err = carpet::texts::Format(Text::kBitmapNotLocked,
                                         {{"reason", forms::SystemErrorText(GetLastError())}});
            return false;
        }
        // Zeroed first: a size of 0 for the image is allowed with BI_RGB, and no colour table is
        // announced.
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = area.Width();
        header.biHeight = area.Height();  // bottom-up, as most readers expect
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        auto* bytes = static_cast<unsigned char*>(lock.Bytes());
        std::memcpy(bytes, &header, sizeof header);
        // At 32 bits with BI_RGB no colour table lies between the header and the pixels, and rows
        // of four-byte pixels need no padding.
        std::memcpy(bytes + sizeof header, rows.data(), rows.size());
    }
    *dib = std::move(memory);
    return true;
}

bool ResolveLinks(const std::wstring& path, std::wstring* resolved, std::string* err) {
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the links, so the handle is the
    // target's. Reading attributes and sharing everything lets this work while others have the
    // file open; backup semantics allow a directory to be opened too.
    const forms::UniqueFile file(CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            *resolved = path;  // a new file, or a link to nothing: written where named
            return true;
        }
        *err = forms::SystemErrorText(error);
        return false;
    }
    // A first guess at the length; the loop below enlarges it when the path is longer.
    std::wstring final_path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.Get(), final_path.data(),
                                                       static_cast<DWORD>(final_path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            *err = forms::SystemErrorText(GetLastError());
            return false;
        }
        // On success the length leaves out the terminator, so it is below the buffer's size. When
        // the buffer is too small, it is the size needed with the terminator: for 300, the buffer
        // grows to 301 and the call is made again.
        if (length < final_path.size()) {
            final_path.resize(length);
            break;
        }
        final_path.resize(length + 1);
    }
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the forms every call takes.
    if (final_path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        // The eight characters of the prefix go and two backslashes come back:
        // "\\?\UNC\server\share" becomes "\\server\share".
        final_path = L"\\\\" + final_path.substr(8);
    } else if (final_path.rfind(L"\\\\?\\", 0) == 0 && final_path.size() >= 7 &&
               final_path[5] == L':') {
        // The colon at index 5 shows a drive letter after the four-character prefix: "\\?\C:\a"
        // becomes "C:\a". Other prefixed names, such as a volume's, keep the prefix, as they mean
        // nothing without it.
        final_path = final_path.substr(4);
    }
    *resolved = final_path;
    return true;
}

namespace {

// WriteFile in the shape of a WriteStep, with no overlapped structure.
BOOL WriteWhole(HANDLE file, const void* bytes, DWORD size, DWORD* written) {
    return WriteFile(file, bytes, size, written, nullptr);
}

}  // namespace

// Commit is reached only after the write has reported success and the full count; each earlier
// return leaves the staged file uncommitted.
bool WriteFileWhole(const std::wstring& path, std::string_view bytes, std::string* err,
                    WriteStep write) {
    if (write == nullptr) {
        write = WriteWhole;
    }
    StagedFile file;
    if (!file.Open(path, err)) {
        return false;
    }
    DWORD written = 0;
    const auto size = static_cast<DWORD>(bytes.size());
    if (!write(file.Handle(), bytes.data(), size, &written)) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    if (written != size) {
        // The system may report no error for this: the disk filled up, say.
        *err = carpet::texts::Format(Text::kShortWrite,
                                     {{"written", carpet::texts::FormatCount(written)},
                                      {"size", carpet::texts::FormatCount(size)}});
        return false;
    }
    return file.Commit(err);
}

// Opens the file for reading and gives the recipe reader up to two ways in: source, from the
// front, and tail, from a given offset. Both lambdas hold the handle by reference, so they may be
// used only while this call runs.
bool ReadCarpetFile(const std::wstring& path, carpet::NamedCarpet* carpet, std::string* err) {
    const forms::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        *err = forms::SystemErrorText(GetLastError());
        return false;
    }
    const carpet::recipe::ByteSource source = [&file](char* buffer, std::size_t size,
                                                      std::string* read_error) -> std::ptrdiff_t {
        DWORD read = 0;
        // At most 1 MiB a call, so the count fits a DWORD; a larger request just gets fewer bytes.
        // The source returns the count read, 0 at the end of the file and -1 with a reason on
        // failure.
        const auto wanted = static_cast<DWORD>(size < (1u << 20) ? size : (1u << 20));
        if (!ReadFile(file.Get(), buffer, wanted, &read, nullptr)) {
            *read_error = forms::SystemErrorText(GetLastError());
            return -1;
        }
        return static_cast<std::ptrdiff_t>(read);
    };
    // A file on a disk can be read from its end too, where a large SVG may keep its recipe.
    carpet::recipe::TailSource tail;
    LARGE_INTEGER size{};
    // A pipe or a device has no end to seek to, so tail stays empty for it and the reader has the
    // front only.
    if (GetFileType(file.Get()) == FILE_TYPE_DISK && GetFileSizeEx(file.Get(), &size)) {
        tail = carpet::recipe::FileTail(
            static_cast<std::uint64_t>(size.QuadPart),
            [&file](std::uint64_t offset, char* buffer, std::size_t wanted,
                    std::string* read_error) -> std::ptrdiff_t {
                // The offset travels in two 32-bit halves: 0x100000010 gives Offset 0x10 and
                // OffsetHigh 1. The handle was not opened as overlapped, so ReadFile still waits
                // for the data.
                OVERLAPPED at{};
                at.Offset = static_cast<DWORD>(offset);
                at.OffsetHigh = static_cast<DWORD>(offset >> 32);
                DWORD read = 0;
                const auto asked = static_cast<DWORD>(wanted < (1u << 20) ? wanted : (1u << 20));
                // With an offset given, reading at or past the end fails with ERROR_HANDLE_EOF
                // instead of succeeding with 0 bytes. It is taken as the end, and read, still 0,
                // is returned.
                if (!ReadFile(file.Get(), buffer, asked, &read, &at) &&
                    GetLastError() != ERROR_HANDLE_EOF) {
                    *read_error = forms::SystemErrorText(GetLastError());
                    return -1;
                }
                return static_cast<std::ptrdiff_t>(read);
            });
    }
    return carpet::recipe::ReadCarpet(source, tail, carpet::recipe::ReadOptions{}, carpet, err);
}
