// The system the Windows tests run on has what the window's frame is drawn with.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The face the font mapper gives for a request of this one.
std::wstring MappedFace(const wchar_t* face, BYTE charset) {
    HFONT font =
        CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t mapped[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, mapped);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return mapped;
}

// Without Marlett, a frame that Wine draws itself shows its caption buttons as the
// letters "0 1 r" instead of the minimise, maximise and close glyphs.
TEST(WinePrefix, HasMarlettForTheCaptionButtons) {
    EXPECT_EQ(MappedFace(L"Marlett", SYMBOL_CHARSET), L"Marlett");
}

// The close button's glyph as the system draws a caption button, inside its raised edge:
// for each pixel of the smallest box around the dark ones, whether it is dark.
struct Glyph {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    bool At(int x, int y) const {
        return dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

Glyph CloseButtonGlyph() {
    constexpr int kWidth = 36, kHeight = 32, kEdge = 4;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT button{0, 0, kWidth, kHeight};
    DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    const auto dark = [&](int x, int y) {
        const std::uint32_t pixel = pixels[y * kWidth + x];
        return ((pixel >> 16) & 0xFFu) + ((pixel >> 8) & 0xFFu) + (pixel & 0xFFu) < 3u * 96u;
    };
    for (int y = kEdge; y < kHeight - kEdge; ++y) {
        for (int x = kEdge; x < kWidth - kEdge; ++x) {
            if (dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Glyph glyph;
    if (right >= left) {
        glyph.width = right - left + 1;
        glyph.height = bottom - top + 1;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                glyph.dark.push_back(dark(x, y));
            }
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return glyph;
}

// What the user sees: the close button shows a cross, the same mirrored left to right and
// dark in all four corners, where a letter "r" in another font is neither.
TEST(WinePrefix, CloseButtonShowsACrossNotALetter) {
    const Glyph glyph = CloseButtonGlyph();
    ASSERT_GT(glyph.width, 2);
    ASSERT_GT(glyph.height, 2);
    int mirrored_differences = 0;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width / 2; ++x) {
            mirrored_differences += glyph.At(x, y) != glyph.At(glyph.width - 1 - x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(mirrored_differences, 0);
    EXPECT_TRUE(glyph.At(0, 0) && glyph.At(glyph.width - 1, 0) && glyph.At(0, glyph.height - 1) &&
                glyph.At(glyph.width - 1, glyph.height - 1));
}

}  // namespace
