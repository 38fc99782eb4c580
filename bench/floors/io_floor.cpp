// The least that writing carpet-render's densest PNG takes: a static program holding the
// same bytes, written through a temporary file beside the target, flushed to disk and
// renamed over it; with --sync-folder the folder is flushed after the rename as well, as
// carpet-render does. Usage: carpet_io_floor [--sync-folder] FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "densest_png.h"

int main(int argc, char** argv) {
    const bool sync_folder = argc == 3 && std::strcmp(argv[1], "--sync-folder") == 0;
    if (argc != 2 && !sync_folder) {
        std::fputs("usage: carpet_io_floor [--sync-folder] FILE\n", stderr);
        return 2;
    }
    const char* target = argv[argc - 1];
    const char* slash = std::strrchr(target, '/');
    const std::size_t folder = slash == nullptr ? 0 : static_cast<std::size_t>(slash - target + 1);
    static constexpr char kTemplate[] = ".carpet-XXXXXX";
    char temporary[4096];
    if (folder + sizeof kTemplate > sizeof temporary) {
        return 2;
    }
    std::memcpy(temporary, target, folder);
    std::memcpy(temporary + folder, kTemplate, sizeof kTemplate);
    const int fd = mkstemp(temporary);
    if (fd < 0) {
        std::perror("carpet_io_floor");
        return 2;
    }
    std::size_t done = 0;
    while (done < sizeof kDensestPng) {
        const ssize_t n = write(fd, kDensestPng + done, sizeof kDensestPng - done);
        if (n <= 0) {
            std::perror("carpet_io_floor");
            unlink(temporary);
            return 2;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || std::rename(temporary, target) != 0) {
        std::perror("carpet_io_floor");
        unlink(temporary);
        return 2;
    }
    if (sync_folder) {
        temporary[folder] = '\0';
        const int folder_fd = open(folder == 0 ? "." : temporary, O_RDONLY | O_DIRECTORY);
        if (folder_fd < 0 || fsync(folder_fd) != 0) {
            std::perror("carpet_io_floor");
            return 2;
        }
        close(folder_fd);
    }
    return 0;
}
