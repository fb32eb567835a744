#pragma once
// Stopping an in-process cpp-httplib server at once. The library's stop() closes the listening socket, but a
// worker holding an idle kept-alive connection notices only when the connection's idle limit runs out, and the
// server's thread waits for every worker: each stop cost up to the idle limit (five seconds). Shutting the
// server's accepted connections down wakes those workers now; a client still holding one sees the server close
// it, as at any restart.
#include <httplib.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <thread>

namespace sandbox {

// Every connected socket of this process whose local port is `port`: the connections a server on that port
// accepted (a client's sockets have the port as their peer's, not their own).
inline void shutDownAcceptedConnections(int port) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        int localPort = local.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in&>(local).sin_port)
                        : local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(local).sin6_port)
                                                      : -1;
        if (localPort != port) continue;
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        ::shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    ::closedir(fds);
}

// Stops a server that `thread` runs through listen_after_bind() on `port`, and joins the thread.
inline void stopHttpServer(httplib::Server& server, std::thread& thread, int port) {
    if (!thread.joinable()) return;
    // stop() is a no-op until the accept loop runs, so wait for it first.
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    if (port > 0) shutDownAcceptedConnections(port);
    thread.join();
}

} // namespace sandbox
