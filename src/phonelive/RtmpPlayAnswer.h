#pragma once
// Whether an RTMP ingest accepts a play of a line (its NetStream.Play.Start), which the media player cannot tell:
// its opening goes on until the first media. A play accepted with nothing following is a line nobody publishes on;
// one not accepted yet may only be slow. Runs on a thread of its own over librtmp, reading what the ingest says
// with the publisher's guarded reader; the acceptance is posted to the main loop.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class RtmpPlayAnswer {
public:
    // rtmp:// and rtmps:// lines.
    static bool handles(const std::string& url);
    // `told` runs once on the main loop, unless this is gone first: true when the ingest accepts the play, false
    // when it refuses it or the link fails (unreachable, closed, an answer the guarded reader turns away). A link
    // that only goes silent tells nothing.
    RtmpPlayAnswer(const std::string& url, std::function<void(bool accepted)> told);
    // Closes the link and waits for the thread, which a closed link or the wake-up ends at once.
    ~RtmpPlayAnswer();

    RtmpPlayAnswer(const RtmpPlayAnswer&) = delete;
    RtmpPlayAnswer& operator=(const RtmpPlayAnswer&) = delete;

private:
    void run(std::string url);
    // A connected socket to host:port, or -1 when it cannot be had or this is stopping.
    int connectTo(const std::string& host, int port);

    std::shared_ptr<std::function<void(bool)>> told_;
    std::mutex mutex_;
    bool stopping_ = false;
    int socket_ = -1;  // the link while its handshake and commands are read
    int wake_[2] = {-1, -1};
    std::thread thread_;
};
