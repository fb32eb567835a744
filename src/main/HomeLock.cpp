#include "main/HomeLock.h"

#include "platform/base/AppFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool holdHome() {
    const std::string path = base::AppFolders::library() + "/quibra.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file an earlier launch left in a home that has since become read-only still locks.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // the descriptor stays open as long as the process
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
}
