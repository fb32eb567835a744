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

// The check bounds the wait on the main loop's clock; the link's own limit only frees the thread of a link that
// went silent once the check has gone.
constexpr int kLinkTimeoutSeconds = 60;
// Each address of the ingest's name gets this long for its connect, as FFmpeg gives each in the player: a later
// address, which may refuse, is still tried well within the check's time.
constexpr int kConnectTimeoutMs = 5000;

} // namespace

bool RtmpPlayAnswer::handles(const std::string& url) {
    return url.rfind("rtmp://", 0) == 0 || url.rfind("rtmps://", 0) == 0;
}

RtmpPlayAnswer::RtmpPlayAnswer(const std::string& url, std::function<void(Word)> told)
    : told_(std::make_shared<std::function<void(Word)>>(std::move(told))) {
    thread_ = std::thread([this, url] { run(url); });
}

RtmpPlayAnswer::~RtmpPlayAnswer() {
    breaker_.stop(std::chrono::milliseconds(0));
    if (thread_.joinable()) thread_.join();
}

void RtmpPlayAnswer::run(std::string url) {
    // Every way out tells how the play ended.
    Word word = Word::Nothing;
    struct Tell {
        RtmpPlayAnswer& self;
        const Word& word;
        ~Tell() { self.tell(word); }
    } tell{*this, word};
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
    bool accepted = false, silent = true;
    char* playPath = nullptr;
    if (RTMP_SetupURL(r, link.data())) {
        // librtmp frees the play path when a write fails while it answers the ingest (the check going away shuts
        // the link down at any moment), then builds its next command with it: it is freed with the handle instead.
        playPath = std::exchange(r->Link.playpath0.av_val, nullptr);
        r->Link.timeout = kLinkTimeoutSeconds;
        livecore::ConnectEnd end = livecore::ConnectEnd::NoAnswer;
        if (livecore::rtmpConnectWithTimeout(r, kConnectTimeoutMs, 0, breaker_, &end)) {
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
    if (!silent) word = accepted ? Word::Accepted : Word::Refused;
}

void RtmpPlayAnswer::tell(Word word) {
    // Going: nobody waits for the word.
    if (breaker_.stopped()) return;
    std::weak_ptr<std::function<void(Word)>> weak = told_;
    base::RunLoop::main().post([weak, word] {
        if (auto told = weak.lock()) (*told)(word);
    });
}
