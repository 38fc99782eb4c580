#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace render {

// Where carpet-render writes, opened as a careful tool does:
// - "-" is standard output;
// - a name for one of the process's own descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) writes where that descriptor writes, as "-" does, without
//   truncating the file behind it;
// - a regular file, or a name that does not exist yet, is written through a temporary
//   file in the same folder and renamed into place when all is written, then the folder
//   is flushed (all through the folder's descriptor, so a folder renamed or moved meanwhile
//   gets the file and keeps no temporary one), so the name holds the whole new file or what it held
//   before, across a power cut too; a file it replaces keeps its mode;
// - a symbolic link is followed, and the file it points to is replaced that way;
// - a device such as /dev/null, a FIFO, or any other path under /dev or /proc, is
//   opened and written directly; a socket or a folder is refused.
// Every write is checked. The temporary file is removed when the object goes without
// Commit, and when SIGINT, SIGTERM or SIGHUP end the run, unless the run inherited
// them ignored: then they stay ignored. Failures come back as "cannot write NAME:
// reason", NAME quoted.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open(const std::string& path, std::string* err);
    // The same, refusing to write straight into the regular file that was read (the
    // device and inode given), as cat refuses: appended or overwritten in place, the input
    // would be lost. Replacing it whole through a temporary file is safe and allowed.
    bool Open(const std::string& path, const struct stat* input, std::string* err);
    bool Write(std::string_view bytes, std::string* err);
    // Everything is written: flush it to the disk and put it in place.
    bool Commit(std::string* err);

  private:
    bool Fail(int error, std::string* err);
    void Discard() noexcept;

    std::string shown_path_;  // for messages: quoted, control characters escaped; empty for "-"
    // The temporary file and the name it is renamed to, in the folder held open.
    int folder_fd_ = -1;
    std::string temporary_name_;
    std::string final_name_;
    int fd_ = -1;
    bool owns_fd_ = false;
    bool regular_ = false;
};

// Writes all of bytes to a file descriptor, retrying short writes; false, with the
// reason alone, when a write fails.
bool WriteAll(int fd, std::string_view bytes, std::string* err);

}  // namespace render
