#pragma once
// An RTMP ingest double on 127.0.0.1: it does the plain handshake, answers every connection the same way whatever
// the client says, and reads until the client goes. Connections are served at once, each on a thread of its own,
// as an ingest serves its players beside one another. The messages it answers with are made by the rtmpwire helpers
// below; honestAnswers() publish, hostileAnswers() are those a client must survive, stallingAnswers() never
// let the connect end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <future>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

namespace rtmpwire {

inline std::string bigEndian(uint32_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// A chunk header of format 0 (a message's start) or 3 (its continuation) on any chunk stream.
inline std::string chunkHeader(int format, int channel, uint32_t length = 0, uint8_t type = 0) {
    std::string h;
    if (channel < 64) {
        h += char((format << 6) | channel);
    } else if (channel < 320) {
        h += char(format << 6);
        h += char(channel - 64);
    } else {
        h += char((format << 6) | 1);
        h += char((channel - 64) & 0xFF);
        h += char((channel - 64) >> 8);
    }
    if (format == 0) h += bigEndian(0, 3) + bigEndian(length, 3) + char(type) + std::string(4, '\0');
    if (format == 1) h += bigEndian(0, 3) + bigEndian(length, 3) + char(type);
    return h;
}

// A whole message, cut into chunks of chunkSize.
inline std::string message(int channel, uint8_t type, const std::string& body, size_t chunkSize = 128) {
    std::string out = chunkHeader(0, channel, uint32_t(body.size()), type);
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        if (at) out += chunkHeader(3, channel);
        out += body.substr(at, chunkSize);
    }
    return out;
}

inline std::string setChunkSize(uint32_t size) { return message(2, 1, bigEndian(size, 4)); }

inline std::string amfString(const std::string& s) { return char(2) + bigEndian(uint32_t(s.size()), 2) + s; }
inline std::string amfNumber(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return char(0) + bigEndian(uint32_t(bits >> 32), 4) + bigEndian(uint32_t(bits), 4);
}
inline std::string amfKey(const std::string& k) { return amfString(k).substr(1); }
inline std::string amfEnd() { return std::string("\x00\x00\x09", 3); }
// `_result` to the connect (transaction 1) whose properties are `value`.
inline std::string connectResult(const std::string& value) {
    return message(3, 0x14, amfString("_result") + amfNumber(1) + value);
}
// A command on chunk stream 3 whose transaction is written as `transaction` (an AMF value, marker included).
inline std::string command(const std::string& name, const std::string& transaction, const std::string& rest) {
    return message(3, 0x14, amfString(name) + transaction + rest);
}
inline std::string status(const std::string& level, const std::string& code) {
    return char(3) + amfKey("level") + amfString(level) + amfKey("code") + amfString(code) + amfEnd();
}
// An ingest's answers to a publisher's calls, which librtmp numbers connect 1, releaseStream 2, FCPublish 3,
// createStream 4 and publish 5: `afterConnect` answers the two in between. Window and peer bandwidth come first,
// as an ingest sends them.
inline std::string publishAnswer(const std::string& afterConnect = "") {
    return message(2, 5, bigEndian(2500000, 4)) + message(2, 6, bigEndian(2500000, 4) + char(2)) +
           setChunkSize(4096) +
           connectResult(char(3) + amfKey("fmsVer") + amfString("FMS/3,0,1,123") + amfEnd() +
                         status("status", "NetConnection.Connect.Success")) +
           afterConnect + command("_result", amfNumber(4), char(5) + amfNumber(1)) +
           message(5, 0x14, amfString("onStatus") + amfNumber(0) + char(5) +
                                status("status", "NetStream.Publish.Start"));
}
// The connect's `_error` asking the publisher to log in, its transaction written as `transaction`.
inline std::string logInChallenge(const std::string& transaction) {
    return command("_error", transaction,
                   std::string{char(5), char(3)} + amfKey("level") + amfString("error") + amfKey("description") +
                       amfString("[ AccessManager.Reject ] : [ authmod=adobe ] : "
                                 "?reason=needauth&user=u&salt=s&challenge=c&opaque=o") +
                       amfEnd());
}
// A boolean true and a date of 1.0: librtmp takes either for the number it holds.
inline std::string amfTrue() { return std::string("\x01\x01", 2); }
inline std::string amfDate(double d) { return char(11) + amfNumber(d).substr(1) + std::string(2, '\0'); }
// An object holding an object ... `depth` deep, or the same of strict arrays of one value.
inline std::string nestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += std::string("\x03\x00\x01" "a", 4);
    s += char(5);
    for (int i = 0; i < depth; ++i) s += std::string("\x00\x00\x09", 3);
    return s;
}
inline std::string nestedStrictArrays(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += char(10) + bigEndian(1, 4);
    return s + char(5);
}

// `_result` to the createStream of a publish (librtmp's fourth command: connect, releaseStream, FCPublish,
// createStream), giving stream 1; librtmp sends its publish on it.
inline std::string createStreamResult() {
    return message(3, 0x14, amfString("_result") + amfNumber(4) + char(5) + amfNumber(1));
}
// onStatus NetStream.Publish.Start: the stream is on the air.
inline std::string publishStart() {
    return message(5, 0x14, amfString("onStatus") + amfNumber(0) + char(5) + char(3) +
                                amfString("level").substr(1) + amfString("status") + amfString("code").substr(1) +
                                amfString("NetStream.Publish.Start") + std::string("\x00\x00\x09", 3));
}
// A ping request (user control event 6).
inline std::string pingRequest(uint32_t stamp) { return message(2, 4, bigEndian(6, 2) + bigEndian(stamp, 4)); }

} // namespace rtmpwire

// The client's link as an answer sees it: `link(bytes)` writes, false once the client is gone; `readUntil(text)`
// reads what the client sends until `text` has come in it, false if the link ends first.
struct Link {
    std::function<bool(const std::string&)> write;
    std::function<bool(const std::string&)> readUntil;
    bool operator()(const std::string& bytes) const { return write(bytes); }
};
// Writes an answer, in as many writes as it likes, through its link. True: the double then reads the client until it
// goes; false: the double closes the link.
using Answer = std::function<bool(const Link& write)>;

inline Answer answerWith(std::string bytes) {
    return [bytes = std::move(bytes)](const auto& write) { return write(bytes); };
}

struct NamedAnswer {
    const char* what;
    Answer answer;
};

// Answers of ingests that publish the client's stream, each in a way the protocol allows.
inline std::vector<NamedAnswer> honestAnswers() {
    using namespace rtmpwire;
    auto failed = [](double call) {
        return command("_error", amfNumber(call), char(5) + status("error", "NetStream.Failed"));
    };
    // 200 bytes begun on chunk stream 3, 128 of them sent, then an Abort naming that stream.
    const std::string aborted =
        chunkHeader(0, 3, 200, 0x14) + std::string(128, 'x') + message(2, 2, bigEndian(3, 4));
    return {
        {"a plain publish", answerWith(publishAnswer())},
        {"releaseStream and FCPublish answered with _error",
         answerWith(publishAnswer(failed(2) + failed(3)))},
        {"a message aborted halfway, then the publish on its chunk stream", answerWith(aborted + publishAnswer())},
    };
}

// Answers to the connect that a client must survive without crashing or holding more than a bounded amount.
inline std::vector<NamedAnswer> hostileAnswers() {
    using namespace rtmpwire;
    constexpr uint32_t kLongest = 0xFFFFFF;  // the longest message a chunk header can declare
    constexpr uint32_t kChunk = 8u << 20;
    // Each message's first chunk is written whole: a client that keeps it holds its pages.
    auto startMessages = [](std::vector<int> channels) -> Answer {
        return [channels](const auto& write) {
            const std::string chunk(kChunk, 'x');
            if (!write(setChunkSize(kChunk))) return false;
            for (int channel : channels)
                if (!write(chunkHeader(0, channel, kLongest, 0x14)) || !write(chunk)) return false;
            return true;
        };
    };
    std::vector<int> spread, same(64, 3);
    for (int i = 0; i < 64; ++i) spread.push_back(i == 0 ? 5 : i == 1 ? 100 : 300 + i * 900);
    // A message of 200 bytes left unfinished, then a header that says it is 100000 long.
    std::string grown = chunkHeader(0, 3, 200, 0x14) + std::string(128, 'x') + chunkHeader(1, 3, 100000, 0x14);
    for (int i = 0; i < 20; ++i) grown += std::string(128, 'y') + chunkHeader(3, 3);
    return {
        {"an object nested 50000 deep", answerWith(connectResult(nestedObjects(50000)))},
        {"a strict array nested 50000 deep", answerWith(connectResult(nestedStrictArrays(50000)))},
        {"64 chunk streams each starting a 16 MB message", startMessages(spread)},
        {"one chunk stream starting its 16 MB message 64 times", startMessages(same)},
        {"an unfinished message made longer", answerWith(grown)},
        // librtmp answers a log-in challenge by connecting again from inside its own reading.
        {"an _error to the connect asking to log in", answerWith(logInChallenge(amfNumber(1)))},
        {"the same _error whose transaction is true", answerWith(logInChallenge(amfTrue()))},
        {"the same _error whose transaction is a date of 1.0", answerWith(logInChallenge(amfDate(1)))},
    };
}

// Answers the connect and the stream, says the stream is published when `confirmed`, then sends a ping every `every`
// and reads nothing: unconfirmed, the publisher's connect never ends by itself; confirmed, what it sends piles up.
// Its double ends at most `every` after its end began.
inline Answer keepsTheConnectGoing(std::chrono::milliseconds every, bool confirmed = false) {
    using namespace rtmpwire;
    return [every, confirmed](const auto& write) {
        if (!write(connectResult(std::string(1, char(5))) + createStreamResult() +
                   (confirmed ? publishStart() : std::string())))
            return false;
        for (uint32_t n = 1;; ++n) {
            std::this_thread::sleep_for(every);
            if (!write(pingRequest(n))) return false;
        }
    };
}

// The answers to the connect and the stream, a byte every `every`: each one renews the publisher's receive timeout.
inline Answer tricklesItsAnswer(std::chrono::milliseconds every) {
    using namespace rtmpwire;
    return [every](const auto& write) {
        const std::string bytes = connectResult(std::string(1, char(5))) + createStreamResult();
        for (char c : bytes) {
            if (!write(std::string(1, c))) return false;
            std::this_thread::sleep_for(every);
        }
        return true;
    };
}

// Answers that keep the publisher's connect going without ever saying the stream is published.
inline std::vector<NamedAnswer> stallingAnswers() {
    using namespace std::chrono_literals;
    return {
        {"pinging every 2 s, never saying the stream is published", keepsTheConnectGoing(2s)},
        {"sending its answer a byte every 2 s", tricklesItsAnswer(2s)},
    };
}

// Answers the connect and goes without reading what the client sent: the client's next write finds the link reset.
inline Answer answersTheConnectThenResets() {
    return [](const auto& write) {
        write(rtmpwire::connectResult(std::string(1, char(5))));
        return false;
    };
}

// Says the stream is published and closes the link (an ingest out of room, a key refused late): once the client has
// sent its publish, so the loss comes after the publish and not in the middle of its connect, at once or once `held`
// is ready.
inline Answer publishesThenCloses(std::shared_future<void> held = {}) {
    return [held](const auto& link) {
        if (!link(rtmpwire::publishAnswer()) || !link.readUntil("publish")) return false;
        if (held.valid()) held.wait();
        return false;
    };
}

class IngestDouble {
public:
    explicit IngestDouble(Answer answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 8);
        if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~IngestDouble() {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        for (auto& t : connections_) t.join();
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    IngestDouble(const IngestDouble&) = delete;
    IngestDouble& operator=(const IngestDouble&) = delete;

    int port() const { return port_; }
    std::string base() const { return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live"; }
    std::string url() const { return base() + "/cam"; }
    // Connections that got through the handshake.
    int handshakes() const { return handshakes_.load(); }

private:
    // Waits for fd to be ready for `events`; false once the double is stopping.
    bool wait(int fd, short events) {
        pollfd p[2] = {{fd, events, 0}, {stop_[0], POLLIN, 0}};
        while (::poll(p, 2, -1) < 0) {
        }
        return !(p[1].revents & POLLIN);
    }
    bool readExactly(int fd, size_t n) {
        char buf[4096];
        while (n > 0) {
            if (!wait(fd, POLLIN)) return false;
            ssize_t got = ::recv(fd, buf, std::min(n, sizeof buf), 0);
            if (got <= 0) return false;
            n -= size_t(got);
        }
        return true;
    }
    bool writeAll(int fd, const std::string& data) {
        for (size_t at = 0; at < data.size();) {
            if (!wait(fd, POLLOUT)) return false;
            ssize_t put = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (put <= 0) return false;
            at += size_t(put);
        }
        return true;
    }
    void serve() {
        while (wait(listener_, POLLIN)) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        // C0 and C1; S0, S1 and S2 (the echo of C1, which librtmp does not check); C2.
        std::string s0s1s2 = std::string(1, '\x03') + std::string(2 * 1536, '\0');
        if (readExactly(fd, 1 + 1536) && writeAll(fd, s0s1s2) && readExactly(fd, 1536)) {
            handshakes_.fetch_add(1);
            char buf[4096];
            std::string read;
            Link link{[&](const std::string& bytes) { return writeAll(fd, bytes); },
                      [&](const std::string& text) {
                          while (read.find(text) == std::string::npos) {
                              ssize_t got = wait(fd, POLLIN) ? ::recv(fd, buf, sizeof buf, 0) : -1;
                              if (got <= 0) return false;
                              read.append(buf, size_t(got));
                          }
                          return true;
                      }};
            if (answer_(link))
                while (wait(fd, POLLIN) && ::recv(fd, buf, sizeof buf, 0) > 0) {
                }
        }
        ::close(fd);
    }

    Answer answer_;
    int listener_ = -1, port_ = 0;
    int stop_[2] = {-1, -1};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
    std::vector<std::thread> connections_;  // the accepting thread's own until it is joined
};

} // namespace testsupport
