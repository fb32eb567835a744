#pragma once
// The URL cache of GET replies: a memory store and a disk store, each bounded in bytes, kept and reused by
// the standard freshness and validation rules of the reply headers (Cache-Control max-age, no-store and
// no-cache, Expires, Age, ETag and Last-Modified). The key is the whole URL. A request that carries a
// credential (base::carriesCredential: every signed call, unique by its time and token) is never kept,
// so neither its URL nor its reply rests anywhere. Disk entries are readable by their owner only and
// record their body's length: a cut or damaged entry, or one of an older layout, is a miss and goes.
// Main loop only.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace net {

struct CachedReply {
    std::string url;
    int status = 200;
    std::string contentType;
    std::string body;
    // The reply's caching headers, names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;
    double requestTime = 0;  // Unix seconds when the request went out
    double responseTime = 0; // and when its reply arrived

    std::string header(const std::string& lowerName) const;
    std::uint64_t cost() const;
};

class URLCache {
public:
    static constexpr std::uint64_t kMemoryCapacity = 10485760;  // 10 MiB
    static constexpr std::uint64_t kDiskCapacity = 209715200;   // 200 MiB

    // An empty diskPath means Library/Caches/URLCache of the current home, looked up again when the home
    // changes (tests switch homes).
    URLCache(std::uint64_t memoryCapacity = kMemoryCapacity, std::uint64_t diskCapacity = kDiskCapacity,
             std::string diskPath = {});

    std::optional<CachedReply> cachedReply(const std::string& url);
    // Keeps the reply when its headers allow it; returns whether it was kept.
    bool store(const CachedReply& reply);
    void remove(const std::string& url);
    void removeAll();

    std::uint64_t memoryCapacity() const { return memoryCapacity_; }
    std::uint64_t diskCapacity() const { return diskCapacity_; }
    std::uint64_t memoryUsage() const { return memoryUsage_; }
    std::uint64_t diskUsage();

    // The rules.
    static bool storable(const CachedReply& reply);
    static double freshnessLifetime(const CachedReply& reply);
    static double age(const CachedReply& reply, double now);
    // Usable without asking the server.
    static bool isFresh(const CachedReply& reply, double now);
    // The conditional request lines that ask the server whether the stored reply still holds.
    static std::vector<std::pair<std::string, std::string>> validationHeaders(const CachedReply& reply);
    // A "not modified" reply's headers replace the stored ones; the body stays.
    static void refresh(CachedReply& reply, const std::vector<std::pair<std::string, std::string>>& headers,
                        double requestTime, double responseTime);

private:
    struct DiskEntry {
        std::uint64_t size = 0;
        std::uint64_t lastUse = 0;
    };

    void keepInMemory(const CachedReply& reply);
    void dropFromMemory(const std::string& url);
    const std::string& diskDir();
    std::string fileFor(const std::string& url);
    std::optional<CachedReply> readDisk(const std::string& url);
    void writeDisk(const CachedReply& reply);
    void dropFromDisk(const std::string& name);

    std::uint64_t memoryCapacity_;
    std::uint64_t diskCapacity_;
    std::string fixedDir_;

    std::list<CachedReply> lru_; // most recent first
    std::unordered_map<std::string, std::list<CachedReply>::iterator> byUrl_;
    std::uint64_t memoryUsage_ = 0;

    bool diskLoaded_ = false;
    std::string homeKey_;
    std::string dir_;
    std::unordered_map<std::string, DiskEntry> disk_;
    std::uint64_t diskUsage_ = 0;
    std::uint64_t useClock_ = 0;
};

} // namespace net
