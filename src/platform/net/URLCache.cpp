/*
 * A two-level cache of HTTP replies: a most-recent-first list in memory indexed by URL, and one
 * file per URL on disk, named by the MD5 hex digest of the URL and written in a tab-separated
 * layout with a magic first line. The static rules follow HTTP caching: freshness from max-age,
 * Expires or a Last-Modified heuristic, age from Date, Age and the request and response times, and
 * storability checks on status, directives, credentials, line-safe text and Vary. The store
 * operations call diskDir() first, which loads the folder lazily and wipes both levels whenever
 * the home folder changes. Lookups try memory and then disk, moving disk hits into memory; stores
 * write both levels, and each level evicts its least recently used entries once over capacity.
 */
#include "platform/net/URLCache.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/AppFolders.h"
#include "platform/base/Crypto.h"
#include "platform/base/StoredFile.h"
#include "platform/base/Url.h"

namespace fs = std::filesystem;

namespace net {

namespace {

// The second layout adds the body's length; entries of the first are dropped when the store is opened (some
// hold signed addresses).
constexpr char kMagic[] = "QURLCACHE2\n";

std::string lower(std::string s) {
    // Goes through unsigned char so bytes above 127 never reach tolower as negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    // A string of only spaces and tabs yields an empty string.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Cache-Control directives of every Cache-Control line: name (lower case) -> value without quotes.
std::vector<std::pair<std::string, std::string>> directives(const CachedReply& r) {
    // Header names are matched in lower case as stored. Each comma item splits at its first '='; a
    // bare directive gets an empty value, e.g. `max-age="60", Private` gives (max-age, 60) and
    // (private, "").
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : r.headers) {
        if (name != "cache-control") continue;
        std::stringstream in(value);
        std::string item;
        while (std::getline(in, item, ',')) {
            size_t eq = item.find('=');
            std::string key = lower(trim(item.substr(0, eq)));
            std::string val = eq == std::string::npos ? std::string() : trim(item.substr(eq + 1));
            if (val.size() >= 2 && val.front() == '"' && val.back() == '"') val = val.substr(1, val.size() - 2);
            if (!key.empty()) out.emplace_back(key, val);
        }
    }
    return out;
}

bool hasDirective(const CachedReply& r, const std::string& name) {
    for (const auto& [k, v] : directives(r))
        if (k == name) return true;
    return false;
}

bool noCache(const CachedReply& r) {
    if (hasDirective(r, "no-cache")) return true;
    // The older form, when the reply says nothing newer.
    return r.header("cache-control").empty() && lower(r.header("pragma")).find("no-cache") != std::string::npos;
}

// Seconds since the epoch of an HTTP date, or -1.
double httpDate(const std::string& text) {
    if (text.empty()) return -1;
    // curl_getdate gives -1 for text it cannot parse, so every negative result becomes -1.
    time_t t = curl_getdate(text.c_str(), nullptr);
    return t < 0 ? -1 : static_cast<double>(t);
}

bool hasQuery(const std::string& url) { return url.find('?') != std::string::npos; }

bool fitsOnALine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

// A new file, or one left by a write cut short, holds the reply for its owner's eyes only.
bool hasCurrentLayout(const fs::path& file) {
    char head[sizeof kMagic - 1];
    std::ifstream in(file, std::ios::binary);
    // A file shorter than the magic fails the read and counts as not current.
    return in.read(head, sizeof head) && std::string_view(head, sizeof head) == std::string_view(kMagic, sizeof head);
}

} // namespace

std::string CachedReply::header(const std::string& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

std::uint64_t CachedReply::cost() const {
    // A flat 64 per entry plus 2 per header, so even an empty reply has a cost; this one figure
    // drives both the memory and the disk limits.
    std::uint64_t n = url.size() + contentType.size() + body.size() + 64;
    for (const auto& [k, v] : headers) n += k.size() + v.size() + 2;
    return n;
}

URLCache::URLCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), fixedDir_(std::move(diskPath)) {}

// --- rules ---

double URLCache::freshnessLifetime(const CachedReply& r) {
    // The first max-age decides, even when bad: empty, non-numeric or non-positive gives 0 and
    // Expires is never looked at.
    for (const auto& [k, v] : directives(r)) {
        if (k != "max-age") continue;
        char* end = nullptr;
        double s = std::strtod(v.c_str(), &end);
        return (end && *end == '\0' && !v.empty() && s > 0) ? s : 0;
    }
    double date = httpDate(r.header("date"));
    // Without a readable Date, the local response time is the base.
    if (date < 0) date = r.responseTime;
    std::string expires = r.header("expires");
    if (!expires.empty()) {
        double e = httpDate(expires);
        return e < 0 ? 0 : std::max(0.0, e - date); // an unreadable date ("0") means already expired
    }
    // A tenth of the time since the last change, for URLs without a query only (a query often means a
    // computed reply).
    double modified = httpDate(r.header("last-modified"));
    // E.g. a Date 1000 s after Last-Modified gives a lifetime of 100 s.
    if (modified >= 0 && !hasQuery(r.url)) return std::max(0.0, (date - modified) / 10);
    return 0;
}

double URLCache::age(const CachedReply& r, double now) {
    double date = httpDate(r.header("date"));
    // Apparent age is how far receipt lags the server's Date. E.g. request 100, response 102, Date
    // 101, Age 5, now 130: apparent 1, corrected 5+2=7, result 7+(130-102)=35.
    double apparent = date < 0 ? 0 : std::max(0.0, r.responseTime - date);
    // A missing or unreadable Age reads as 0; a negative one is clamped to 0.
    double ageValue = std::max(0.0, std::strtod(r.header("age").c_str(), nullptr));
    double corrected = ageValue + std::max(0.0, r.responseTime - r.requestTime);
    return std::max(apparent, corrected) + std::max(0.0, now - r.responseTime);
}

bool URLCache::isFresh(const CachedReply& r, double now) {
    // A zero lifetime is never fresh, as age is at least 0.
    return !noCache(r) && freshnessLifetime(r) > age(r, now);
}

std::vector<std::pair<std::string, std::string>> URLCache::validationHeaders(const CachedReply& r) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string etag = r.header("etag");
    std::string modified = r.header("last-modified");
    // Values are copied verbatim; either, both or neither may be present, ETag first.
    if (!etag.empty()) out.emplace_back("If-None-Match", etag);
    if (!modified.empty()) out.emplace_back("If-Modified-Since", modified);
    return out;
}

bool URLCache::storable(const CachedReply& r) {
    // Only 200 replies are kept.
    if (r.status != 200 || hasDirective(r, "no-store")) return false;
    if (base::carriesCredential(r.url)) return false;
    // The disk layout splits on newlines and tabs, so a CR or LF in any field, or a tab in a
    // header name, would break reading; such replies are refused.
    if (!fitsOnALine(r.url) || !fitsOnALine(r.contentType)) return false;
    for (const auto& [k, v] : r.headers)
        if (!fitsOnALine(k) || !fitsOnALine(v) || k.find('\t') != std::string::npos) return false;
    // Our requests carry no headers a reply could vary on, except the encoding, which arrives decoded.
    std::stringstream vary(lower(r.header("vary")));
    std::string field;
    // Blank items are skipped; any other field, including "*", refuses the reply.
    while (std::getline(vary, field, ','))
        if (!trim(field).empty() && trim(field) != "accept-encoding") return false;
    // Worth keeping only if fresh on arrival (age taken at responseTime) or revalidatable later
    // with ETag or Last-Modified.
    bool reusable = !noCache(r) && freshnessLifetime(r) > age(r, r.responseTime);
    return reusable || !validationHeaders(r).empty();
}

void URLCache::refresh(CachedReply& r, const std::vector<std::pair<std::string, std::string>>& headers,
                       double requestTime, double responseTime) {
    // All old headers sharing a name with the new set are removed before any new one is appended,
    // so repeated headers in the reply all survive instead of erasing one another.
    for (const auto& header : headers) {
        const std::string& name = header.first;
        if (name == "content-type") continue; // a 304 describes no body
        r.headers.erase(std::remove_if(r.headers.begin(), r.headers.end(), [&](auto& h) { return h.first == name; }),
                        r.headers.end());
    }
    for (const auto& h : headers)
        if (h.first != "content-type") r.headers.push_back(h);
    // New times restart the age from this revalidation.
    r.requestTime = requestTime;
    r.responseTime = responseTime;
}

// --- stores ---

std::optional<CachedReply> URLCache::cachedReply(const std::string& url) {
    // Runs first so a home change empties memory before it is searched.
    diskDir();
    auto it = byUrl_.find(url);
    if (it != byUrl_.end()) {
        // splice moves the hit to the front without invalidating the iterators held in byUrl_.
        lru_.splice(lru_.begin(), lru_, it->second);
        return *it->second;
    }
    auto fromDisk = readDisk(url);
    // Promotion is still subject to the one-twentieth limit.
    if (fromDisk) keepInMemory(*fromDisk);
    return fromDisk;
}

bool URLCache::store(const CachedReply& reply) {
    diskDir();
    if (!storable(reply)) {
        // An unstorable reply also evicts any earlier copy, so it is not served after, say, a
        // no-store reply.
        remove(reply.url);
        return false;
    }
    keepInMemory(reply);
    writeDisk(reply);
    return true;
}

void URLCache::remove(const std::string& url) {
    // If diskDir then finds a new home it clears memory anyway.
    dropFromMemory(url);
    diskDir();
    dropFromDisk(base::md5Hex(url));
}

void URLCache::removeAll() {
    lru_.clear();
    byUrl_.clear();
    memoryUsage_ = 0;
    diskDir();
    std::vector<std::string> names;
    // Names are gathered first because dropFromDisk erases from disk_.
    for (auto& [name, e] : disk_) names.push_back(name);
    for (auto& name : names) dropFromDisk(name);
}

std::uint64_t URLCache::diskUsage() {
    diskDir();
    return diskUsage_;
}

void URLCache::keepInMemory(const CachedReply& reply) {
    // Dropping first keeps memoryUsage_ exact when the same URL is replaced; a reply then refused
    // as too large leaves no memory copy at all.
    dropFromMemory(reply.url);
    // One reply may take a twentieth of the store at most, so one large reply cannot empty it.
    std::uint64_t cost = reply.cost();
    // With a 10 MiB store, replies costing over 512 KiB stay out of memory.
    if (cost > memoryCapacity_ / 20) return;
    lru_.push_front(reply);
    byUrl_[reply.url] = lru_.begin();
    memoryUsage_ += cost;
    while (memoryUsage_ > memoryCapacity_ && !lru_.empty()) dropFromMemory(lru_.back().url);
}

void URLCache::dropFromMemory(const std::string& url) {
    auto it = byUrl_.find(url);
    if (it == byUrl_.end()) return;
    memoryUsage_ -= it->second->cost();
    lru_.erase(it->second);
    byUrl_.erase(it);
}

const std::string& URLCache::diskDir() {
    // The key is the fixed folder when one was given, else the home override; the first call or a
    // changed key reloads.
    std::string key = fixedDir_.empty() ? base::AppFolders::homeOverride() : fixedDir_;
    if (diskLoaded_ && key == homeKey_) return dir_;
    // Another home: its own cache, nothing of the previous one.
    lru_.clear();
    byUrl_.clear();
    memoryUsage_ = 0;
    disk_.clear();
    diskUsage_ = 0;
    homeKey_ = key;
    diskLoaded_ = true;
    dir_ = fixedDir_.empty() ? base::AppFolders::caches() + "/URLCache" : fixedDir_;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    // Owner-only access; failures here are ignored through ec.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Valid names are exactly 32 characters, the length of an MD5 hex digest.
        if (name.size() != 32 || !it->is_regular_file(ec) || !hasCurrentLayout(it->path())) {
            fs::remove(it->path(), ec); // a write cut short, an older layout, or nothing of ours
            continue;
        }
        auto size = it->file_size(ec);
        if (ec) continue;
        disk_[name].size = size;
        diskUsage_ += size;
        found.emplace_back(it->last_write_time(ec), name);
    }
    // Sorting by write time gives older files lower lastUse, so eviction order survives a restart.
    std::sort(found.begin(), found.end());
    for (auto& [when, name] : found) disk_[name].lastUse = ++useClock_;
    return dir_;
}

std::string URLCache::fileFor(const std::string& url) { return diskDir() + "/" + base::md5Hex(url); }

std::optional<CachedReply> URLCache::readDisk(const std::string& url) {
    std::string path = fileFor(url);
    std::string name = base::md5Hex(url);
    auto entry = disk_.find(name);
    // Only files indexed in disk_ are read; an unindexed file is ignored.
    if (entry == disk_.end()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CachedReply r;
    // A file shorter than the magic fails here.
    bool ok = bytes.compare(0, sizeof kMagic - 1, kMagic) == 0;
    size_t pos = sizeof kMagic - 1;
    bool sawStatus = false;
    std::string bodyLength;
    while (ok) {
        size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) {
            ok = false;
            break;
        }
        std::string line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        // The blank line ends the fields; pos then points at the first body byte.
        if (line.empty()) break; // the body follows
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            ok = false;
            break;
        }
        std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        if (key == "url") r.url = value;
        else if (key == "status") r.status = std::atoi(value.c_str()), sawStatus = true;
        else if (key == "type") r.contentType = value;
        else if (key == "len") bodyLength = value;
        else if (key == "req") r.requestTime = std::strtod(value.c_str(), nullptr);
        else if (key == "resp") r.responseTime = std::strtod(value.c_str(), nullptr);
        else if (key == "h") {
            size_t t2 = value.find('\t');
            if (t2 == std::string::npos) ok = false;
            else r.headers.emplace_back(value.substr(0, t2), value.substr(t2 + 1));
        }
    }
    // Exactly the body that was written: a file cut short (or grown) is damaged.
    if (ok) ok = bodyLength == std::to_string(bytes.size() - std::min(pos, bytes.size()));
    if (!ok || !sawStatus || r.url != url) {
        dropFromDisk(name); // damaged, or another URL with the same digest
        return std::nullopt;
    }
    r.body = bytes.substr(pos);
    // A disk hit counts as a use for eviction.
    entry->second.lastUse = ++useClock_;
    return r;
}

void URLCache::writeDisk(const CachedReply& r) {
    std::string name = base::md5Hex(r.url);
    std::string path = fileFor(r.url);
    // The old entry goes first so usage is not counted twice; a reply over a twentieth of disk
    // capacity then leaves no disk entry.
    dropFromDisk(name);
    std::uint64_t cost = r.cost();
    if (cost > diskCapacity_ / 20) return;
    std::string out = kMagic;
    out += "url\t" + r.url + "\n";
    out += "status\t" + std::to_string(r.status) + "\n";
    out += "type\t" + r.contentType + "\n";
    out += "len\t" + std::to_string(r.body.size()) + "\n";
    char num[64];
    // Six decimals keep sub-second timings through the round trip.
    std::snprintf(num, sizeof num, "%.6f", r.requestTime);
    out += std::string("req\t") + num + "\n";
    std::snprintf(num, sizeof num, "%.6f", r.responseTime);
    out += std::string("resp\t") + num + "\n";
    for (const auto& [k, v] : r.headers) out += "h\t" + k + "\t" + v + "\n";
    out += "\n";
    out += r.body;
    // A reader never sees half a file; not flushed to the disk, as losing an entry costs only a download.
    if (!base::writeFileAtomically(path, out, /*durable=*/false)) return;
    // Recorded only after the write succeeds; on failure the URL has no disk entry.
    disk_[name] = DiskEntry{out.size(), ++useClock_};
    diskUsage_ += out.size();
    while (diskUsage_ > diskCapacity_ && !disk_.empty()) {
        // Linear scan for the smallest lastUse; the entry just written has the highest clock.
        auto oldest = std::min_element(disk_.begin(), disk_.end(),
                                       [](auto& a, auto& b) { return a.second.lastUse < b.second.lastUse; });
        std::string victim = oldest->first;
        dropFromDisk(victim);
    }
}

void URLCache::dropFromDisk(const std::string& name) {
    auto it = disk_.find(name);
    if (it == disk_.end()) return;
    diskUsage_ -= it->second.size;
    disk_.erase(it);
    std::error_code ec;
    // The entry is forgotten even if the file cannot be removed.
    fs::remove(dir_ + "/" + name, ec);
}

} // namespace net
