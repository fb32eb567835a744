/*
 * Queues FLV bodies from the packetizers and sends them to an RTMP server from one loop on the
 * send queue. pushBuffer, on the caller's thread, keeps the latest codec configurations and hands
 * a copy of each body to a control-queue job that appends it to the packet queue. sendLoop
 * connects through RtmpConnection and passes taken bodies through sendEntry and sendData, which on
 * each link wait for a video key frame, replay the configuration ahead of the first data and keep
 * each track's timestamps increasing. On a lost link it reconnects with doubling waits, and
 * endFlag_ with stopSending ends every loop.
 */
#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

namespace livecore {

// ---- PacketQueue ----

bool PacketQueue::append(const uint8_t* data, uint64_t size, int type, int timestamp, int* lengthAfter) {
    // The copy is made before taking the lock; a zero size still gets a one-byte buffer so data is
    // never null.
    auto e = std::make_unique<Entry>();
    e->size = size;
    e->type = type;
    e->timestamp = timestamp;
    e->data.reset(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(e->data.get(), data, size);
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // At capacity the whole backlog goes, not just the oldest: with 100 waiting, only the new
        // body remains and lengthAfter is 1.
        if (int(entries_.size()) >= capacity_) {
            entries_.clear();
            dropped = true;
        }
        entries_.push_back(std::move(e));
        if (lengthAfter) *lengthAfter = int(entries_.size());
    }
    cv_.notify_one();
    return dropped;
}

// Does not wait and, unlike waitTake, does not count the entry as outstanding.
std::unique_ptr<PacketQueue::Entry> PacketQueue::take() {
    std::lock_guard<std::mutex> lk(mu_);
    if (entries_.empty()) return nullptr;
    auto e = std::move(entries_.front());
    entries_.pop_front();
    return e;
}

std::unique_ptr<PacketQueue::Entry> PacketQueue::waitTake(std::chrono::microseconds timeout) {
    std::unique_lock<std::mutex> lk(mu_);
    cv_.wait_for(lk, timeout, [&] { return !entries_.empty() || woken_; });
    // A wake() with no wait in progress ends the next one at once; whichever wait returns first
    // consumes it, so one wake() ends one wait.
    woken_ = false;
    if (entries_.empty()) return nullptr;
    auto e = std::move(entries_.front());
    entries_.pop_front();
    // Counted until markDone(), so outstanding() also covers the body being sent.
    ++taken_;
    return e;
}

void PacketQueue::markDone() {
    std::lock_guard<std::mutex> lk(mu_);
    if (taken_ > 0) --taken_;
}

int PacketQueue::outstanding() const {
    std::lock_guard<std::mutex> lk(mu_);
    return int(entries_.size()) + taken_;
}

void PacketQueue::wake() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        woken_ = true;
    }
    cv_.notify_all();
}

void PacketQueue::clear() {
    std::lock_guard<std::mutex> lk(mu_);
    // Entries already taken stay counted as outstanding.
    entries_.clear();
}

int PacketQueue::length() const {
    std::lock_guard<std::mutex> lk(mu_);
    return int(entries_.size());
}

// ---- LibRtmpSessionMgr ----

namespace {
// FLV tag types, the same message type ids the packetizers set.
constexpr int kTypeAudio = 8;
constexpr int kTypeVideo = 9;

// A video body whose second byte is 0 is the AVC sequence header the H.264 packetizer sends.
bool isVideoConfig(int type, const uint8_t* d, size_t n) { return type == kTypeVideo && n >= 2 && d[1] == 0; }
bool isAudioConfig(int type, const uint8_t* d, size_t n) {
    // AAC (high nibble 10) with packet type 0, the sequence header.
    return type == kTypeAudio && n >= 2 && (d[0] >> 4) == 10 && d[1] == 0;
}
// Key frame nibble with packet type 1, so the key-marked configuration body is not taken for a
// frame.
bool isVideoKeyFrame(const uint8_t* d, size_t n) { return n >= 2 && (d[0] >> 4) == 1 && d[1] == 1; }
} // namespace

LibRtmpSessionMgr::LibRtmpSessionMgr(const std::string& url, StateCallback callback)
    : stateCallback_(std::move(callback)) {
    // The URL must be strictly shorter than the buffer so the zeroed buffer keeps a terminating
    // zero. A longer one leaves the connection an empty URL, and sendLoop then only reports
    // ClientNotConnected.
    urlFits_ = url.size() < kUrlCapacity;
    if (urlFits_) std::memcpy(url_, url.data(), url.size());
    controlQueue_ = std::make_unique<JobQueue>("com.livecore.librtmp", 0);
    sendQueue_ = std::make_unique<JobQueue>("com.livecore.librtmp.send", 0);
    connection_ = std::make_unique<RtmpConnection>(urlFits_ ? std::string(url_) : std::string());
}

LibRtmpSessionMgr::~LibRtmpSessionMgr() {
    // Set before anything is waited on, so queued control jobs return at once and the send loop
    // leaves its loop.
    endFlag_.store(1);
    stopSending();
    controlQueue_->markExiting();
    controlQueue_->enqueueSync([] {});
    connection_.reset();
    packets_.clear();
    sendQueue_.reset();
    controlQueue_.reset();
    stateCallback_ = nullptr;
}

bool LibRtmpSessionMgr::isConnected() const { return connection_ && connection_->connected(); }

void LibRtmpSessionMgr::setSendObserver(SendObserver observer) {
    std::lock_guard<std::mutex> lk(observerMu_);
    sendObserver_ = std::move(observer);
}

void LibRtmpSessionMgr::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    // Only RTMP packet metadata is accepted; anything else, or null data, is ignored.
    auto* md = dynamic_cast<RtmpPacketMetadata*>(&metadata);
    if (!md || !data) return;
    const int type = md->getData<kRtmpMetadataMsgTypeId>();
    const int timestamp = md->getData<kRtmpMetadataTimestamp>();
    // Configurations are kept even while offline: every link must start with them.
    if (isVideoConfig(type, data, size) || isAudioConfig(type, data, size)) {
        std::lock_guard<std::mutex> lk(headersMu_);
        (type == kTypeVideo ? videoHeader_ : audioHeader_).assign(data, data + size);
    }
    // From here on, bodies pushed while not published, or after the end, are dropped.
    if (endFlag_.load() || !connection_->connected()) return;
    // Copied because the packetizers clear and refill their body buffer on the next push.
    auto copy = std::shared_ptr<uint8_t[]>(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    // Counted before the enqueue so backlog() sees the body while it waits for the control queue;
    // Done gives the count back on every way out of the job.
    pendingJobs_.fetch_add(1);
    controlQueue_->enqueue([this, copy, size, type, timestamp] {
        struct Done {
            std::atomic<int>& n;
            ~Done() { n.fetch_sub(1); }
        } done{pendingJobs_};
        if (endFlag_.load()) return;
        if (type != kTypeAudio && type != kTypeVideo) return;
        int length = 0;
        // True means the backlog was dropped for this body, and length is then 1.
        if (packets_.append(copy.get(), size, type, timestamp, &length)) {
            char line[96];
            std::snprintf(line, sizeof line, "##RTMP send queue length[%d] is over %d\r\n", length,
                          kPacketQueueCapacity);
            base::log(line);
        }
    });
}

void LibRtmpSessionMgr::setSessionParameters(IMetadata& parameters) {
    // A reference cast, so parameters of another type throw std::bad_cast.
    auto& p = dynamic_cast<RtmpSessionParams&>(parameters);
    width_ = p.getData<kRtmpSessionParamWidth>();
    height_ = p.getData<kRtmpSessionParamHeight>();
    frameDuration_ = p.getData<kRtmpSessionParamFrameDuration>();
    videoBitrate_ = p.getData<kRtmpSessionParamVideoBitrate>();
    audioSampleRate_ = p.getData<kRtmpSessionParamAudioFrequency>();
    audioChannelCount_ = p.getData<kRtmpSessionParamStereo>() ? 2 : 1;
    // Each call queues a run of the send loop; nothing connects before parameters arrive.
    sendQueue_->enqueue([this] { sendLoop(); });
}

void LibRtmpSessionMgr::setEndFlag(int value) {
    // Any nonzero value ends the loops; stopSending runs whatever the value.
    endFlag_.store(value);
    stopSending();
}

void LibRtmpSessionMgr::stopSending() {
    sendQueue_->markExiting();
    // Ends a waitTake before its 20 ms timeout.
    packets_.wake();
    {
        // Taking the retry mutex once orders the notify after any waitRetry that has already
        // checked endFlag_, so no waiter misses it.
        std::lock_guard<std::mutex> lk(retryMu_);
    }
    retryCv_.notify_all();
    // Whatever the ingest does, the send loop is not left blocked in a read or a write of the link.
    connection_->interrupt();
    sendQueue_->enqueueSync([] {});
    // Closed while the stop's grace still bounds the close's own messages.
    if (!sendQueue_->isCurrent()) connection_->close();
}

void LibRtmpSessionMgr::report(ClientState_t state) {
    if (stateCallback_) stateCallback_(*this, state);
}

void LibRtmpSessionMgr::waitRetry(int ms) {
    std::unique_lock<std::mutex> lk(retryMu_);
    // Returns early once the end flag is set; the predicate also absorbs spurious wakeups.
    retryCv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return endFlag_.load() != 0; });
}

bool LibRtmpSessionMgr::sendRaw(int type, int timestamp, const uint8_t* data, size_t size) {
    // Holds the body size only for the duration of the write.
    bodyBeingSent_.store(size);
    bool ok = type == kTypeVideo ? connection_->sendVideo(data, size, timestamp)
                                 : connection_->sendAudio(data, size, timestamp);
    bodyBeingSent_.store(0);
    // Counts every attempt, failed writes too. The observer likewise sees the body whatever the
    // result, under observerMu_ so setSendObserver cannot swap it mid-call.
    packetsSent_.fetch_add(1);
    std::lock_guard<std::mutex> lk(observerMu_);
    if (sendObserver_) sendObserver_(type, timestamp, data, size);
    return ok;
}

// What one link has carried so far. Video starts at a key frame: frames that refer to pictures the server never
// got cannot be decoded there. Audio needs nothing but its configuration, so it flows from the start. The server
// takes the first timestamp of the link as the start of its recording and cuts anything earlier to it, so each
// track stays strictly increasing and never goes below that start.
struct LibRtmpSessionMgr::LinkState {
    // Configurations as sent on this link; each stays empty until one of its kind goes out.
    std::vector<uint8_t> videoHeader, audioHeader;
    bool needKeyFrame = true;
    bool started = false;
    int start = 0;
    // INT64_MIN means nothing of that track has been sent on this link yet.
    int64_t lastVideo = INT64_MIN, lastAudio = INT64_MIN;
};

namespace {
// Moves a video body's decoding time to `to` keeping its presentation time, as far as the composition offset
// (never negative) allows.
void delayVideoBody(uint8_t* d, size_t n, int from, int to) {
    // Shorter bodies have no composition field (bytes 2 to 4).
    if (n < 5) return;
    int32_t offset = (d[2] << 16) | (d[3] << 8) | d[4];
    // Sign-extends the 24 bits, so 0xFFFFFF reads as -1.
    if (offset & 0x800000) offset -= 0x1000000;
    // For example, offset 60 moved from 100 to 130 becomes 30, keeping presentation at 160; moved
    // to 200 it clamps at 0 and presentation becomes 200.
    offset = std::max(0, offset - (to - from));
    d[2] = uint8_t((offset >> 16) & 0xFF);
    d[3] = uint8_t((offset >> 8) & 0xFF);
    d[4] = uint8_t(offset & 0xFF);
}
} // namespace

void LibRtmpSessionMgr::sendEntry(std::unique_ptr<PacketQueue::Entry> e) {
    LinkState& link = *link_;
    const uint8_t* d = e->data.get();
    const size_t n = size_t(e->size);
    if (isVideoConfig(e->type, d, n) || isAudioConfig(e->type, d, n)) {
        // Configurations go out ahead of the first data of their kind; only a changed one is sent at once.
        auto& sent = e->type == kTypeVideo ? link.videoHeader : link.audioHeader;
        // The first configuration of a link is not sent here, because sendData sends the stored
        // one before the first data. An identical one is dropped. A changed one goes out at the
        // latest of its own time, the link start and the track's last time, so the track never
        // goes back.
        if (!sent.empty() && !(sent.size() == n && std::memcmp(sent.data(), d, n) == 0)) {
            sent.assign(d, d + n);
            const int64_t last = e->type == kTypeVideo ? link.lastVideo : link.lastAudio;
            sendRaw(e->type, int(std::max<int64_t>({e->timestamp, link.start, last})), d, n);
        }
        return;
    }
    // Until a key frame is sent, other video is dropped; a key frame that sendData refused keeps
    // the wait going.
    if (e->type == kTypeVideo && link.needKeyFrame) {
        if (isVideoKeyFrame(d, n) && sendData(*e)) link.needKeyFrame = false;
        return;
    }
    sendData(*e);
}

bool LibRtmpSessionMgr::sendData(PacketQueue::Entry& e) {
    LinkState& link = *link_;
    const bool video = e.type == kTypeVideo;
    auto& sent = video ? link.videoHeader : link.audioHeader;
    // No configuration has been sent on this link yet, so the latest one pushBuffer captured is
    // taken, under its lock because pushBuffer writes it on the caller's thread.
    if (sent.empty()) {
        {
            std::lock_guard<std::mutex> lk(headersMu_);
            sent = video ? videoHeader_ : audioHeader_;
        }
        // Data its decoder cannot be configured for is of no use to the server.
        if (sent.empty()) return false;
    }
    int64_t& last = video ? link.lastVideo : link.lastAudio;
    int timestamp = e.timestamp;
    if (!link.started) {
        // The first data body of either track fixes the link's start.
        link.started = true;
        link.start = timestamp;
    }
    // For example, with start 1000 and last video 1040, a frame stamped 1040 goes out at 1041 with
    // its composition offset shortened by 1.
    const int64_t earliest = std::max<int64_t>(link.start, last == INT64_MIN ? INT64_MIN : last + 1);
    if (timestamp < earliest) {
        // Audio from before the link's start is dropped; a late video frame is decoded a little later instead.
        if (!video && last == INT64_MIN) return false;
        if (video) delayVideoBody(e.data.get(), size_t(e.size), timestamp, int(earliest));
        timestamp = int(earliest);
    }
    // The configuration precedes the track's first data, with the same timestamp.
    if (last == INT64_MIN) sendRaw(e.type, timestamp, sent.data(), sent.size());
    // Recorded before the send, whatever its result.
    last = timestamp;
    sendRaw(e.type, timestamp, e.data.get(), size_t(e.size));
    return true;
}

void LibRtmpSessionMgr::sendLoop() {
    // A URL too long for the buffer ends the loop at once, without connecting.
    if (!urlFits_) {
        base::log("RTMP url does not fit in 256 bytes: not connecting");
        if (!endFlag_.load()) report(ClientNotConnected);
        return;
    }
    // Created on the send queue, the only thread that touches it.
    link_ = std::make_unique<LinkState>();
    ClientState_t lastReported = kClientStateNone;
    bool everConnected = false;
    int retryMs = kRetryDelayFirstMs;
    auto linkedAt = std::chrono::steady_clock::now();
    while (!endFlag_.load()) {
        // Published and the socket is still up, so bodies are sent.
        if (connection_->linkUp() && connection_->connected()) {
            // The 20 ms bound keeps the end flag checked while nothing arrives.
            auto e = packets_.waitTake(std::chrono::milliseconds(20));
            if (!e) continue;
            // A body taken as the link dropped is discarded but still marked done.
            if (connection_->connected()) sendEntry(std::move(e));
            packets_.markDone();
            continue;
        }
        bool attempt = true;
        if (connection_->connected()) {
            connection_->clearConnected();
            attempt = !connection_->linkUp();
            if (attempt) {
                const auto heldMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - linkedAt).count();
                // A link that held 10 s resets the backoff and reconnects at once. A shorter one
                // waits the current delay, which then doubles: 100, 200, 400, 800, 1600, then 2000
                // ms.
                if (heldMs >= kLinkHeldMs) retryMs = kRetryDelayFirstMs;
                const int pauseMs = heldMs >= kLinkHeldMs ? 0 : retryMs;
                char line[112];
                std::snprintf(line, sizeof line, "RTMP link lost %lld ms after it was published; next connect in %d ms",
                              static_cast<long long>(heldMs), pauseMs);
                base::log(line);
                if (pauseMs) {
                    waitRetry(pauseMs);
                    retryMs = std::min(retryMs * 2, kRetryDelayMaxMs);
                    if (endFlag_.load()) break;
                }
            }
        }
        if (!attempt) continue;
        connectAttempts_.fetch_add(1);
        // An address refused as written never becomes one: told once, as one too long to use.
        if (connection_->connect() == -2) {
            if (!endFlag_.load() && lastReported != ClientNotConnected) report(ClientNotConnected);
            return;
        }
        if (connection_->linkUp()) {
            if (endFlag_.load()) break;
            linkedAt = std::chrono::steady_clock::now();
            *link_ = LinkState{};
            // Reported on change only: a reconnect after a loss reports nothing, as lastReported
            // is still ClientConnected.
            if (lastReported != ClientConnected) {
                lastReported = ClientConnected;
                everConnected = true;
                report(ClientConnected);
            }
        } else {
            if (endFlag_.load()) break;
            // Failures are reported only before the first successful link, and only once.
            if (!everConnected && lastReported != ClientNotConnected) {
                lastReported = ClientNotConnected;
                report(ClientNotConnected);
            }
            char line[64];
            std::snprintf(line, sizeof line, "RTMP connect failed; next connect in %d ms", retryMs);
            base::log(line);
            // This wait shares retryMs with the lost-link backoff.
            waitRetry(retryMs);
            retryMs = std::min(retryMs * 2, kRetryDelayMaxMs);
        }
    }
}

} // namespace livecore
