#pragma once
// SIGTERM, SIGINT and SIGHUP, taken as a request to end: the handler only writes the signal's number to a pipe,
// which the main loop reads as one of its sources and calls `onSignal` for, so the client ends on the loop
// as it does on `quit`. From the first one on, these signals have their default action again: a second one
// while the client ends ends it at once. One instance at a time.
#include "platform/base/RunLoop.h"

#include <functional>

class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void readSome();

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    base::RunLoop::SourceId source_ = 0;
};
