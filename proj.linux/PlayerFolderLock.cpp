/*
 * Holds an exclusive flock on a file in the player folder by keeping its descriptor open, since
 * closing it releases the lock.
 */
#include "PlayerFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

PlayerFolderLock::~PlayerFolderLock() {
    if (_fd >= 0) close(_fd);
}

bool PlayerFolderLock::Take(const std::string& folder) {
    const std::string path = folder + kLockName;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    if (_fd >= 0) close(_fd);
    _fd = fd;
    return true;
}
