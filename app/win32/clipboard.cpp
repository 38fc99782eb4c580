#include "clipboard.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "carpet/png_chunks.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"

namespace clipboard {

namespace {

using carpet::texts::Text;

// The clipboard, open for as long as this object lives.
class OpenClipboardGuard {
  public:
    explicit OpenClipboardGuard(HWND owner) {
        // Another program may hold it for a moment.
        for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
            open_ = OpenClipboard(owner) != FALSE;
            if (!open_) {
                Sleep(10);
            }
        }
    }
    ~OpenClipboardGuard() {
        if (open_) {
            CloseClipboard();
        }
    }
    OpenClipboardGuard(const OpenClipboardGuard&) = delete;
    OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;
    bool IsOpen() const { return open_; }

  private:
    bool open_ = false;
};

// A picture of the programs' is a few kilobytes; anything far beyond is not one.
constexpr std::size_t kLargestPicture = 16u << 20;

std::uint32_t BigEndian32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char byte : bytes.substr(0, 4)) {
        value = (value << 8) | static_cast<unsigned char>(byte);
    }
    return value;
}

// A PNG as far as its IEND chunk: a clipboard block may be larger than what its writer
// put there (GlobalSize rounds it up), and the reader takes nothing after IEND. Anything
// whose chunks do not lead to an IEND stays as it is, for the reader to say why.
std::string_view UpToPngEnd(std::string_view png) {
    constexpr std::size_t kFrame = 12;  // length, type and CRC
    if (png.substr(0, carpet::png_chunks::kSignature.size()) != carpet::png_chunks::kSignature) {
        return png;
    }
    std::size_t at = carpet::png_chunks::kSignature.size();
    while (png.size() - at >= kFrame) {
        const std::uint32_t length = BigEndian32(png.substr(at, 4));
        if (length > png.size() - at - kFrame) {
            return png;
        }
        const std::size_t end = at + kFrame + length;
        if (png.substr(at + 4, 4) == "IEND") {
            return png.substr(0, end);
        }
        at = end;
    }
    return png;
}

// The clipboard's bytes held locked while read; false, with the reason given by the texts
// for its kind, when they cannot be read or are too many to be of use.
bool LockClipboardData(const forms::GlobalLockGuard& lock, Text unread, Text too_large,
                       std::string* err) {
    if (lock.Bytes() == nullptr) {
        *err = carpet::texts::Format(unread, {{"reason", forms::SystemErrorText(GetLastError())}});
        return false;
    }
    if (lock.Size() > kLargestPicture) {
        *err = std::string(carpet::texts::Get(too_large));
        return false;
    }
    return true;
}

bool CopyPng(HANDLE data, std::string* bytes, std::string* err) {
    const forms::GlobalLockGuard lock(data);
    if (!LockClipboardData(lock, Text::kClipboardPictureUnread, Text::kClipboardPictureTooLarge,
                           err)) {
        return false;
    }
    bytes->assign(UpToPngEnd({static_cast<const char*>(lock.Bytes()), lock.Size()}));
    return true;
}

bool CopyText(HANDLE data, std::wstring* text, std::string* err) {
    const forms::GlobalLockGuard lock(data);
    if (!LockClipboardData(lock, Text::kClipboardTextUnread, Text::kClipboardTextTooLong, err)) {
        return false;
    }
    const auto* start = static_cast<const wchar_t*>(lock.Bytes());
    text->assign(start, wcsnlen(start, lock.Size() / sizeof(wchar_t)));
    return true;
}

// The registered format of the PNG; false, with the reason, when the system has none.
bool PngFormat(UINT* format, std::string* err) {
    *format = RegisterClipboardFormatW(kPngFormat);
    if (*format == 0) {
        *err = carpet::texts::Format(Text::kClipboardPngFormat,
                                     {{"reason", forms::SystemErrorText(GetLastError())}});
        return false;
    }
    return true;
}

}  // namespace

bool PutPicture(HWND owner, forms::UniqueGlobal dib, const std::string& png, std::string* err) {
    // Why each format did not go, for when neither does.
    std::string dib_error = dib ? "" : std::string(carpet::texts::Get(Text::kClipboardNoBitmap));
    std::string png_error =
        png.empty() ? std::string(carpet::texts::Get(Text::kClipboardNoPng)) : "";
    forms::UniqueGlobal png_block;
    if (!png.empty()) {
        png_block.Reset(GlobalAlloc(GMEM_MOVEABLE, png.size()));
        const forms::GlobalLockGuard lock(png_block.Get());
        if (lock.Bytes() != nullptr) {
            std::memcpy(lock.Bytes(), png.data(), png.size());
        } else {
            png_error = carpet::texts::Format(Text::kClipboardNoPngMemory,
                                              {{"reason", forms::SystemErrorText(GetLastError())}});
        }
    }
    if (!png_error.empty()) {
        png_block.Reset();
    }
    UINT png_format = 0;
    if (png_block && !PngFormat(&png_format, &png_error)) {
        png_block.Reset();
    }
    const OpenClipboardGuard open(owner);
    if (!open.IsOpen()) {
        *err = std::string(carpet::texts::Get(carpet::texts::Text::kClipboardBusy));
        return false;
    }
    if (!EmptyClipboard()) {
        *err = carpet::texts::Format(Text::kClipboardNotEmptied,
                                     {{"reason", forms::SystemErrorText(GetLastError())}});
        return false;
    }
    // The clipboard owns what SetClipboardData takes; what it refuses stays ours to free.
    if (dib) {
        if (SetClipboardData(CF_DIB, dib.Get()) != nullptr) {
            dib.Release();
        } else {
            dib_error = forms::SystemErrorText(GetLastError());
        }
    }
    if (png_block) {
        if (SetClipboardData(png_format, png_block.Get()) != nullptr) {
            png_block.Release();
        } else {
            png_error = forms::SystemErrorText(GetLastError());
        }
    }
    if (!dib_error.empty() && !png_error.empty()) {
        *err = carpet::texts::Format(Text::kClipboardRefusedBoth,
                                     {{"bitmap", dib_error}, {"png", png_error}});
        return false;
    }
    return true;
}

bool ReadCarpet(HWND owner, carpet::NamedCarpet* carpet, std::string* err) {
    std::string png;
    std::wstring text;
    // A format that is there but cannot be read: said when nothing else names a carpet.
    std::string unread;
    {
        const OpenClipboardGuard open(owner);
        if (!open.IsOpen()) {
            *err = std::string(carpet::texts::Get(carpet::texts::Text::kClipboardBusy));
            return false;
        }
        if (UINT png_format = 0; PngFormat(&png_format, &unread)) {
            if (const HANDLE data = GetClipboardData(png_format);
                data != nullptr && !CopyPng(data, &png, &unread)) {
                png.clear();
            }
        }
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT);
            data != nullptr && !CopyText(data, &text, &unread)) {
            text.clear();
        }
    }
    if (carpet::recipe::ReadPastedCarpet(png, forms::Narrow(text), carpet::recipe::ReadOptions{},
                                         carpet, err)) {
        return true;
    }
    if (!unread.empty()) {
        *err = unread;
    }
    return false;
}

}  // namespace clipboard
