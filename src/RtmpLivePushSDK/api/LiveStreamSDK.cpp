/*
 * Keeps one current LiveSimpleSession behind a process-wide instance and turns a publish URL into
 * the destination and stream name the session connects with. LiveInit builds a session, and adopt
 * swaps it in under mu_, splits the URL, puts the preview into the caller's view and logs the
 * redacted address. connect, disconnect and LiveRelease then act on whichever session is current,
 * and the setters pass through to it, doing nothing when there is none. Shared fields are only
 * read or written under mu_, while calls into a session, its release and delegate callbacks happen
 * after the lock is let go.
 */
#include "RtmpLivePushSDK/api/LiveStreamSDK.h"

#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "platform/base/Log.h"
#include "platform/base/RtmpAddress.h"

#include <cstdio>
#include <vector>

namespace {
std::vector<std::string> splitSlashes(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find('/', start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Joins parts[from, to) with '/' between them; from == to gives an empty string.
std::string join(const std::vector<std::string>& parts, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out += "/";
        out += parts[i];
    }
    return out;
}

// Text before the first ':' exactly as written, so "RTMP" or "rtmps" never equal "rtmp"; no colon
// gives an empty string.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    return colon == std::string::npos ? "" : url.substr(0, colon);
}
} // namespace

LiveStreamSDK& LiveStreamSDK::sharedinstance() {
    static LiveStreamSDK* instance = new LiveStreamSDK();  // lives for the process, like the platform's
    return *instance;
}

std::string LiveStreamSDK::redactedUrl(const std::string& url) {
    auto parts = splitSlashes(url);
    if (parts.size() < 5) return url;
    return join(parts, 0, 4) + "/***";
}

bool LiveStreamSDK::splitRtmpUrl(const std::string& url, size_t firstNamePart, std::string& dest,
                                 std::string& name) {
    // Any other scheme is refused before splitting.
    if (schemeOf(url) != "rtmp") return false;
    auto parts = splitSlashes(url);
    // rtmp: / "" / server / app / name...: fewer than five parts has no stream name.
    if (parts.size() < 5) return false;
    dest = join(parts, 0, firstNamePart);
    name = join(parts, firstNamePart, parts.size());
    return true;
}

void LiveStreamSDK::LiveInit(const std::string& rtmpUrl, const ui::View::Ptr& preview, VideoSize videoSize,
                             unsigned long bitRate, unsigned long frameRate) {
    auto session = LiveSimpleSession::initWithVideoSize(videoSize, int(frameRate), int(bitRate), true);
    // snprintf cuts the detail to 159 characters rather than writing past tail.
    char tail[160];
    std::snprintf(tail, sizeof tail, "\nwidth=%.2f, height=%.2f, bitRate=%lu, frameRate=%lu", videoSize.width,
                  videoSize.height, bitRate, frameRate);
    const std::string detail = tail;
    // The lambda captures by reference, which holds because adopt calls it before returning; 4
    // makes the name start after server and app.
    adopt(session, rtmpUrl, preview, 4, [&](const std::string& dest) {
        return "完整的流地址:\nrtmpUrl=" + redactedUrl(rtmpUrl) + ", destination=" + dest + ", livename=***" + detail;
    });
}

void LiveStreamSDK::LiveInit(const std::string& rtmpUrl, const ui::View::Ptr& preview) {
    // Same argument order as the other form: video size, then frame rate, then bit rate.
    auto session = LiveSimpleSession::initWithVideoSize({360, 640}, 25, 500000, true);
    // This form keeps everything after "rtmp:" as the name; the session joins the two back into the URL.
    adopt(session, rtmpUrl, preview, 1, [&](const std::string&) {
        return "完整的流地址:rtmpUrl=" + redactedUrl(rtmpUrl) + " \ndestination=rtmp: \nlivename=***";
    });
}

void LiveStreamSDK::adopt(const std::shared_ptr<LiveSimpleSession>& session, const std::string& rtmpUrl,
                          const ui::View::Ptr& preview, size_t firstNamePart,
                          const std::function<std::string(const std::string& dest)>& line) {
    session->setDelegate(this);
    std::shared_ptr<LiveSimpleSession> previous;
    // Whitespace at the ends of the push address is cut off here, before the output holds it in its fixed buffer:
    // only the address itself has to fit. Text that is no address goes on as it is, for the connect to refuse.
    const auto address = base::readRtmpAddress(rtmpUrl);
    // url refers into address, which lives until this call returns.
    const std::string& url = address ? address->text : rtmpUrl;
    std::string dest, name;
    // Split before taking the lock, so mu_ only guards the stores.
    const bool ok = splitRtmpUrl(url, firstNamePart, dest, name);
    {
        std::lock_guard<std::mutex> lk(mu_);
        // The old session leaves livesession_ here but is released only after the lock is let go:
        // releasing a session can end it, and its state callback reaches delegate(), which takes
        // mu_ again.
        previous = std::move(livesession_);
        livesession_ = session;
        rtmpUrl_ = url;
        // On a failed split the new session and rtmpUrl_ are still stored, while dest_, liveName_
        // and showPreview_ keep what they held.
        if (ok) {
            dest_ = dest;
            liveName_ = name;
            showPreview_ = preview;
        }
    }
    previous.reset();
    if (!ok) {
        // Logs the caller's text, not the trimmed address.
        base::log("LiveInit: error rtmp url=" + redactedUrl(rtmpUrl));
        return;
    }
    // A null preview skips only the view work; the session is already current.
    if (preview) {
        preview->addSubview(session->previewView());
        session->previewView()->setFrame(preview->bounds());
    }
    base::log(line(dest));
}

void LiveStreamSDK::connect() {
    std::shared_ptr<LiveSimpleSession> s;
    std::string dest, name, url;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // State is copied under mu_ and the session is started outside it, so session callbacks
        // that need mu_ do not wait on this call; with no session only the log line is written.
        s = livesession_;
        dest = dest_;
        name = liveName_;
        url = rtmpUrl_;
    }
    base::log("connect: " + redactedUrl(url));
    if (s) s->startRtmpSessionWithURL(dest, name);
}

void LiveStreamSDK::disconnect() {
    std::shared_ptr<LiveSimpleSession> s;
    std::string url;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // Same pattern as connect: copy under the lock, call the session outside it.
        s = livesession_;
        url = rtmpUrl_;
    }
    base::log("disconnect: " + redactedUrl(url));
    if (s) s->endRtmpSession();
}

void LiveStreamSDK::LiveRelease() {
    std::shared_ptr<LiveSimpleSession> s;
    std::string url;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // Moved out, so session() is null afterwards; rtmpUrl_, dest_ and liveName_ stay, and
        // connect() then only logs.
        s = std::move(livesession_);
        url = rtmpUrl_;
    }
    // The preview is taken out of the caller's view before the session is released.
    if (s && s->previewView()) s->previewView()->removeFromSuperview();
    s.reset();  // ends publishing and stops capture
    base::log("LiveRelease: " + redactedUrl(url));
}

void LiveStreamSDK::setFilter(unsigned filter) {
    int code;
    // Public filter indices 0 to 3 map to the session's own codes; any other index is ignored.
    switch (filter) {
    case 0: code = 0; break;
    case 1: code = 4; break;
    case 2: code = 3; break;
    case 3: code = 1; break;
    default: return;
    }
    if (auto s = session()) s->setFilter(code);
}

void LiveStreamSDK::setMicGain(float gain) {
    if (auto s = session()) s->setMicGain(gain);
}

float LiveStreamSDK::micGain() {
    auto s = session();
    // 0 when there is no session.
    return s ? s->micGain() : 0.f;
}

void LiveStreamSDK::focuxAtPoint(ui::Point point) {
    // One point sets both focus and exposure.
    if (auto s = session()) {
        s->setFocusPointOfInterest(point);
        s->setExposurePointOfInterest(point);
    }
}

void LiveStreamSDK::setCameraFront(bool front) {
    if (auto s = session()) s->setCameraState(front ? CameraFront : CameraBack);
}

void LiveStreamSDK::setDelegate(std::weak_ptr<LIVESessionDelegate> delegate) {
    std::lock_guard<std::mutex> lk(mu_);
    // Held weakly: a delegate that is gone is simply not called.
    delegate_ = std::move(delegate);
}

std::shared_ptr<LIVESessionDelegate> LiveStreamSDK::delegate() {
    std::lock_guard<std::mutex> lk(mu_);
    return delegate_.lock();
}

void LiveStreamSDK::connectionStatusChanged(int sessionState) {
    // Logged even when no delegate is set.
    base::log("rtmp live state: " + std::to_string(sessionState));
    if (auto d = delegate()) d->LiveConnectionStatusChanged(sessionState);
}

void LiveStreamSDK::detectedThroughput(int throughput, int videoRate) {
    if (auto d = delegate()) d->LivedetectedThroughput(throughput, videoRate);
}

std::shared_ptr<LiveSimpleSession> LiveStreamSDK::session() {
    std::lock_guard<std::mutex> lk(mu_);
    return livesession_;
}

bool LiveStreamSDK::linkUp() {
    auto s = session();
    // Only a LibRtmpSessionMgr output can report its link; any other output, or none, reads as
    // down.
    auto output = s ? std::dynamic_pointer_cast<livecore::LibRtmpSessionMgr>(s->outputSession()) : nullptr;
    return output && output->isConnected();
}

std::string LiveStreamSDK::destination() {
    std::lock_guard<std::mutex> lk(mu_);
    return dest_;
}

std::string LiveStreamSDK::liveName() {
    std::lock_guard<std::mutex> lk(mu_);
    return liveName_;
}
