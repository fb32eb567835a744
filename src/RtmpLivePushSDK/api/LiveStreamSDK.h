#pragma once
// The only entry into the publishing pipeline: one session per go-live, the publish URL split into destination
// and stream name, the preview put into the caller's view, and the session's states forwarded to the delegate.
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class LIVESessionDelegate {
public:
    virtual ~LIVESessionDelegate() = default;
    // On the thread where the state changed: the RTMP send queue, the video mixer's output thread, or the caller
    // of disconnect / LiveRelease. Move interface work to the main thread.
    virtual void LiveConnectionStatusChanged(int state) = 0;
    // Optional; never called here (no throughput reports exist).
    virtual void LivedetectedThroughput(int throughput, int videoRate) {}
};

class LiveStreamSDK : public LiveSimpleSessionDelegate {
public:
    static LiveStreamSDK& sharedinstance();

    void LiveInit(const std::string& rtmpUrl, const ui::View::Ptr& preview, VideoSize videoSize, unsigned long bitRate,
                  unsigned long frameRate);
    void LiveInit(const std::string& rtmpUrl, const ui::View::Ptr& preview);
    void connect();
    void disconnect();
    void LiveRelease();
    void setFilter(unsigned filter);
    void setMicGain(float gain);
    float micGain();
    void focuxAtPoint(ui::Point point);
    void setCameraFront(bool front);

    void setDelegate(std::weak_ptr<LIVESessionDelegate> delegate);
    std::shared_ptr<LIVESessionDelegate> delegate();

    // LiveSimpleSessionDelegate
    void connectionStatusChanged(int sessionState) override;
    void detectedThroughput(int throughput, int videoRate) override;

    // Observation.
    std::shared_ptr<LiveSimpleSession> session();
    // The publish's RTMP link is up right now: false before it connects, after it ends, and while the output
    // reconnects by itself after a lost link (which it reports to nobody).
    bool linkUp();
    std::string destination();
    std::string liveName();
    // The URL as logged: the stream name replaced by "***".
    static std::string redactedUrl(const std::string& url);

private:
    LiveStreamSDK() = default;
    bool splitRtmpUrl(const std::string& url, size_t firstNamePart, std::string& dest, std::string& name);
    // Makes the session current, splits the URL and shows the preview; logs line(destination) when it splits.
    void adopt(const std::shared_ptr<LiveSimpleSession>& session, const std::string& rtmpUrl,
               const ui::View::Ptr& preview, size_t firstNamePart,
               const std::function<std::string(const std::string& dest)>& line);

    std::mutex mu_;
    std::shared_ptr<LiveSimpleSession> livesession_;
    std::string rtmpUrl_;
    std::string dest_;
    std::string liveName_;
    ui::View::Ptr showPreview_;
    std::weak_ptr<LIVESessionDelegate> delegate_;
};
