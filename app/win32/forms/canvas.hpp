#pragma once

#include <windows.h>

namespace forms {

// Drawing through a device context with whatever pen and brush it holds: a fresh DC
// holds the system's defaults, a black one-pixel pen and a white brush.
class TCanvas {
  public:
    explicit TCanvas(HDC dc) : dc_(dc) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Outlines with the pen and fills with the brush; right and bottom edges excluded.
    void Rectangle(int X1, int Y1, int X2, int Y2) { ::Rectangle(dc_, X1, Y1, X2, Y2); }
    HDC Handle() const { return dc_; }

  private:
    HDC dc_;
};

// A canvas on a window's client area, outside of painting: takes the window's DC,
// moves the origin to bounds' top-left and clips to bounds; gives the DC back when it goes.
class TControlCanvas final : public TCanvas {
  public:
    TControlCanvas(HWND window, const RECT& bounds);
    ~TControlCanvas();

  private:
    HWND window_;
};

// Moves a DC's origin to bounds' top-left and clips it to bounds, for the lifetime of
// this object; the DC's earlier state comes back after.
class ScopedControlOrigin {
  public:
    ScopedControlOrigin(HDC dc, const RECT& bounds);
    ~ScopedControlOrigin();
    ScopedControlOrigin(const ScopedControlOrigin&) = delete;
    ScopedControlOrigin& operator=(const ScopedControlOrigin&) = delete;

  private:
    HDC dc_;
    int saved_;
};

}  // namespace forms
