#include "phonelive/HostRefusalProbe.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"

#include <chrono>
#include <utility>

namespace {

// Each address gets this long for its connect, as FFmpeg gives each in the player.
constexpr int kConnectTimeoutMs = 5000;

} // namespace

bool HostRefusalProbe::handles(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

HostRefusalProbe::HostRefusalProbe(const std::string& url, std::function<void(bool)> told)
    : told_(std::make_shared<std::function<void(bool)>>(std::move(told))) {
    thread_ = std::thread([this, url] { run(url); });
}

HostRefusalProbe::~HostRefusalProbe() {
    breaker_.stop(std::chrono::milliseconds(0));
    if (thread_.joinable()) thread_.join();
}

void HostRefusalProbe::run(std::string url) {
    const auto address = base::Url::parse(url);
    const bool refused = address && !address->host.empty() &&
                         livecore::tcpConnectEnd(address->host, static_cast<unsigned short>(address->effectivePort()),
                                                 kConnectTimeoutMs, breaker_) == livecore::ConnectEnd::Refused;
    // Going: nobody waits for the word.
    if (breaker_.stopped()) return;
    std::weak_ptr<std::function<void(bool)>> weak = told_;
    base::RunLoop::main().post([weak, refused] {
        if (auto told = weak.lock()) (*told)(refused);
    });
}
