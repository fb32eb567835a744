// Memory of a reply that never ends: the session reads until its reply-size limit and fails the request.
// Reports the peak resident-set growth of one such request (run it alone: the peak is the process's).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "support/TestHttpServer.h"

namespace {

double peakRssMiB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void BM_EndlessReply(benchmark::State& state) {
    quibra::testing::TestHttpServer server;
    server.server().Get("/endless", [](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            static const std::string block(256 * 1024, 'z');
            return sink.write(block.data(), block.size());
        });
    });
    server.start();
    net::HttpSession session; // the default limit (32 MiB unless the setting says otherwise)
    double before = peakRssMiB();
    int code = 0;
    for (auto _ : state) {
        bool done = false;
        session.get(server.url("/endless"), [&](const net::HttpResponse& r) {
            code = r.error ? r.error->code : 0;
            done = true;
        });
        if (!base::RunLoop::main().runUntil([&] { return done; }, 60)) state.SkipWithError("no end");
    }
    state.counters["limit_MiB"] = session.maxReplyBytes() / 1048576.0;
    state.counters["peak_growth_MiB"] = peakRssMiB() - before;
    state.counters["error_code"] = code;
}
BENCHMARK(BM_EndlessReply)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
