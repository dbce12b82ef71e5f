/*
 * Opens a path read-only and turns folders away after the open, by asking the descriptor.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int OpenForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        // Set after close, which may itself change errno.
        errno = EISDIR;
        return -1;
    }
    return fd;
}

}  // namespace platform
