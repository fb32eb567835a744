#include "main/PublishJob.h"

#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "platform/base/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

class StatePrinter : public LIVESessionDelegate {
public:
    explicit StatePrinter(std::FILE* out) : out_(out) {}
    void LiveConnectionStatusChanged(int state) override {
        std::lock_guard<std::mutex> lk(mu_);
        states_.push_back(state);
        std::fprintf(out_, "state %d\n", state);
        std::fflush(out_);
    }
    std::vector<int> states() {
        std::lock_guard<std::mutex> lk(mu_);
        return states_;
    }

private:
    std::FILE* out_;
    std::mutex mu_;
    std::vector<int> states_;
};

const char* stateName(int s) {
    static const char* names[] = {"idle", "preview ready", "connecting", "publishing", "ended", "failed"};
    return s >= 0 && s <= 5 ? names[s] : "unknown";
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The link to the ingest over the asked time. The output reconnects on its own and tells the session nothing of a
// link it lost, so it is looked at on every turn of the loop; a connection attempt after the one that succeeded
// also counts as a loss, which catches a link that dropped and came back between two looks.
class LinkWatch {
public:
    // Held weakly: the output still goes when the publish ends.
    explicit LinkWatch(const std::shared_ptr<livecore::LibRtmpSessionMgr>& output) : output_(output) {
        if (output) attempts_ = output->connectAttempts();
    }
    void look(double at) {
        auto output = output_.lock();
        if (!output) return;
        const int attempts = output->connectAttempts();
        const bool up = output->isConnected();
        if ((!up || attempts != attempts_) && lostAt_ < 0) lostAt_ = at;
        if (lostAt_ >= 0 && up && (!wasUp_ || attempts != attempts_)) backAt_ = at;
        attempts_ = attempts;
        wasUp_ = up;
    }
    bool lost() const { return lostAt_ >= 0; }
    double lostAt() const { return lostAt_; }
    // When it was last seen coming back, or negative when it was down at the last look.
    double backAt() const { return wasUp_ ? backAt_ : -1; }

private:
    std::weak_ptr<livecore::LibRtmpSessionMgr> output_;
    int attempts_ = 0;
    bool wasUp_ = true;
    double lostAt_ = -1, backAt_ = -1;
};

} // namespace

int runPublishJob(int argc, char** argv) { return runPublishJob(argc, argv, stdout, stderr); }

int runPublishJob(int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        std::fprintf(err, "usage: quibra publish <rtmp://host[:port]/app/stream> [seconds]\n");
        return 2;
    }
    const std::string url = argv[1];
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;
    auto printer = std::make_shared<StatePrinter>(out);
    auto& sdk = LiveStreamSDK::sharedinstance();
    sdk.setDelegate(printer);
    auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 667));
    sdk.LiveInit(url, host, {360, 640}, 800000, 25);
    if (sdk.destination().empty()) {
        std::fprintf(err, "publish: not an rtmp URL with a stream name\n");
        sdk.LiveRelease();
        return 2;
    }
    auto& loop = base::RunLoop::main();
    // Connect once the preview shows, as the on-air screen does.
    loop.runUntil([&] { return !printer->states().empty(); }, 5.0);
    sdk.connect();
    const bool connected = loop.runUntil([&] {
        auto s = printer->states();
        return !s.empty() && s.back() == SessionPublishing;
    }, 5.0);
    std::shared_ptr<livecore::LibRtmpSessionMgr> output;
    if (connected) {
        if (auto session = sdk.session())
            output = std::dynamic_pointer_cast<livecore::LibRtmpSessionMgr>(session->outputSession());
    }
    LinkWatch link(output);
    output.reset();
    const double start = monotonicSeconds();
    int endedEarly = -1;  // a state after publishing began, heard before the asked time was up
    const size_t heardBefore = printer->states().size();
    loop.runUntil([&] {
        if (connected) link.look(monotonicSeconds() - start);
        auto s = printer->states();
        for (size_t i = heardBefore; i < s.size(); ++i)
            if (s[i] == SessionEnded || s[i] == SessionFailed) endedEarly = s[i];
        return endedEarly >= 0;
    }, seconds);
    const double endedAt = monotonicSeconds() - start;
    if (connected) link.look(endedAt);
    sdk.disconnect();
    sdk.LiveRelease();
    loop.drain();
    auto states = printer->states();
    bool published = false;
    std::fprintf(out, "states heard:");
    for (int s : states) {
        std::fprintf(out, " %d (%s)", s, stateName(s));
        published = published || s == SessionPublishing;
    }
    std::fprintf(out, "\n");
    if (endedEarly >= 0)
        std::fprintf(out, "the session %s %.1f s into the publish of %.1f s\n",
                     endedEarly == SessionFailed ? "failed" : "ended", endedAt, seconds);
    if (link.lost()) {
        std::fprintf(out, "connection to the ingest lost %.1f s into the publish of %.1f s; ", link.lostAt(), seconds);
        if (link.backAt() >= 0) std::fprintf(out, "connected again at %.1f s\n", link.backAt());
        else std::fprintf(out, "still down at the end\n");
    }
    const bool whole = published && endedEarly < 0 && !link.lost();
    std::fprintf(out, "%s\n", whole ? "published" : published ? "publish interrupted" : "not published");
    std::fflush(out);
    return whole ? 0 : 1;
}
