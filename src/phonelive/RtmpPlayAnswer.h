#pragma once
// Whether an RTMP ingest accepts a play of a line (its NetStream.Play.Start), which the media player cannot tell:
// its opening goes on until the first media. A play accepted with nothing following is a line nobody publishes on;
// one not accepted yet may only be slow. Runs on a thread of its own over librtmp, connecting as the publisher does
// and reading what the ingest says with its guarded reader; the acceptance is posted to the main loop.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class RtmpPlayAnswer {
public:
    // rtmp:// and rtmps:// lines.
    static bool handles(const std::string& url);
    // `told` runs once on the main loop, unless this is gone first: true when the ingest accepts the play, false
    // when it or its host refuses the play or the link (refused, reset, closed, an answer the guarded reader turns
    // away). A name not found, a connect never answered or unreachable, and a link that only goes silent tell
    // nothing.
    RtmpPlayAnswer(const std::string& url, std::function<void(bool accepted)> told);
    // Breaks off the lookup, connect or read the thread is in, and waits for it: that ends it at once.
    ~RtmpPlayAnswer();

    RtmpPlayAnswer(const RtmpPlayAnswer&) = delete;
    RtmpPlayAnswer& operator=(const RtmpPlayAnswer&) = delete;

private:
    void run(std::string url);

    std::shared_ptr<std::function<void(bool)>> told_;
    livecore::LinkBreaker breaker_;
    std::thread thread_;
};
