#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

#include "carpet/named_carpet.hpp"

// The carpet on screen as a picture of a size of its own (a poster), drawn by the core's
// renderer of any size and written as carpet-render writes it, with its recipe, so that
// carpet-render --from and every Open draw it again.
namespace picture_export {

enum class Type { kPng, kSvg, kPdf };

struct Request {
    // Its size and depth are the picture's: the size always set (the export dialog's),
    // the depth auto when none.
    carpet::NamedCarpet carpet;
    Type type = Type::kPng;
    QString path;
};

// The most squares a vector file lists here: the window holds a PDF page whole in
// memory while it is made. None for PNG, which is streamed in bands.
std::optional<std::uint64_t> SquareLimit(Type type);

// How far a write has come, for a progress bar on another thread: done of total (rows
// for PNG, squares otherwise). Set cancelled to stop the write.
struct Progress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> cancelled{false};
};

// Writes the picture to request.path whole or not at all: a temporary file beside it,
// renamed into place once all is written. Stopped by progress->cancelled, it leaves
// neither file. False, with the reason (empty when cancelled), when it is not written.
bool Write(const Request& request, Progress* progress, QString* err);

// The name the save dialog proposes: carpet-<pattern>-<size>.<ext>.
QString ProposedFileName(const Request& request);
QString SuffixOf(Type type);

}  // namespace picture_export
