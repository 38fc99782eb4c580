#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "carpet/named_carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

class QMimeData;

// The window's pictures as Qt takes them, and as files and clipboard data that leave or
// enter the program. Each fallible step returns false with a one-line reason.
namespace picture_files {

// The area as an image, for the icon, the clipboard and the screen.
QImage ToImage(const carpet::RasterCanvas& area);

// The PNG every program writes: the 2-bit palette image with the recipe's text chunks.
bool EncodePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& recipe,
               QByteArray* png, QString* err);

// All of bytes to an unbuffered file. A write cut short (a full disk) sets no error in
// Qt: the rest is written again, and that write fails with the system's reason.
bool WriteAll(QIODevice& file, std::string_view bytes, std::string* err);

// bytes to path whole or not at all: a temporary file beside it, renamed into place.
// A symbolic link is followed: its target is replaced, the link stays.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* err);

// The carpet that the recipe of the picture file at path names. Only a regular file is
// read (a FIFO, device or folder is refused without waiting for it); a read stops at the
// next piece once *cancelled turns true.
bool ReadCarpetFile(const QString& path, carpet::NamedCarpet* carpet, QString* err,
                    const std::atomic<bool>* cancelled = nullptr);

// The most text from the clipboard that is read for a carpet: a link to one is a line.
inline constexpr qsizetype kMaxPastedTextBytes = 64 << 10;

// Clipboard data that may name a carpet, judged by its formats alone: nothing is fetched
// from the program that holds it.
bool MayNameCarpet(const QMimeData& data);

// The carpet that clipboard data names: a PNG with a recipe, or text naming a carpet
// (nine flags, or a link to it); false, with the reader's reason, when it names none. A
// picture beyond the reader's bound or text beyond kMaxPastedTextBytes names none.
// size_of, where given, tells the size of a format's content without fetching it, when
// it can, or that it is past bound: content it tells is beyond the bound is not fetched.
using SizeOf =
    std::function<std::optional<std::uint64_t>(const QString& format, std::uint64_t bound)>;
bool CarpetIn(const QMimeData& data, carpet::NamedCarpet* carpet, QString* err,
              const SizeOf& size_of = {});

}  // namespace picture_files
