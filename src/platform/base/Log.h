#pragma once
// Plain console lines, no levels, as the application logs them. Tests capture them.
#include <functional>
#include <string>
#include <vector>

namespace base {

// Writes one line (stderr by default).
void log(const std::string& line);

// Replaces the sink; returns the previous one. An empty sink restores stderr.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

// Tests: collects every line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    std::string joined() const;

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace base
