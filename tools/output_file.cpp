#include "output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render_options.hpp"

namespace render {

namespace {

// The temporary file that a signal must remove: a fixed buffer, since the handler may
// only call async-signal-safe functions.
char pending_temporary[PATH_MAX + 1];
volatile std::sig_atomic_t has_pending_temporary = 0;

extern "C" void RemoveTemporaryAndDie(int signal_number) {
    if (has_pending_temporary != 0) {
        ::unlink(pending_temporary);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void SetPendingTemporary(const std::string& path) {
    has_pending_temporary = 0;
    std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
    has_pending_temporary = 1;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

void ClearPendingTemporary() {
    has_pending_temporary = 0;
}

std::string Reason(int error) {
    return std::strerror(error);
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the name it ends at, which need not exist.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return path;
        }
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0) {
            throw OutputError(Reason(errno));
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : Folder(path) + "/" + next;
    }
    throw OutputError(Reason(ELOOP));
}

bool UnderSystemFolder(const std::string& path) {
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

}  // namespace

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw OutputError("cannot write " + what + ": " + Reason(errno));
        }
        if (n == 0) {
            throw OutputError("cannot write " + what + ": " + Reason(EIO));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

OutputFile::OutputFile(const std::string& path)
    : shown_path_(path == "-" ? std::string("to standard output") : Quoted(path)) {
    if (path == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    const auto fail = [&](int error) {
        throw OutputError("cannot write " + shown_path_ + ": " + Reason(error));
    };

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        fail(errno);
    }
    if (exists && (!S_ISREG(existing.st_mode) || UnderSystemFolder(path))) {
        if (S_ISDIR(existing.st_mode)) {
            fail(EISDIR);
        }
        // Devices, FIFOs and the like are written as they are, never replaced.
        const int flags =
            O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(existing.st_mode) ? O_TRUNC : 0);
        fd_ = ::open(path.c_str(), flags);
        if (fd_ < 0) {
            fail(errno);
        }
        owns_fd_ = true;
        return;
    }

    try {
        final_path_ = FollowLinks(path);
    } catch (const OutputError& error) {
        throw OutputError("cannot write " + shown_path_ + ": " + error.what());
    }
    // A short name of its own, so that every name the folder allows still works.
    temporary_path_ = Folder(final_path_) + "/.carpet-XXXXXX";
    if (temporary_path_.size() > PATH_MAX) {
        fail(ENAMETOOLONG);
    }
    fd_ = ::mkostemp(temporary_path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temporary_path_.clear();
        fail(error);
    }
    owns_fd_ = true;
    regular_ = true;
    SetPendingTemporary(temporary_path_);

    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        Discard();
        fail(error);
    }
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Write(std::string_view bytes) {
    WriteAll(fd_, bytes, shown_path_);
}

void OutputFile::Commit() {
    const auto fail = [&](int error) {
        Discard();
        throw OutputError("cannot write " + shown_path_ + ": " + Reason(error));
    };
    if (!owns_fd_) {
        return;
    }
    if (regular_ && ::fsync(fd_) != 0) {
        fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    owns_fd_ = false;
    if (::close(fd) != 0) {
        fail(errno);
    }
    if (regular_) {
        if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
            fail(errno);
        }
        ClearPendingTemporary();
        temporary_path_.clear();
    }
}

void OutputFile::Discard() noexcept {
    if (owns_fd_ && fd_ >= 0) {
        ::close(fd_);
    }
    owns_fd_ = false;
    fd_ = -1;
    if (!temporary_path_.empty()) {
        ::unlink(temporary_path_.c_str());
        ClearPendingTemporary();
        temporary_path_.clear();
    }
}

}  // namespace render
