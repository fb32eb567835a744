#pragma once
// A process out of file descriptors, as a phone is after a leak elsewhere: the soft limit is lowered and
// every descriptor left under it is taken. Both come back when this goes. Only around the store call under
// test: a thread of the test that opens a socket meanwhile fails too, and so do the sanitizers' own checks of
// objects they have not met yet (they probe memory through a pipe), a thread's own state at its first run among
// them. So every thread of the test is running and waiting before this is made (the servers of the tests return
// from their start only then), and the call under test goes through kinds of objects the test met before.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace testsupport {

class NoFreeDescriptors {
public:
    // `leave` of them are given back at once: as few as a store may still find.
    explicit NoFreeDescriptors(size_t leave = 0) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                exhausted_ = errno == EMFILE;
                break;
            }
            taken_.push_back(fd);
        }
        for (; leave > 0 && !taken_.empty(); --leave) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }
    ~NoFreeDescriptors() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

    // Whether the last open failed for want of a descriptor (and not for some other reason).
    bool exhausted() const { return exhausted_; }

private:
    rlimit saved_{};
    std::vector<int> taken_;
    bool exhausted_ = false;
};

} // namespace testsupport
