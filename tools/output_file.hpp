#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace render {

// A failure to write the output, with the reason in words.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where carpet-render writes, opened as a careful tool does:
// - "-" is standard output;
// - a regular file, or a name that does not exist yet, is written through a temporary
//   file in the same folder and renamed into place when all is written, so the name
//   holds the whole new file or what it held before; a file it replaces keeps its mode;
// - a symbolic link is followed, and the file it points to is replaced that way;
// - anything else that exists (a device such as /dev/null, a FIFO, a socket, a path
//   under /dev or /proc such as /dev/stdout) is opened and written directly.
// Every write is checked; a failure throws OutputError. The temporary file is removed
// when the object goes without Commit, and when SIGINT, SIGTERM or SIGHUP end the run.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes);
    // Everything is written: flush it to the disk and put it in place.
    void Commit();

  private:
    void Discard() noexcept;

    std::string shown_path_;  // for messages: quoted, control characters escaped
    std::string final_path_;  // where a temporary file is renamed to
    std::string temporary_path_;
    int fd_ = -1;
    bool owns_fd_ = false;
    bool regular_ = false;
};

// Writes all of bytes to a file descriptor, retrying short writes; throws OutputError.
void WriteAll(int fd, std::string_view bytes, const std::string& what);

}  // namespace render
