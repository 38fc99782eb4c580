#include "picture_files.hpp"

#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <cstring>
#include <exception>

#include "carpet/picture.hpp"
#include "carpet/recipe_reader.hpp"
#include "codec/png_codec.hpp"

namespace picture_files {

QImage ToImage(const carpet::RasterCanvas& area) {
    const std::vector<std::uint8_t> rgba = carpet::picture::ToRgba(area);
    QImage image(area.Width(), area.Height(), QImage::Format_RGBA8888);
    const auto row_bytes = static_cast<std::size_t>(area.Width()) * 4;
    for (int y = 0; y < area.Height(); ++y) {
        std::memcpy(image.scanLine(y), rgba.data() + static_cast<std::size_t>(y) * row_bytes,
                    row_bytes);
    }
    return image;
}

bool EncodePng(const carpet::RasterCanvas& area, const carpet::recipe::Entries& recipe,
               QByteArray* png, QString* err) {
    std::string bytes;
    std::string reason;
    if (!codec::EncodePalettePng(area, recipe, &bytes, &reason)) {
        *err = QString::fromStdString(reason);
        return false;
    }
    *png = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QString* err) {
    // QSaveFile writes beside the link's target and renames over it, as every program
    // treats a link.
    QSaveFile file(path);
    // Unbuffered: a failed write (a full disk) is seen at the write itself; Qt does not
    // report one that happens when its buffer is flushed at commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *err = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *err = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *err = file.errorString();
        return false;
    }
    return true;
}

bool ReadCarpetFile(const QString& path, carpet::NamedCarpet* carpet, QString* err) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *err = file.errorString();
        return false;
    }
    // Pulled a piece at a time: the reader bounds what it takes, whatever the file's size.
    const carpet::recipe::ByteSource source = [&file](char* buffer, std::size_t size,
                                                      std::string* read_err) -> std::ptrdiff_t {
        const qint64 got = file.read(buffer, static_cast<qint64>(size));
        if (got < 0) {
            *read_err = file.errorString().toStdString();
            return -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    };
    std::string reason;
    if (!carpet::recipe::ReadCarpet(source, carpet::recipe::ReadOptions{codec::InflateZlib}, carpet,
                                    &reason)) {
        *err = QString::fromStdString(reason);
        return false;
    }
    return true;
}

std::optional<carpet::NamedCarpet> CarpetIn(const QMimeData& data) {
    const QString png_type = QStringLiteral("image/png");
    const QByteArray png = data.hasFormat(png_type) ? data.data(png_type) : QByteArray();
    const std::string text = data.hasText() ? data.text().toStdString() : std::string();
    carpet::NamedCarpet carpet;
    std::string reason;
    if (carpet::recipe::ReadPastedCarpet(
            std::string_view(png.constData(), static_cast<std::size_t>(png.size())), text,
            carpet::recipe::ReadOptions{codec::InflateZlib}, &carpet, &reason)) {
        return carpet;
    }
    return std::nullopt;
}

}  // namespace picture_files
