// The system the Windows tests run on has what the window's frame is drawn with.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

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

}  // namespace
