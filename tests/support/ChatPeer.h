/*
 * Runs the chat peer as a node child process with its stdin and stdout on pipes, then drives it
 * over HTTP on the control port. start() reads one JSON line from the child's stdout that names
 * the gate, connector and control ports. Later calls go through one keep-alive client that is
 * built on first use. stop() closes stdin, sends SIGTERM and reaps the child, while kill() sends
 * SIGKILL and reaps. Both leave pid_ at -1, so a second stop, including the destructor's, does
 * nothing.
 */
#pragma once
// Starts the Node chat peer (sandbox/chat/server.js) as a child process and scripts it through its
// control port. The peer exits when this object closes its stdin (also when the test process dies).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quibra::testing {

class ChatPeer {
public:
    using Json = nlohmann::json;

    ChatPeer() { start(); }
    ~ChatPeer() { stop(); }
    ChatPeer(const ChatPeer&) = delete;
    ChatPeer& operator=(const ChatPeer&) = delete;

    int gatePort() const { return gate_; }
    int connectorPort() const { return connector_; }
    int controlPort() const { return control_; }
    pid_t pid() const { return pid_; }

    // Posts the JSON body and parses the reply as JSON. It throws when no HTTP answer comes, and
    // parsing throws if the reply is not JSON.
    Json call(const std::string& path, const Json& body = Json::object()) {
        auto res = client().Post(path, body.dump(), "application/json");
        if (!res) throw std::runtime_error("chat peer: no answer on " + path);
        return Json::parse(res->body);
    }
    Json state() {
        auto res = client().Get("/state");
        if (!res) throw std::runtime_error("chat peer: no state");
        return Json::parse(res->body);
    }
    Json config(const Json& body) { return call("/config", body); }
    // The token the peer accepts for a uid (the sandbox API hands out the same).
    std::string token(const std::string& uid) { return call("/token", {{"uid", uid}})["token"]; }
    // The cid is sent only when it is non-empty. The return value is the peer's own "sent" count.
    int push(const Json& body, const std::string& cid = {}) {
        Json b = {{"body", body}};
        if (!cid.empty()) b["cid"] = cid;
        return call("/push", b)["sent"];
    }
    // Filters the "conns" array from /state by role; an empty role keeps every connection.
    Json connections(const std::string& role = {}) {
        Json out = Json::array();
        Json all = state();
        for (auto& c : all["conns"])
            if (role.empty() || c["role"] == role) out.push_back(c);
        return out;
    }
    int openConnections(const std::string& role = {}) {
        int n = 0;
        for (auto& c : connections(role)) n += c["open"].get<bool>() ? 1 : 0;
        return n;
    }

    // Kills the peer at once (a peer dying mid-session).
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
    }

    // Closing stdin first lets the peer exit on its own through its stdin-close flag, and SIGTERM
    // covers the case where it does not.
    void stop() {
        if (pid_ <= 0) return;
        if (stdinFd_ >= 0) ::close(stdinFd_);
        stdinFd_ = -1;
        ::kill(pid_, SIGTERM);
        reap();
    }

private:
    // waitpid blocks until the child has exited. Resetting client_ drops the keep-alive
    // connection, and any later call builds a new client.
    void reap() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (stdoutFd_ >= 0) ::close(stdoutFd_);
        stdoutFd_ = -1;
        client_.reset();
    }

    httplib::Client& client() {
        if (!client_) {
            client_ = std::make_unique<httplib::Client>("127.0.0.1", control_);
            client_->set_connection_timeout(5);
            client_->set_read_timeout(10);
            client_->set_keep_alive(true);
        }
        return *client_;
    }

    void start() {
        int in[2], out[2];
        // With O_CLOEXEC, the child inherits only the descriptors that dup2 places on 0 and 1.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("chat peer: pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::string script = std::string(QUIBRA_SOURCE_DIR) + "/sandbox/chat/server.js";
        const char* argv[] = {"node", script.c_str(), "--exit-on-stdin-close", nullptr};
        int rc = posix_spawnp(&pid_, "node", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        stdinFd_ = in[1];
        stdoutFd_ = out[0];
        if (rc != 0) throw std::runtime_error("chat peer: cannot start node");
        std::string line;
        char c;
        pollfd p{stdoutFd_, POLLIN, 0};
        // Reads one byte at a time so nothing past the first line is taken. Each byte waits at
        // most 15 s, and a timeout or EOF leaves a partial line.
        while (line.find('\n') == std::string::npos) {
            if (poll(&p, 1, 15000) <= 0) break;
            ssize_t n = ::read(stdoutFd_, &c, 1);
            if (n <= 0) break;
            line.push_back(c);
        }
        // Parsing without exceptions turns a partial or bad line into a discarded value.
        auto ports = Json::parse(line, nullptr, false);
        if (ports.is_discarded() || !ports.contains("control")) {
            // The constructor is throwing, so the destructor will not run; the child is stopped
            // here instead.
            stop();
            throw std::runtime_error("chat peer: no ports on stdout (is `npm ci` done in sandbox/chat?)");
        }
        gate_ = ports["gate"];
        connector_ = ports["connector"];
        control_ = ports["control"];
    }

    pid_t pid_ = -1;
    int stdinFd_ = -1, stdoutFd_ = -1;
    int gate_ = 0, connector_ = 0, control_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace quibra::testing
