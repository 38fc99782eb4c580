#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// How large what another program holds on the X clipboard is, in one of Qt's formats
// ("image/png", "text/plain"), asked of the program without fetching it: it is asked to
// put it on a window of our own, and only the length is read (or, for a transfer in
// pieces, the length it announces; where it announces none, the pieces' lengths, each
// measured on the window and none read). Nothing off X11, when the program does not
// answer within a second, or when it refuses the format.
std::optional<std::uint64_t> X11ClipboardSize(const QString& format);
