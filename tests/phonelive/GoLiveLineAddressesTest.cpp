// The room's check before a late end, on a line whose host has more than one address, and on a line no player opens.
// A refusal by any address of the line's host is its answer, nobody publishes, whatever the last address tried
// said; a line the client cannot open at all tells nothing of who publishes.
//
// FFmpeg, which the player opens the line with, looks the line's name up with libc: this executable's getaddrinfo
// finds the names under .line.invalid at the addresses the test lists, as the client's own lookup finds them through
// testsupport::ListedAddresses, and passes every other name on.
#include "GoLiveEndFixture.h"

#include "phonelive/LiveOnAirCheck.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/MediaPlayer.h"
#include "support/FullListener.h"
#include "support/HangGuard.h"
#include "support/ListedAddresses.h"
#include "support/RawPeer.h"

#include <dlfcn.h>
#include <netdb.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using Address = testsupport::ListedAddresses::Address;

const std::vector<LiveEndReporter::End> kOwed{{"10001", "3001"}};
constexpr const char* kListedNames = ".line.invalid";

std::mutex& libcMutex() {
    static std::mutex m;
    return m;
}
std::vector<Address>& libcAddresses() {
    static auto* a = new std::vector<Address>();  // a lookup of the player's may outlast the test
    return *a;
}

} // namespace

extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** found) {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    const size_t n = name ? std::strlen(name) : 0, suffix = std::strlen(kListedNames);
    if (n < suffix || std::strcmp(name + n - suffix, kListedNames) != 0) return real(name, service, hints, found);
    std::vector<Address> addresses;
    {
        std::lock_guard<std::mutex> lock(libcMutex());
        addresses = libcAddresses();
    }
    return testsupport::ListedAddresses::found(addresses, service, hints, found);
}

class GoLiveLineAddresses : public GoLiveEnd {
protected:
    void TearDown() override {
        listForThePlayer({});
        GoLiveEnd::TearDown();
    }
    static void listForThePlayer(std::vector<Address> addresses) {
        std::lock_guard<std::mutex> lock(libcMutex());
        libcAddresses() = std::move(addresses);
    }
    // The launch's check of the room has answered: the end was sent, or waits for a later look.
    bool checkAnswered() {
        return endsSent() > 0 || !reporter().unconfirmed() || (!reporter().checking() && reporter().waiting());
    }
    void expectSent() {
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed() || reporter().waiting(); }, 30));
        EXPECT_FALSE(reporter().waiting()) << "kept for a later look";
        EXPECT_EQ(endsSent(), 1u);
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
    }
    void expectKept() {
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
        EXPECT_TRUE(reporter().waiting());
    }
    void endRow() {
        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
        sandbox_->clearRequests();
    }
};

// Every player's finish, whoever plays.
struct Finishes {
    int count = 0;
    Finishes() {
        base::NotificationCenter::defaultCenter().addObserver(
            this, media::MediaPlayerPlaybackDidFinishNotification, [this](const base::Notification&) { ++count; });
    }
    ~Finishes() { base::NotificationCenter::defaultCenter().removeObserver(this); }
};

// The room's line is named by a host with two addresses: one refuses, the other the phone has no route to (an IPv6
// address on an IPv4-only Wi-Fi). FFmpeg tries both and fails with the last one's "Network is unreachable", which
// alone reads as no answer; the refusal is the host's answer, as for the line written with that address: nobody
// publishes, and the owed end goes. A name none of whose addresses refuses still tells nothing, and the end waits.
// The check's own lookup of the name answers only once the player has finished: the order in which an RTMP play
// link's refusal came too late.
TEST_F(GoLiveLineAddresses, ARefusalByAnyAddressOfTheLinesHostIsNobody) {
    quibra::testing::RawPeer refusing(quibra::testing::RawPeer::Mode::Refuse);
    testsupport::FullListener dropping;
    struct Case {
        const char* name;
        std::string scheme, path;
        int port;  // of both addresses
        bool refused;
    };
    const Case cases[] = {
        {"an RTMP line, one address refusing", "rtmp", "/live/10001_cn", refusing.port(), true},
        {"an HTTP-FLV line, one address refusing", "http", "/live/10001_cn.flv", refusing.port(), true},
        {"an RTMP line, no address refusing", "rtmp", "/live/10001_cn", dropping.port(), false},
        {"an HTTP-FLV line, no address refusing", "http", "/live/10001_cn.flv", dropping.port(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Address> addresses{{"127.0.0.1"}, {"224.0.0.1"}};
        listForThePlayer(addresses);
        testsupport::ListedAddresses resolver(addresses, true);
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        lineIs(c.scheme + "://room.line.invalid:" + std::to_string(c.port) + c.path);
        sandbox_->clearRequests();

        base::RunLoop::main().useVirtualClock(true);
        base::LogCapture logs;
        Finishes finishes;
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        ASSERT_TRUE(waitFor([&] { return finishes.count > 0; }, 60)) << logs.joined();
        if (c.refused) EXPECT_TRUE(logs.contains("Network is unreachable")) << logs.joined();
        resolver.release();
        ASSERT_TRUE(waitFor([&] { return checkAnswered(); }, 60)) << logs.joined();
        if (c.refused) {
            ASSERT_NO_FATAL_FAILURE(expectSent());
        } else {
            expectKept();
        }
        endRow();
    }
}

// Quit while the check tries the host of an HTTP line whose player found no route to it: the host's name being
// looked up by a resolver that does not answer, or its connect not answered. The check goes at once, as quit stops
// it, and the end waits for the next launch.
TEST_F(GoLiveLineAddresses, AQuitWhileTheLinesHostIsTriedStopsTheCheckAtOnce) {
    testsupport::FullListener dropping;
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "its name looked up" : "its connect under way");
        listForThePlayer({{"224.0.0.1"}});
        testsupport::ListedAddresses resolver({{"127.0.0.1", dropping.port()}}, held);
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        lineIs("http://room.line.invalid/live/10001_cn.flv");
        sandbox_->clearRequests();

        base::LogCapture logs;
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        ASSERT_TRUE(waitFor([&] {
            return reporter().checking() && (held ? resolver.entered() >= 1 : logs.contains("TCP connect socket="));
        }, 30)) << logs.joined();
        // What quit does once the client is down, here without giving the end any time.
        const double waited = testsupport::secondsTaken("the quit's stop of the check", 60, [&] {
            reporter().waitForConfirmation(0);
        });
        std::printf("[ measured ] the check's stop held the main thread %.3f s\n", waited);
        std::fflush(stdout);
        EXPECT_FALSE(reporter().checking());
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
        EXPECT_FALSE(logs.contains("timed out")) << "the stop waited for the connect's bound\n" << logs.joined();
        endRow();
    }
}

// Another phone publishes in the room while this one owes it an end, and the room's line is one the player does not
// open: its scheme in upper case, a scheme it does not play, or no line at all. Such a line tells nothing of who
// publishes: the end waits for a later look and the other phone's live stays on the air, where the line read as
// nobody and the end took the live off the air.
TEST_F(GoLiveLineAddresses, ALineNoPlayerOpensTellsNothingOfWhoPublishes) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
    const std::string line = nginx.url("live", "10001_cn");
    ASSERT_EQ(line.rfind("rtmp://", 0), 0u);
    const std::string lines[] = {"RTMP" + line.substr(4), "rtsp" + line.substr(4), "ftp" + line.substr(4), ""};
    for (const std::string& l : lines) {
        SCOPED_TRACE(l);
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(onTheAir());
        lineIs(l);
        sandbox_->clearRequests();

        base::RunLoop::main().useVirtualClock(true);
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        ASSERT_TRUE(waitFor([&] { return checkAnswered(); }, 30));
        expectKept();
        EXPECT_TRUE(otherPhone.running());
        endRow();
    }
}
