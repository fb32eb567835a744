#include "main/PublishJob.h"

#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "platform/base/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

class StatePrinter : public LIVESessionDelegate {
public:
    void LiveConnectionStatusChanged(int state) override {
        std::lock_guard<std::mutex> lk(mu_);
        states_.push_back(state);
        std::printf("state %d\n", state);
        std::fflush(stdout);
    }
    std::vector<int> states() {
        std::lock_guard<std::mutex> lk(mu_);
        return states_;
    }

private:
    std::mutex mu_;
    std::vector<int> states_;
};

const char* stateName(int s) {
    static const char* names[] = {"idle", "preview ready", "connecting", "publishing", "ended", "failed"};
    return s >= 0 && s <= 5 ? names[s] : "unknown";
}

} // namespace

int runPublishJob(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quibra publish <rtmp://host[:port]/app/stream> [seconds]\n");
        return 2;
    }
    const std::string url = argv[1];
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;
    auto printer = std::make_shared<StatePrinter>();
    auto& sdk = LiveStreamSDK::sharedinstance();
    sdk.setDelegate(printer);
    auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 667));
    sdk.LiveInit(url, host, {360, 640}, 800000, 25);
    if (sdk.destination().empty()) {
        std::fprintf(stderr, "publish: not an rtmp URL with a stream name\n");
        sdk.LiveRelease();
        return 2;
    }
    auto& loop = base::RunLoop::main();
    // Connect once the preview shows, as the on-air screen does.
    loop.runUntil([&] { return !printer->states().empty(); }, 5.0);
    sdk.connect();
    loop.runUntil([&] {
        auto s = printer->states();
        return !s.empty() && s.back() == 3;
    }, 5.0);
    loop.runUntil([] { return false; }, seconds);
    sdk.disconnect();
    sdk.LiveRelease();
    loop.drain();
    auto states = printer->states();
    bool published = false;
    std::printf("states heard:");
    for (int s : states) {
        std::printf(" %d (%s)", s, stateName(s));
        published = published || s == 3;
    }
    std::printf("\n%s\n", published ? "published" : "not published");
    return published ? 0 : 1;
}
