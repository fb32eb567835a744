#pragma once
// Whether the host of an HTTP(S) line refuses its connect, which the media player cannot tell of a name with more
// than one address: FFmpeg tries each and fails with the last one's error, so a refusal followed by an address the
// phone has no route to (an IPv6 one on an IPv4-only network) reads as a connect never answered. The name is looked
// up as the client's RTMP links look theirs up, and each of its addresses is connected to in turn, within a bound of
// its own, on a thread of its own; nothing is sent.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class HostRefusalProbe {
public:
    // http:// and https:// lines, as the player opens them.
    static bool handles(const std::string& url);
    // `told` runs once on the main loop, unless this is gone first: true when an address of the line's host refused
    // the connect and none took it; false for a line that is not an address, a name not found, a connect taken, or
    // one none of the addresses answered.
    HostRefusalProbe(const std::string& url, std::function<void(bool refused)> told);
    // Breaks off the lookup or connect the thread is in, and waits for it: that ends it at once.
    ~HostRefusalProbe();

    HostRefusalProbe(const HostRefusalProbe&) = delete;
    HostRefusalProbe& operator=(const HostRefusalProbe&) = delete;

private:
    void run(std::string url);

    std::shared_ptr<std::function<void(bool)>> told_;
    livecore::LinkBreaker breaker_;
    std::thread thread_;
};
