#include "recipe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The file's last bytes, size of them or all where it is shorter.
bool ReadTail(int fd, std::size_t size, std::string* bytes, std::string* err) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        *err = std::strerror(errno);
        return false;
    }
    const auto length = static_cast<std::uint64_t>(status.st_size);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, length));
    bytes->assign(wanted, '\0');
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(fd, bytes->data() + done, wanted - done,
                                    static_cast<off_t>(length - wanted + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            *err = got < 0 ? std::string(std::strerror(errno))
                           : std::string(carpet::texts::Get(Text::kReaderTruncatedSvg));
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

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
    const Descriptor file(standard_input ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                         : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        *err = cannot_read(std::strerror(errno));
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        *err = cannot_read(carpet::texts::Get(Text::kRenderIsDirectory));
        return false;
    }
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
    if (S_ISREG(status.st_mode)) {
        tail = [&file](std::size_t size, std::string* bytes, std::string* reason) {
            return ReadTail(file.get(), size, bytes, reason);
        };
    }
    std::string reason;
    if (!carpet::recipe::ReadCarpet(source, tail, {codec::InflateZlib}, carpet, &reason)) {
        *err = cannot_read(reason);
        return false;
    }
    return true;
}

}  // namespace render
