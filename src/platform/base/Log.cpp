/*
 * Sends log lines to one process-wide sink that can be replaced, and to stderr while the sink is
 * empty. LogCapture installs a sink that appends to its own lines and puts the previous sink back
 * when destroyed, so captures nest.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace base {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
} // namespace

void log(const std::string& line) {
    // The sink is copied under the lock and called outside it, so a sink may itself call log or
    // setLogSink without deadlock.
    LogSink sink;
    {
        std::lock_guard<std::mutex> lk(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lk(sinkMutex());
    LogSink prev = std::move(currentSink());
    currentSink() = std::move(sink);
    return prev;
}

namespace {
// Lines arrive from any thread while a test reads them.
std::mutex& captureMutex() {
    static std::mutex m;
    return m;
}
} // namespace

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& l) {
        std::lock_guard<std::mutex> lk(captureMutex());
        lines_.push_back(l);
    });
}

LogCapture::~LogCapture() { setLogSink(previous_); }

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lk(captureMutex());
    for (auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::string LogCapture::joined() const {
    std::lock_guard<std::mutex> lk(captureMutex());
    std::string out;
    for (auto& l : lines_) out += l + "\n";
    return out;
}

} // namespace base
