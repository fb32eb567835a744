#pragma once
// One librtmp session handle: the bounded connect sequence and the sending of one message.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct RTMP RTMP;

namespace livecore {

class RtmpConnection {
public:
    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr int kLinkTimeoutSeconds = 3;
    static constexpr int kChunkStream = 4;

    // url must be shorter than 256 bytes; a longer one is refused by connect().
    explicit RtmpConnection(const std::string& url);
    ~RtmpConnection();

    // 0 connected, -1 no handle, -2 URL refused, -3 connection or handshake failed, -4 stream set-up failed.
    int connect();
    bool linkUp() const;
    bool connected() const { return connected_.load(); }
    void clearConnected() { connected_.store(false); }
    // True when librtmp wrote the whole message.
    bool sendAudio(const uint8_t* body, size_t size, int timestamp);
    bool sendVideo(const uint8_t* body, size_t size, int timestamp);
    void close();

private:
    bool send(int type, const uint8_t* body, size_t size, int timestamp);

    char url_[256] = {};
    char linkUrl_[256] = {};  // librtmp parses in place and points into it while the handle lives
    bool urlFits_ = false;
    RTMP* rtmp_ = nullptr;
    std::atomic<bool> connected_{false};
};

// librtmp's connect with a time limit: resolve, non-blocking TCP connect waited with poll, then the RTMP
// handshake over the connected socket. Returns librtmp's TRUE/FALSE.
int rtmpConnectWithTimeout(RTMP* r, int timeoutMs);

} // namespace livecore
