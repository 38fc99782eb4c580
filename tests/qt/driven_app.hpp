#pragma once

#include <functional>

// What the tests that drive the window on an X server of their own share.
namespace driven_app {

// Runs the event loop until done() holds or the time is up; whether it holds.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000);

// The whole of a dialog test program's main: Google Test's arguments taken, the X server
// that xvfb-run started (each test skips itself without one), no session bus, a home of
// its own with no settings in it, and the button face carpet-render draws on.
int RunDialogTests(int argc, char** argv);

}  // namespace driven_app
