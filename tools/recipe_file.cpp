/*
 * Opens a file or standard input and hands the core's recipe reader the means to read it: a source
 * that reads on from the front and, for a regular file, a tail that reads at an offset. Whatever
 * fails, from opening to the reader's own refusal, becomes one message that names the input.
 */
#include "recipe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "carpet/recipe_reader.hpp"
#include "carpet/texts.hpp"
#include "codec/png_codec.hpp"
#include "quoted.hpp"

namespace render {

using carpet::texts::Text;

namespace {

// Owns a descriptor and closes it once, so it cannot be copied; a negative one, from a failed
// open, is left alone.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool ReadRecipeFile(const std::string& path, carpet::NamedCarpet* carpet, std::string* err) {
    // "-" is standard input, as "-o -" is standard output; ./- names a file called "-".
    const bool standard_input = path == "-";
    const std::string shown =
        standard_input ? std::string(carpet::texts::Get(Text::kRenderStandardInput)) : Quoted(path);
    const auto cannot_read = [&shown](std::string_view reason) {
        return carpet::texts::Format(Text::kRenderCannotRead,
                                     {{"file", shown}, {"reason", reason}});
    };
    // Standard input is duplicated, so that Descriptor closes the duplicate and descriptor 0 stays
    // open.
    const Descriptor file(standard_input ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                         : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // fstat is not called after a failed open, so errno still holds the open's reason.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        *err = cannot_read(std::strerror(errno));
        return false;
    }
    // Opening a directory for reading succeeds, so it is refused here with a reason of its own.
    if (S_ISDIR(status.st_mode)) {
        *err = cannot_read(carpet::texts::Get(Text::kRenderIsDirectory));
        return false;
    }
    // Gives the number of bytes read, 0 at the end, or -1 with a reason; a read that a signal
    // interrupts is tried again.
    const carpet::recipe::ByteSource source = [&file](char* buffer, std::size_t size,
                                                      std::string* reason) -> std::ptrdiff_t {
        while (true) {
            const ssize_t got = ::read(file.get(), buffer, size);
            if (got >= 0) {
                return got;
            }
            if (errno != EINTR) {
                *reason = std::strerror(errno);
                return -1;
            }
        }
    };
    // A regular file can be read from its end too, where a large SVG may keep its recipe.
    carpet::recipe::TailSource tail;
    // pread leaves the file offset alone, so tail reads do not disturb the reads from the front.
    // For a pipe the tail stays empty.
    if (S_ISREG(status.st_mode)) {
        tail = carpet::recipe::FileTail(
            static_cast<std::uint64_t>(status.st_size),
            [&file](std::uint64_t offset, char* buffer, std::size_t size, std::string* reason) {
                while (true) {
                    const ssize_t got =
                        ::pread(file.get(), buffer, size, static_cast<off_t>(offset));
                    if (got >= 0) {
                        return static_cast<std::ptrdiff_t>(got);
                    }
                    if (errno != EINTR) {
                        *reason = std::strerror(errno);
                        return std::ptrdiff_t{-1};
                    }
                }
            });
    }
    std::string reason;
    if (!carpet::recipe::ReadCarpet(source, tail, {codec::InflateZlib}, carpet, &reason)) {
        *err = cannot_read(reason);
        return false;
    }
    return true;
}

}  // namespace render
