#pragma once

#include <string>
#include <vector>

// Keys typed on the X server as a keyboard types them, through XTEST: they reach the
// window with the input focus by the server's own path. Kept apart from Qt's headers,
// with which Xlib's macros clash.
namespace x11_keys {

// Presses the keys named (X keysym names: "Control_L", "v", "F10") in order, then lets
// them go in reverse: {"Control_L", "v"} is Ctrl+V. False, with the reason, when there is
// no display, no XTEST, or a name the keyboard has no key for.
bool Chord(const std::vector<std::string>& keysyms, std::string* err);

}  // namespace x11_keys
