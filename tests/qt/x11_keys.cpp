/*
 * Types a key chord into the X server over a connection opened for the one call and closed by the
 * unique_ptr on every return. Each name becomes a key code before the first event is sent, so a
 * failed lookup leaves no key held down.
 */
#include "x11_keys.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace x11_keys {

bool Chord(const std::vector<std::string>& keysyms, std::string* err) {
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                     &XCloseDisplay);
    if (!display) {
        *err = "cannot open the display";
        return false;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
        *err = "the display has no XTEST";
        return false;
    }
    std::vector<KeyCode> codes;
    for (const std::string& name : keysyms) {
        const KeySym keysym = XStringToKeysym(name.c_str());
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display.get(), keysym);
        if (code == 0) {
            *err = "no key for " + name;
            return false;
        }
        codes.push_back(code);
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display.get(), code, True, CurrentTime);
    }
    // For {"Control_L", "v"}, v goes up while Control is still down.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display.get(), *code, False, CurrentTime);
    }
    // Xlib buffers the events; this sends them and waits until the server has processed them.
    XSync(display.get(), False);
    return true;
}

}  // namespace x11_keys
