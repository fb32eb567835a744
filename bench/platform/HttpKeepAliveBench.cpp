// Keep-alive request loops against an in-process server on 127.0.0.1: a raw libcurl easy handle
// (the baseline) and the HTTP session driven by the main run loop's poll. Both ask for compression as the
// session does, and the reply's type is one the server does not compress, so neither side pays for zlib
// (a compressed 80-byte reply cost most of the loop's CPU). Run on a quiet machine; note `uptime`.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cctype>

#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "support/TestHttpServer.h"

namespace {

const std::string kReply = R"({"status":1,"message":"","code":0,"data":{"uid":"1001","username":"bench"}})";

quibra::testing::TestHttpServer& server() {
    static quibra::testing::TestHttpServer* s = [] {
        auto* srv = new quibra::testing::TestHttpServer();
        srv->server().Get("/user/getUserinfo", [](const httplib::Request&, httplib::Response& r) {
            // The server compresses bare "application/json" for any client that accepts it.
            r.set_content(kReply, "application/json; charset=utf-8");
        });
        srv->start();
        return srv;
    }();
    return *s;
}

// A reply that arrives compressed means the two sides no longer compare like with like.
size_t refuseEncoded(char* data, size_t size, size_t n, void* user) {
    std::string line(data, size * n);
    for (auto& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.rfind("content-encoding:", 0) == 0) *static_cast<bool*>(user) = true;
    return size * n;
}

size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

void BM_RawCurlKeepAlive(benchmark::State& state) {
    std::string url = server().url("/user/getUserinfo?uid=1001&time=1700000000&token=x");
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    bool encoded = false;
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &refuseEncoded);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &encoded);
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK || body != kReply || encoded) {
            state.SkipWithError("request failed");
            break;
        }
    }
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawCurlKeepAlive)->UseRealTime();

void BM_HttpSessionKeepAlive(benchmark::State& state) {
    std::string url = server().url("/user/getUserinfo?uid=1001&time=1700000000&token=x");
    auto& loop = base::RunLoop::main();
    net::HttpSession session;
    for (auto _ : state) {
        bool done = false, ok = false;
        session.get(url, [&](const net::HttpResponse& r) {
            ok = !r.error && r.body == kReply;
            done = true;
        });
        if (!loop.runUntil([&] { return done; }, 10) || !ok) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.counters["connections"] = static_cast<double>(session.connectionsOpened());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpSessionKeepAlive)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
