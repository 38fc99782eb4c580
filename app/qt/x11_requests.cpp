#include "x11_requests.hpp"

#include <QGuiApplication>

// Declared here rather than through Xlib.h, whose macros (Button1, None, Bool) clash
// with the window's names.
extern "C" int XSync(Display* display, int discard);

void ForgetSentX11Requests() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (Display* display = x11->display()) {
            XSync(display, 0);
        }
    }
}
