#pragma once

// Lets Xlib forget the requests Qt has sent since it last looked. Qt talks to the X
// server through xcb, on a connection that Xlib opened; Xlib keeps a record of each
// request sent meanwhile until it next reads the connection, which nothing else asks it
// to do, so every dialog's window left its records behind (about 70 bytes a save, see
// bench/qt_save_memory.cpp). Does nothing off X11.
void ForgetSentX11Requests();
