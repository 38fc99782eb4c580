#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "expected_area.hpp"
#include "form1_layout.hpp"

namespace win32_test {

// What a window's client area shows, read back as 0x00RRGGBB pixels, row by row.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<carpet::Pixel> pixels;

    carpet::Pixel At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// What draw puts into a bitmap the size of a window's client area, filled with
// background first, read back as ReadClient reads the window.
inline ClientPixels DrawnClient(HWND window, COLORREF background,
                                const std::function<void(HDC)>& draw) {
    RECT client;
    GetClientRect(window, &client);
    ClientPixels result;
    result.width = client.right;
    result.height = client.bottom;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = result.width;
    info.bmiHeader.biHeight = -result.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC window_dc = GetDC(window);
    const HDC memory_dc = CreateCompatibleDC(window_dc);
    const HBITMAP bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory_dc, bitmap);
    const HBRUSH fill = CreateSolidBrush(background);
    FillRect(memory_dc, &client, fill);
    DeleteObject(fill);
    draw(memory_dc);
    GdiFlush();
    const auto* words = static_cast<const carpet::Pixel*>(bits);
    result.pixels.assign(words, words + static_cast<std::size_t>(result.width) *
                                            static_cast<std::size_t>(result.height));
    for (carpet::Pixel& p : result.pixels) {
        p &= 0x00FFFFFFu;
    }
    SelectObject(memory_dc, old);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(window, window_dc);
    return result;
}

inline ClientPixels ReadClient(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return DrawnClient(window, RGB(0, 0, 0), [window, &client](HDC memory_dc) {
        const HDC window_dc = GetDC(window);
        BitBlt(memory_dc, 0, 0, client.right, client.bottom, window_dc, 0, 0, SRCCOPY);
        ReleaseDC(window, window_dc);
    });
}

inline carpet::Pixel ButtonFace() {
    const COLORREF colour = GetSysColor(COLOR_BTNFACE);
    return carpet::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The drawing area as the raster canvas has it, on the window's button face.
inline carpet::RasterCanvas ExpectedArea(const carpet::Pattern* pattern) {
    return carpet_test::ExpectedArea(ButtonFace(), pattern);
}

// The pixels of the client area at the drawing area's place.
inline std::vector<carpet::Pixel> PaintBoxPixels(const ClientPixels& client) {
    const form1::Bounds& box = form1::kPaintBox;
    std::vector<carpet::Pixel> area;
    for (int y = box.top; y < box.Bottom(); ++y) {
        for (int x = box.left; x < box.Right(); ++x) {
            area.push_back(client.At(x, y));
        }
    }
    return area;
}

}  // namespace win32_test
