// Keep-alive request loop against the in-process service double: one endpoint operation per
// iteration (sign, send, read, deliver on the main loop) beside a raw libcurl loop on the same server.
// Both ask for the same encodings over HTTP/1.1 and keep one connection (the sandbox allows 1000
// requests on it). Run on a quiet machine; note `uptime`.
#include "SandboxApi.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"
#include "service/QBHttpManager.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>

namespace {

sandbox::SandboxServer& server() {
    static sandbox::SandboxServer* s = [] {
        auto* srv = new sandbox::SandboxServer();
        srv->state().recordRequests = false;
        srv->start();
        ::setenv("QUIBRA_API_BASE", srv->baseUrl().c_str(), 1);
        return srv;
    }();
    return *s;
}

void BM_RawCurlKeepAlive(benchmark::State& state) {
    server();
    std::string url = HttpEncryptHelper::getEncryptedURL(HttpConstant::get_api_getUpdate(), base::Value{{"refer", "ios"}});
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* ud) {
        static_cast<std::string*>(ud)->append(p, s * n);
        return s * n;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(curl) != CURLE_OK || body.find("\"status\":1") == std::string::npos)
            state.SkipWithError("request failed");
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawCurlKeepAlive)->UseRealTime();

void BM_EndpointOperationLoop(benchmark::State& state) {
    server();
    base::LogSink previous = base::setLogSink([](const std::string&) {});
    long connectionsBefore = net::HttpSession::shared().connectionsOpened();
    for (auto _ : state) {
        bool done = false, okReply = false;
        QBHttpManager::getUpdate([&](const base::Value& r, const std::optional<QBNetError>& e) {
            done = true;
            okReply = !e && base::intValue(base::member(r, "status")) == 1;
        });
        if (!base::RunLoop::main().runUntil([&] { return done; }, 10) || !okReply) state.SkipWithError("request failed");
    }
    base::setLogSink(previous);
    state.counters["connections"] = static_cast<double>(net::HttpSession::shared().connectionsOpened() - connectionsBefore);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EndpointOperationLoop)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
