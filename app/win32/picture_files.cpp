#include "picture_files.hpp"

#include <wincodec.h>

#include <cstring>
#include <vector>

#include "carpet/palette_image.hpp"
#include "carpet/png_chunks.hpp"

namespace {

// Releases a COM interface when it goes.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return pointer_; }
    T* get() const { return pointer_; }
    T** out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

std::string ReadStream(IStream* stream) {
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &memory))) {
        return {};
    }
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    std::string out(bytes, static_cast<std::size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return out;
}

std::wstring SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = text != nullptr ? text : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) {
        reason.pop_back();
    }
    return reason;
}

}  // namespace

std::string EncodePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& recipe) {
    carpet::PaletteImage image = carpet::ToPaletteImage(area);
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IWICPalette> palette;
    WICColor colours[3];
    for (std::size_t i = 0; i < 3; ++i) {
        colours[i] = 0xFF000000u | image.colours[i];
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat2bppIndexed;
    const bool encoded =
        SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(factory.out()))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out())) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) &&
        SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(frame.out(), nullptr)) &&
        SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(
            frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height))) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat2bppIndexed &&
        SUCCEEDED(factory->CreatePalette(palette.out())) &&
        SUCCEEDED(palette->InitializeCustom(colours, 3)) &&
        SUCCEEDED(frame->SetPalette(palette.get())) &&
        SUCCEEDED(frame->WritePixels(static_cast<UINT>(image.height),
                                     static_cast<UINT>(image.stride),
                                     static_cast<UINT>(image.rows.size()), image.rows.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (!encoded) {
        return {};
    }
    std::string png, error;
    carpet::png_chunks::InsertText(ReadStream(stream.get()), recipe, &png, &error);
    return png;
}

HGLOBAL MakeDib(const carpet::RasterCanvas& area) {
    const auto width = static_cast<std::size_t>(area.Width());
    const auto height = static_cast<std::size_t>(area.Height());
    const HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + width * height * 4);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = area.Width();
    header.biHeight = area.Height();  // bottom-up, as most readers expect
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::memcpy(bytes, &header, sizeof header);
    auto* rows = reinterpret_cast<carpet::Pixel*>(bytes + sizeof header);
    for (std::size_t y = 0; y < height; ++y) {
        // 0x00RRGGBB is the byte order B, G, R, 0 of a 32-bit DIB.
        std::memcpy(rows + (height - 1 - y) * width, area.Pixels().data() + y * width, width * 4);
    }
    GlobalUnlock(memory);
    return memory;
}

std::wstring WriteFileWhole(const std::wstring& path, const std::string& bytes) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
    wchar_t temporary[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"crp", 0, temporary) == 0) {
        return SystemReason(GetLastError());
    }
    const HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(file)) {
            error = GetLastError();
        }
        if (!CloseHandle(file) && error == ERROR_SUCCESS) {
            error = GetLastError();
        }
    }
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        DeleteFileW(temporary);
        return SystemReason(error);
    }
    return {};
}
