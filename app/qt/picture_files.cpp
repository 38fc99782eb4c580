/*
 * Turns drawn carpets into Qt images, PNG bytes and whole files, and reads a carpet back from a
 * picture file or the clipboard. On the way out, WriteWhole() sends its bytes through WriteAll()
 * into a temporary file that replaces the target only at commit. On the way in, ReadCarpetFile()
 * gives the recipe reader callbacks on an open descriptor, while CarpetIn() fetches both clipboard
 * formats within their bounds and passes on what is left. Nothing is kept between calls, and err
 * is set only on failure.
 */
#include "picture_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <exception>

#include "carpet/picture.hpp"
#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"
#include "codec/png_codec.hpp"

namespace picture_files {

QImage ToImage(const carpet::RasterCanvas& area) {
    const std::vector<std::uint8_t> rgba = carpet::picture::ToRgba(area);
    QImage image(area.Width(), area.Height(), QImage::Format_RGBA8888);
    const auto row_bytes = static_cast<std::size_t>(area.Width()) * 4;
    for (int y = 0; y < area.Height(); ++y) {
        // The source rows lie end to end, four bytes a pixel, while QImage sets its own row
        // stride, so each row is copied by itself. For a width of 10, row 3 starts at byte 3 * 40
        // = 120.
        std::memcpy(image.scanLine(y), rgba.data() + static_cast<std::size_t>(y) * row_bytes,
                    row_bytes);
    }
    return image;
}

// The encoder fills a std::string, which is copied into *png only on success; a failure leaves
// *png as it was.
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

bool WriteAll(QIODevice& file, std::string_view bytes, std::string* err) {
    // Of 100 bytes with 60 taken, the next turn offers the remaining 40. Empty input succeeds
    // without a write.
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written < 0) {
            *err = file.errorString().toStdString();
            return false;
        }
        // Without this the loop would never end, since nothing is removed from bytes. The size
        // reported is what was still to be written, not the whole.
        if (written == 0) {
            *err = carpet::texts::Format(
                carpet::texts::Text::kShortWrite,
                {{"written", "0"}, {"size", carpet::texts::FormatCount(bytes.size())}});
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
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
    if (std::string reason;
        !WriteAll(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                  &reason)) {
        *err = QString::fromStdString(reason);
        // Drops the temporary file; whatever stood at path is untouched until commit() succeeds.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *err = file.errorString();
        return false;
    }
    return true;
}

namespace {

using carpet::texts::Text;

// The refusal of a name that is not a regular file, by what it names.
Text NotAPictureFile(mode_t mode) {
    // The mode's type is a single value, so at most one of these tests holds, and their order does
    // not matter.
    if (S_ISDIR(mode)) {
        return Text::kOpenIsFolder;
    }
    if (S_ISFIFO(mode)) {
        return Text::kOpenIsFifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return Text::kOpenIsDevice;
    }
    if (S_ISSOCK(mode)) {
        return Text::kOpenIsSocket;
    }
    return Text::kOpenNotRegularFile;
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// strerror() answers in the locale's encoding, which need not be UTF-8. Callers must pass errno
// before another call can change it.
QString SystemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// Closes the descriptor on every way out.
class FileDescriptor {
  public:
    // Takes ownership of fd; the -1 of a failed open is accepted and never closed.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A copy would close the same number twice, by then perhaps another file's.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool ReadCarpetFile(const QString& path, carpet::NamedCarpet* carpet, QString* err,
                    const std::atomic<bool>* cancelled) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open itself; only
    // a regular file is read, since a FIFO or a device may never end.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        *err = SystemError(errno);
        return false;
    }
    struct stat status {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the name
    // is replaced meanwhile.
    if (::fstat(file.Get(), &status) != 0) {
        *err = SystemError(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *err = Utf8(carpet::texts::Get(NotAPictureFile(status.st_mode)));
        return false;
    }
    // Pulled a piece at a time: the reader bounds what it takes, whatever the file's size.
    const carpet::recipe::ByteSource source = [&file, cancelled](
                                                  char* buffer, std::size_t size,
                                                  std::string* read_err) -> std::ptrdiff_t {
        // Looked at before each piece, so a read already under way is finished first; a null
        // pointer means the read cannot be cancelled.
        if (cancelled != nullptr && cancelled->load()) {
            *read_err = carpet::texts::Get(Text::kOpenCancelled);
            return -1;
        }
        for (;;) {
            const ssize_t got = ::read(file.Get(), buffer, size);
            if (got >= 0) {
                // Zero, the end of the file, is passed on as it is.
                return static_cast<std::ptrdiff_t>(got);
            }
            if (errno != EINTR) {
                *read_err = std::strerror(errno);
                return -1;
            }
        }
    };
    // A large SVG may keep its recipe at its end.
    const carpet::recipe::TailSource tail = carpet::recipe::FileTail(
        static_cast<std::uint64_t>(status.st_size),
        [&file](std::uint64_t offset, char* buffer, std::size_t size,
                std::string* read_err) -> std::ptrdiff_t {
            // pread() takes its own offset and leaves the descriptor's position alone, so looking
            // at the tail does not disturb the reads from the front. A signal only causes another
            // try, as above.
            for (;;) {
                const ssize_t got = ::pread(file.Get(), buffer, size, static_cast<off_t>(offset));
                if (got >= 0) {
                    return static_cast<std::ptrdiff_t>(got);
                }
                if (errno != EINTR) {
                    *read_err = std::strerror(errno);
                    return -1;
                }
            }
        });
    std::string reason;
    if (!carpet::recipe::ReadCarpet(source, tail, carpet::recipe::ReadOptions{codec::InflateZlib},
                                    carpet, &reason)) {
        *err = QString::fromStdString(reason);
        return false;
    }
    return true;
}

namespace {

const char* const kPngType = "image/png";

}  // namespace

bool MayNameCarpet(const QMimeData& data) {
    return data.hasFormat(QLatin1String(kPngType)) || data.hasText();
}

bool CarpetIn(const QMimeData& data, carpet::NamedCarpet* carpet, QString* err,
              const SizeOf& size_of) {
    // What a format holds, unless it is (or is told to be) beyond the bound.
    const auto within = [&data, &size_of](const QString& format, qsizetype bound,
                                          const auto& fetch) -> std::optional<QByteArray> {
        // Empty when no size_of is given or it cannot tell; the content is then fetched and
        // measured afterwards.
        const std::optional<std::uint64_t> told =
            size_of ? size_of(format, static_cast<std::uint64_t>(bound)) : std::nullopt;
        if (told && *told > static_cast<std::uint64_t>(bound)) {
            return std::nullopt;
        }
        QByteArray bytes = fetch(data);
        // Measured again, as the size may not have been told. The bound itself still fits: 65536
        // bytes of text pass, 65537 do not.
        if (bytes.size() > bound) {
            return std::nullopt;
        }
        return bytes;
    };
    std::string too_large;
    QByteArray png;
    if (data.hasFormat(QLatin1String(kPngType))) {
        const auto held =
            within(QLatin1String(kPngType), static_cast<qsizetype>(carpet::recipe::kMaxWholeBytes),
                   [](const QMimeData& d) { return d.data(QLatin1String(kPngType)); });
        if (held) {
            png = *held;
        } else {
            too_large = carpet::texts::Get(carpet::texts::Text::kClipboardPictureTooLarge);
        }
    }
    QByteArray text;
    if (data.hasText()) {
        // The bound counts UTF-8 bytes, not characters: an accented letter such as é takes two.
        const auto held = within(QStringLiteral("text/plain"), kMaxPastedTextBytes,
                                 [](const QMimeData& d) { return d.text().toUtf8(); });
        if (held) {
            text = *held;
        } else {
            too_large = carpet::texts::Get(carpet::texts::Text::kClipboardTextTooLong);
        }
    }
    std::string reason;
    // A format that is absent or too large goes in as an empty view, so the other one can still
    // name the carpet.
    if (!carpet::recipe::ReadPastedCarpet(
            std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
            carpet::recipe::ReadOptions{codec::InflateZlib}, carpet, &reason)) {
        // The size is the reason only when nothing was left to read. An oversized picture beside a
        // short text that names no carpet gives the reader's reason instead; if both were too
        // large, the text's message stands, being set last.
        const bool only_too_large = !too_large.empty() && png.isEmpty() && text.isEmpty();
        *err = QString::fromStdString(only_too_large ? too_large : reason);
        return false;
    }
    return true;
}

}  // namespace picture_files
