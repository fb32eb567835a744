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

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& l) {
        static std::mutex m;
        std::lock_guard<std::mutex> lk(m);
        lines_.push_back(l);
    });
}

LogCapture::~LogCapture() { setLogSink(previous_); }

bool LogCapture::contains(const std::string& fragment) const {
    for (auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::string LogCapture::joined() const {
    std::string out;
    for (auto& l : lines_) out += l + "\n";
    return out;
}

} // namespace base
