#pragma once
// Network reachability: 0 not reachable, 1 cellular data, 2 Wi-Fi. A started notifier posts
// kReachabilityChangedNotification (object: the notifier) when the status changes. There is no
// radio here: tests and the demo set the status.
#include <memory>
#include <string>

namespace kits {

enum class NetworkStatus : int { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

extern const char* const kReachabilityChangedNotification;

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& host);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    explicit Reachability(std::string host);
    ~Reachability();

    const std::string& hostName() const { return host_; }
    // Posts the change notification for every later change; the first report follows on the run loop.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }
    NetworkStatus currentReachabilityStatus() const;

    // The simulated network, shared by every notifier. Setting it reports to the started ones.
    static void setSimulatedStatus(NetworkStatus s);
    static NetworkStatus simulatedStatus();
    // Tests: Wi-Fi again, without reporting.
    static void reset();

private:
    std::string host_;
    bool notifying_ = false;
};

} // namespace kits
