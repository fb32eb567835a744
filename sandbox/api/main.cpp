// quibra-sandbox [--port N] [--host H] [--stream FILE.flv] [--rtmp rtmp://HOST:PORT/APP]: serves the
// service double until stopped.
// Prints "listening <port>" once it accepts connections (port 0 picks a free one).
#include "SandboxApi.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Read by the signal handler. It is set to main's server just before the handlers are installed
// and stays set until the process exits.
sandbox::SandboxServer* g_server = nullptr;
void onSignal(int) {
    if (g_server) g_server->server().stop();
}
} // namespace

int main(int argc, char** argv) {
    int port = 18080;
    std::string host = "127.0.0.1";
    std::string stream, rtmp;
    for (int i = 1; i < argc; ++i) {
        // A flag given last without its value, or any unknown word, ends in the usage message and
        // exit status 2. A non-numeric port parses as 0.
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc) port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--host") && i + 1 < argc) host = argv[++i];
        else if (!std::strcmp(argv[i], "--stream") && i + 1 < argc) stream = argv[++i];
        else if (!std::strcmp(argv[i], "--rtmp") && i + 1 < argc) rtmp = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--port N] [--host H] [--stream FILE.flv] [--rtmp URL]\n", argv[0]);
            return 2;
        }
    }
    sandbox::SandboxServer server;
    server.state().maxClockSkewSeconds = 300;
    server.state().recordRequests = false;
    server.state().streamFile = stream;
    server.state().rtmpBase = rtmp;
    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Returns the port actually bound. Zero or below means the listen failed.
    int bound = server.start(port, host);
    if (bound <= 0) {
        std::fprintf(stderr, "quibra-sandbox: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("listening %d\n", bound);
    // Flushed at once, because stdout on a pipe is block-buffered and a reading process would
    // otherwise wait for the buffer to fill.
    std::fflush(stdout);
    // Blocks until stop(), which the SIGINT/SIGTERM handler calls.
    server.wait();
    return 0;
}
