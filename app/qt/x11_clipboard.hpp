#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

// How large what another program holds on the X clipboard is, in one of Qt's formats
// ("image/png", "text/plain"), asked of the program without fetching it: it is asked to
// put it on a window of our own, and only the length is read (or, for a transfer in
// pieces, the length it announces; where it announces none, the pieces' lengths, each
// measured on the window and none read, until they pass bound). Nothing off X11, or when
// the program refuses the format. Past bound (bound + 1 at least) when the program has
// not answered by the deadline: what cannot be measured in time is not to be fetched
// either, and the window's thread waits no longer than that.
std::optional<std::uint64_t> X11ClipboardSize(
    const QString& format, std::uint64_t bound = std::numeric_limits<std::uint64_t>::max() - 1,
    const QDeadlineTimer& deadline = QDeadlineTimer(10000));
