#include "forms/canvas.hpp"

namespace forms {

namespace {

void MoveOriginAndClip(HDC dc, const RECT& bounds) {
    // From wherever the DC's origin is: one that prints the whole window has it at the
    // client area's corner.
    OffsetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
    // In logical units, which now start at the control's corner.
    IntersectClipRect(dc, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

}  // namespace

TControlCanvas::TControlCanvas(HWND window, const RECT& bounds)
    : TCanvas(GetDC(window)), window_(window) {
    if (Handle() == nullptr) {
        // No DC to draw with now: the box is painted at the next WM_PAINT instead.
        InvalidateRect(window, &bounds, FALSE);
        return;
    }
    MoveOriginAndClip(Handle(), bounds);
}

TControlCanvas::~TControlCanvas() {
    if (Handle() != nullptr) {
        ReleaseDC(window_, Handle());
    }
}

ScopedControlOrigin::ScopedControlOrigin(HDC dc, const RECT& bounds) : dc_(dc), saved_(SaveDC(dc)) {
    MoveOriginAndClip(dc, bounds);
}

ScopedControlOrigin::~ScopedControlOrigin() {
    RestoreDC(dc_, saved_);
}

}  // namespace forms
