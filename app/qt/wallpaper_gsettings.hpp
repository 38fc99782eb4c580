#pragma once

#include <string>

// GNOME's background through GSettings (gio), kept apart from Qt's headers, whose
// keywords clash with gio's.
namespace wallpaper_gsettings {

// Whether org.gnome.desktop.background with picture-uri and picture-uri-dark is installed
// and kept somewhere lasting: the memory backend, which gio falls back to without dconf,
// would forget it at once.
bool Offered();

// Both keys set to the file's URI and written out. False, with the reason, when the
// settings refuse it.
bool SetPicture(const std::string& uri, std::string* err);

}  // namespace wallpaper_gsettings
