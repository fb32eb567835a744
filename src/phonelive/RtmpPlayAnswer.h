#pragma once
// Whether an RTMP ingest accepts a play of a line (its NetStream.Play.Start), which the media player cannot tell:
// its opening goes on until the first media. A play accepted with nothing following is a line nobody publishes on;
// one not accepted yet may only be slow. Runs on a thread of its own over librtmp, connecting as the publisher does
// and reading what the ingest says with its guarded reader; how the play ended is posted to the main loop.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class RtmpPlayAnswer {
public:
    enum class Word {
        Accepted,  // the ingest accepted the play
        Refused,   // it or its host refused the play or the link (refused by any address of the host's name, reset,
                   // closed, an answer the guarded reader turns away)
        Nothing,   // a line that is not an address, a name not found, a connect none of its addresses answered, or
                   // a link that only went silent
    };

    // rtmp:// and rtmps:// lines.
    static bool handles(const std::string& url);
    // `told` runs once on the main loop with how the play ended, unless this is gone first.
    RtmpPlayAnswer(const std::string& url, std::function<void(Word)> told);
    // Breaks off the lookup, connect or read the thread is in, and waits for it: that ends it at once.
    ~RtmpPlayAnswer();

    RtmpPlayAnswer(const RtmpPlayAnswer&) = delete;
    RtmpPlayAnswer& operator=(const RtmpPlayAnswer&) = delete;

private:
    void run(std::string url);
    void tell(Word word);

    std::shared_ptr<std::function<void(Word)>> told_;
    livecore::LinkBreaker breaker_;
    std::thread thread_;
};
