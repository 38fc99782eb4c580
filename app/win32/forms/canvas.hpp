#pragma once

#include <windows.h>

#include "carpet/canvas.hpp"

namespace forms {

// Drawing through a device context with whatever pen and brush it holds: a fresh DC
// holds the system's defaults, a black one-pixel pen and a white brush.
class TCanvas : public carpet::Canvas {
  public:
    explicit TCanvas(HDC dc) : dc_(dc) {}
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        ::Rectangle(dc_, X1, Y1, X2, Y2);
    }
    HDC Handle() const { return dc_; }

  private:
    HDC dc_;
};

// A canvas on a window's client area, outside of painting: takes the window's DC,
// moves the origin to bounds' top-left and clips to bounds; gives the DC back when it goes.
class TControlCanvas final : public TCanvas {
  public:
    TControlCanvas(HWND window, const RECT& bounds);
    ~TControlCanvas() override;
    TControlCanvas(const TControlCanvas&) = delete;
    TControlCanvas& operator=(const TControlCanvas&) = delete;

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
