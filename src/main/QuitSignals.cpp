#include "main/QuitSignals.h"

#include "platform/base/Log.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t writeEnd = -1;

void setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Other threads' blocking calls go on as if nothing happened: the loop does the ending.
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

extern "C" void onQuitSignal(int signal) {
    // Async-signal-safe work only.
    int saved = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) (void)!::write(writeEnd, &number, 1);
    setDisposition(SIG_DFL);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        base::log("signal pipe: " + std::string(std::strerror(errno)));
        return;
    }
    source_ = base::RunLoop::main().addFdSource(pipe_[0], base::RunLoop::Readable, [this](unsigned) { readSome(); });
    writeEnd = pipe_[1];
    setDisposition(onQuitSignal);
    // A parent may have started us with them blocked; threads started from here on inherit this mask.
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

QuitSignals::~QuitSignals() {
    if (source_) base::RunLoop::main().removeSource(source_);
    if (pipe_[0] < 0) return;
    setDisposition(SIG_DFL);
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QuitSignals::readSome() {
    unsigned char numbers[16];
    ssize_t n = ::read(pipe_[0], numbers, sizeof numbers);
    if (n <= 0) return;
    base::log("signal " + std::to_string(numbers[0]) + ": the client ends as on quit");
    // The handler is gone after the first one: nothing more can come.
    base::RunLoop::main().removeSource(source_);
    source_ = 0;
    if (onSignal_) onSignal_();
}
