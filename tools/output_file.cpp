#include "output_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include "carpet/texts.hpp"
#include "quoted.hpp"

namespace render {

namespace {

using carpet::texts::Text;

// The file as shown, or empty for standard output.
std::string CannotWrite(std::string_view file, std::string_view reason) {
    if (file.empty()) {
        return carpet::texts::Format(Text::kRenderStdoutFailed, {{"reason", reason}});
    }
    return carpet::texts::Format(Text::kRenderCannotWrite, {{"file", file}, {"reason", reason}});
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file that a signal must remove, by its name in the folder the descriptor
// holds, wherever the folder has moved since: a fixed buffer, since the handler may only
// call async-signal-safe functions.
char pending_temporary[NAME_MAX + 1];
volatile std::sig_atomic_t pending_folder = -1;
volatile std::sig_atomic_t has_pending_temporary = 0;

extern "C" void RemoveTemporaryAndDie(int signal_number) {
    if (has_pending_temporary != 0) {
        ::unlinkat(pending_folder, pending_temporary, 0);
    }
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(signal_number, &by_default, nullptr);
    // Held back until the handler returns, then it ends the run as it would have.
    ::raise(signal_number);
}

// Holds the cleanup signals back while the temporary file comes and goes: one that
// arrives in between waits until the handler knows the file, and then removes it.
class CleanupSignalsHeld {
  public:
    CleanupSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal_number : kCleanupSignals) {
            sigaddset(&held, signal_number);
        }
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~CleanupSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
    CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// A signal the run inherited as ignored (nohup, a caller's trap) stays ignored.
void InstallCleanupHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const int signal_number : kCleanupSignals) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndDie;
        sigemptyset(&action.sa_mask);
        for (const int other : kCleanupSignals) {
            sigaddset(&action.sa_mask, other);
        }
        sigaction(signal_number, &action, nullptr);
    }
}

// Called with the cleanup signals held.
void SetPendingTemporary(int folder, const std::string& name) {
    has_pending_temporary = 0;
    pending_folder = folder;
    std::memcpy(pending_temporary, name.c_str(), name.size() + 1);
    has_pending_temporary = 1;
    InstallCleanupHandlers();
}

void ClearPendingTemporary() {
    has_pending_temporary = 0;
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target of the symbolic link at path, relative to its folder; false at anything
// else.
bool ReadLink(const std::string& path, std::string* target) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return false;
    }
    std::vector<char> text(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = ::readlink(path.c_str(), text.data(), PATH_MAX);
    if (length <= 0) {
        return false;
    }
    std::string next(text.data(), static_cast<std::size_t>(length));
    *target = next.front() == '/' ? next : Folder(path) + "/" + next;
    return true;
}

// Follows a chain of symbolic links to the name it ends at, which need not exist.
bool FollowLinks(std::string path, std::string* final_path, int* error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            *final_path = path;
            return true;
        }
        if (!ReadLink(path, &path)) {
            *error = errno;
            return false;
        }
    }
    *error = ELOOP;
    return false;
}

// The descriptor of this process that path names through /proc (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, or a link to one of them); -1 for any other path.
// Opening such a name would open the file behind the descriptor anew, at its start.
int OwnDescriptorNamed(std::string path) {
    const std::string pid = std::to_string(::getpid());
    const std::string own_folders[] = {"/proc/" + pid + "/fd",
                                       "/proc/" + pid + "/task/" + pid + "/fd"};
    for (int hops = 0; hops < 40; ++hops) {
        const std::string name = BaseName(path);
        std::vector<char> folder(static_cast<std::size_t>(PATH_MAX) + 1);
        if (!name.empty() && name.size() < 10 &&
            name.find_first_not_of("0123456789") == std::string::npos &&
            ::realpath(Folder(path).c_str(), folder.data()) != nullptr) {
            for (const std::string& own : own_folders) {
                if (own == folder.data()) {
                    return std::stoi(name);
                }
            }
        }
        if (!ReadLink(path, &path)) {
            return -1;
        }
    }
    return -1;
}

bool UnderSystemFolder(const std::string& path) {
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

// The folder a file is written into, held open so that the temporary file is made,
// renamed and removed in it wherever it moves meanwhile; opened for reading, so that it
// can be flushed, or else for its path alone. -1 with errno when it cannot be opened.
int OpenFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) {
        return fd;
    }
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Makes ".carpet-XXXXXX", a short name of its own, so that every name the folder allows
// still works; -1 with errno when none can be made.
int MakeTemporary(int folder, std::string* name) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return -1;
        }
        *name = ".carpet-";
        for (const unsigned char byte : random) {
            *name += kLetters[byte % (sizeof kLetters - 1)];
        }
        const int fd =
            ::openat(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Flushes the folder's entries, so that a rename in it survives a power cut. A folder
// open for its path alone, and a file system that cannot flush folders, are let be: the
// file itself is on the disk already.
bool SyncFolder(int folder, int* error) {
    if (::fsync(folder) == 0 || errno == EINVAL || errno == EBADF) {
        return true;
    }
    *error = errno;
    return false;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, std::string* err) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *err = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::Fail(int error, std::string* err) {
    *err = CannotWrite(shown_path_, std::strerror(error));
    return false;
}

bool OutputFile::Open(const std::string& path, std::string* err) {
    return Open(path, nullptr, err);
}

namespace {

bool IsFileRead(const struct stat& target, const struct stat* input) {
    return input != nullptr && S_ISREG(target.st_mode) && target.st_dev == input->st_dev &&
           target.st_ino == input->st_ino;
}

}  // namespace

bool OutputFile::Open(const std::string& path, const struct stat* input, std::string* err) {
    // Empty for standard output, which a message names in words of its own.
    shown_path_ = path == "-" ? std::string() : Quoted(path);
    const auto descriptor_is_input = [&](int fd) {
        struct stat target {};
        if (::fstat(fd, &target) == 0 && IsFileRead(target, input)) {
            *err = CannotWrite(shown_path_, carpet::texts::Get(Text::kRenderIsRecipeFile));
            return true;
        }
        return false;
    };
    if (path == "-") {
        if (descriptor_is_input(STDOUT_FILENO)) {
            return false;
        }
        fd_ = STDOUT_FILENO;
        return true;
    }
    if (const int own = OwnDescriptorNamed(path); own >= 0) {
        const int flags = ::fcntl(own, F_GETFL);
        if (flags < 0) {
            return Fail(errno, err);
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            return Fail(EBADF, err);
        }
        if (descriptor_is_input(own)) {
            return false;
        }
        fd_ = own;
        return true;
    }

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return Fail(errno, err);
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return Fail(EISDIR, err);
    }
    if (exists && S_ISSOCK(existing.st_mode)) {
        // Opening one fails with "No such device or address", which says nothing.
        *err = CannotWrite(shown_path_, carpet::texts::Get(Text::kRenderIsSocket));
        return false;
    }
    if (exists && (!S_ISREG(existing.st_mode) || UnderSystemFolder(path))) {
        if (IsFileRead(existing, input)) {
            *err = CannotWrite(shown_path_, carpet::texts::Get(Text::kRenderIsRecipeFile));
            return false;
        }
        // Devices, FIFOs and the like are written as they are, never replaced.
        const int flags =
            O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(existing.st_mode) ? O_TRUNC : 0);
        fd_ = ::open(path.c_str(), flags);
        if (fd_ < 0) {
            return Fail(errno, err);
        }
        owns_fd_ = true;
        return true;
    }

    int error = 0;
    std::string final_path;
    if (!FollowLinks(path, &final_path, &error)) {
        return Fail(error, err);
    }
    final_name_ = BaseName(final_path);
    folder_fd_ = OpenFolder(Folder(final_path));
    if (folder_fd_ < 0) {
        return Fail(errno, err);
    }
    {
        const CleanupSignalsHeld held;
        std::string temporary;
        fd_ = MakeTemporary(folder_fd_, &temporary);
        if (fd_ < 0) {
            return Fail(errno, err);
        }
        owns_fd_ = true;
        regular_ = true;
        temporary_name_ = temporary;
        SetPendingTemporary(folder_fd_, temporary_name_);
    }

    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        error = errno;
        Discard();
        return Fail(error, err);
    }
    return true;
}

OutputFile::~OutputFile() {
    Discard();
    if (folder_fd_ >= 0) {
        ::close(folder_fd_);
    }
}

bool OutputFile::Write(std::string_view bytes, std::string* err) {
    std::string reason;
    if (!WriteAll(fd_, bytes, &reason)) {
        *err = CannotWrite(shown_path_, reason);
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string* err) {
    if (!owns_fd_) {
        return true;
    }
    if (regular_ && ::fsync(fd_) != 0) {
        const int error = errno;
        Discard();
        return Fail(error, err);
    }
    const int fd = fd_;
    fd_ = -1;
    owns_fd_ = false;
    if (::close(fd) != 0) {
        const int error = errno;
        Discard();
        return Fail(error, err);
    }
    if (!regular_) {
        return true;
    }
    {
        const CleanupSignalsHeld held;
        if (::renameat(folder_fd_, temporary_name_.c_str(), folder_fd_, final_name_.c_str()) != 0) {
            const int error = errno;
            Discard();
            return Fail(error, err);
        }
        ClearPendingTemporary();
        temporary_name_.clear();
    }
    int error = 0;
    if (!SyncFolder(folder_fd_, &error)) {
        return Fail(error, err);
    }
    return true;
}

void OutputFile::Discard() noexcept {
    if (owns_fd_ && fd_ >= 0) {
        ::close(fd_);
    }
    owns_fd_ = false;
    fd_ = -1;
    if (!temporary_name_.empty()) {
        const CleanupSignalsHeld held;
        ::unlinkat(folder_fd_, temporary_name_.c_str(), 0);
        ClearPendingTemporary();
        temporary_name_.clear();
    }
}

}  // namespace render
