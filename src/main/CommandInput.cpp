#include "main/CommandInput.h"

#include <unistd.h>

#include <cerrno>

CommandInput::CommandInput(int fd) : fd_(fd) {
    source_ = base::RunLoop::main().addFdSource(fd, base::RunLoop::Readable, [this](unsigned) { readSome(); });
}

CommandInput::~CommandInput() {
    if (source_) base::RunLoop::main().removeSource(source_);
}

void CommandInput::readSome() {
    // One read per readiness: poll said it will not block, and the descriptor stays blocking, as the terminal
    // or pipe it is shared with expects.
    char chunk[4096];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
        buffer_.append(chunk, static_cast<size_t>(n));
        // A whole line waits to be run: what follows stays in the pipe, whose writer then waits, instead of
        // growing here at the writer's speed.
        if (hasLine()) base::RunLoop::main().setFdEvents(source_, 0);
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    ended_ = true;  // the end, or an input that can no longer be read
    base::RunLoop::main().removeSource(source_);
    source_ = 0;
}

void CommandInput::close() {
    ended_ = true;
    buffer_.clear();
    scanned_ = 0;
    if (source_) base::RunLoop::main().removeSource(source_);
    source_ = 0;
}

bool CommandInput::hasLine() {
    size_t nl = buffer_.find('\n', scanned_);
    scanned_ = nl == std::string::npos ? buffer_.size() : nl;
    return nl != std::string::npos;
}

bool CommandInput::nextLine(std::string& line) {
    while (!hasLine() && !ended_) base::RunLoop::main().runUntil([this] { return hasLine() || ended_; }, 3600);
    if (!hasLine()) {
        if (buffer_.empty()) return false;
        line = std::move(buffer_);
        buffer_.clear();
        scanned_ = 0;
        return true;
    }
    line.assign(buffer_, 0, scanned_);
    buffer_.erase(0, scanned_ + 1);
    scanned_ = 0;
    if (source_ && !hasLine()) base::RunLoop::main().setFdEvents(source_, base::RunLoop::Readable);
    return true;
}
