#pragma once
// Collects a plain URL connection's reply bytes and hands them over once; the owner may be gone by then.
#include "platform/net/URLConnection.h"

#include <functional>
#include <string>

class ReplyCollector : public net::URLConnectionDelegate {
public:
    using Finished = std::function<void(const std::string& bytes)>;
    using Failed = std::function<void(const net::Error& error)>;

    ReplyCollector(Finished finished, Failed failed) : finished_(std::move(finished)), failed_(std::move(failed)) {}
    void didReceiveResponse(int, const std::string&) override { bytes_.clear(); }
    void didReceiveData(const std::string& bytes) override { bytes_ += bytes; }
    void didFinishLoading() override {
        std::string bytes;
        bytes.swap(bytes_);
        if (finished_) finished_(bytes);
    }
    void didFailWithError(const net::Error& error) override {
        if (failed_) failed_(error);
    }

private:
    Finished finished_;
    Failed failed_;
    std::string bytes_;
};
