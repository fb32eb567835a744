#include "phonelive/RtmpPlayAnswer.h"

#include "RtmpLivePushSDK/livecore/rtmp/RtmpInbound.h"
#include "platform/base/Log.h"
#include "platform/base/RtmpAddress.h"
#include "platform/base/RunLoop.h"

#include <librtmp/rtmp.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The check bounds the wait on the main loop's clock; the link's own limits only free the thread of a link that
// went silent, or a connect never answered, once the check has gone.
constexpr int kLinkTimeoutSeconds = 60;

} // namespace

bool RtmpPlayAnswer::handles(const std::string& url) {
    return url.rfind("rtmp://", 0) == 0 || url.rfind("rtmps://", 0) == 0;
}

RtmpPlayAnswer::RtmpPlayAnswer(const std::string& url, std::function<void(bool)> told)
    : told_(std::make_shared<std::function<void(bool)>>(std::move(told))) {
    thread_ = std::thread([this, url] { run(url); });
}

RtmpPlayAnswer::~RtmpPlayAnswer() {
    breaker_.stop(std::chrono::milliseconds(0));
    if (thread_.joinable()) thread_.join();
}

void RtmpPlayAnswer::run(std::string url) {
    // librtmp would take text after the address for its own options. A line written wrong tells nothing.
    std::string why;
    const auto address = base::readRtmpAddress(url, &why);
    if (!address) return base::log("RTMP play: the line is not an address (" + why + ")");
    RTMP* r = RTMP_Alloc();
    if (!r) return;
    RTMP_Init(r);
    // librtmp parses in place and keeps pointers into the text while the handle lives.
    std::vector<char> link(address->text.begin(), address->text.end());
    link.push_back('\0');
    bool accepted = false, silent = false;
    char* playPath = nullptr;
    if (RTMP_SetupURL(r, link.data())) {
        // librtmp frees the play path when a write fails while it answers the ingest (the check going away shuts
        // the link down at any moment), then builds its next command with it: it is freed with the handle instead.
        playPath = std::exchange(r->Link.playpath0.av_val, nullptr);
        r->Link.timeout = kLinkTimeoutSeconds;
        livecore::ConnectEnd end = livecore::ConnectEnd::NoAnswer;
        if (livecore::rtmpConnectWithTimeout(r, kLinkTimeoutSeconds * 1000, 0, breaker_, &end)) {
            // What the ingest says until it accepts the play.
            accepted = livecore::readUntilPublished(r);
            silent = r->m_sb.sb_timedout;
        } else {
            silent = end != livecore::ConnectEnd::Refused;
        }
    }
    RTMP_Close(r);
    RTMP_Free(r);
    breaker_.release();
    std::free(playPath);
    if (breaker_.stopped() || silent) return;
    std::weak_ptr<std::function<void(bool)>> weak = told_;
    base::RunLoop::main().post([weak, accepted] {
        if (auto told = weak.lock()) (*told)(accepted);
    });
}
