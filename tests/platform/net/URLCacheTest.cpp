// The session's URL cache against a server that counts what reaches it.
#include "platform/net/URLCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/base/AppFolders.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "support/TestHttpServer.h"

using base::RunLoop;
using net::HttpResponse;
using net::HttpSession;
using net::URLCache;
namespace fs = std::filesystem;

namespace {

std::string httpDate(double unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    char buf[64];
    // Formats a Unix time as an HTTP date in GMT, e.g. 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
    // Fractions of a second are dropped.
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&t));
    return buf;
}

class URLCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        // One folder per process and test name, removed first so that entries left by an earlier
        // run do not count as stored.
        dir = fs::temp_directory_path() / ("quibra-urlcache-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // /r/<name>?h=<header>&v=<value>...: a reply with those headers; a conditional request that matches
        // the ETag or the date gets 304.
        server.server().Get("/r/.*", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard<std::mutex> lk(mu);
            // Hits are counted before anything else, so a 304 revalidation counts as a server hit
            // too. conditional counts only the requests that carry a validator.
            ++hits[q.path];
            if (q.has_header("If-None-Match") || q.has_header("If-Modified-Since")) ++conditional[q.path];
            std::string etag;
            // The i-th h parameter is paired with the i-th v parameter, and each pair becomes a
            // reply header.
            for (size_t i = 0; i < q.get_param_value_count("h"); ++i) {
                std::string name = q.get_param_value("h", i), value = q.get_param_value("v", i);
                r.set_header(name, value);
                if (name == "ETag") etag = value;
            }
            // A 304 is sent when If-None-Match equals the configured ETag. It is also sent when
            // If-Modified-Since arrives and no ETag was configured, with any date treated as a
            // match.
            if ((!etag.empty() && q.get_header_value("If-None-Match") == etag) ||
                (q.has_header("If-Modified-Since") && etag.empty())) {
                r.status = 304;
                return;
            }
            // The body carries the hit number, so a stored copy (#1) can be told apart from a
            // refetch (#2).
            r.set_content("body of " + q.path + " #" + std::to_string(hits[q.path]), "image/png");
        });
        server.start();
        // SetUp attaches the cache before any fetch, while the folder does not exist yet.
        session.setURLCache(cache());
    }
    void TearDown() override {
        server.stop();
        RunLoop::main().reset();
        fs::remove_all(dir);
    }

    std::shared_ptr<URLCache> cache(std::uint64_t memory = URLCache::kMemoryCapacity,
                                    std::uint64_t disk = URLCache::kDiskCapacity) {
        // Each call makes a new URLCache over the same folder, which is how tests reopen the store
        // as a later run would.
        return std::make_shared<URLCache>(memory, disk, dir.string());
    }

    std::string url(const std::string& name, std::vector<std::pair<std::string, std::string>> headers,
                    const std::string& extraQuery = "") {
        // x always comes first, so extra query text and the header pairs can follow with &, e.g.
        // url("a", {{"ETag", "\"e\""}}) gives /r/a?x=&h=ETag&v=%22e%22.
        std::string u = server.url("/r/" + name + "?x=" + extraQuery);
        for (auto& [h, v] : headers)
            u += "&h=" + httplib::detail::encode_query_param(h) + "&v=" + httplib::detail::encode_query_param(v);
        return u;
    }

    HttpResponse fetch(const std::string& u, HttpSession& s) {
        HttpResponse out;
        bool done = false;
        s.get(u, [&](const HttpResponse& r) {
            out = r;
            done = true;
        });
        // The completion never runs inside get, even when the reply comes straight from the cache.
        EXPECT_FALSE(done);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
        return out;
    }
    HttpResponse fetch(const std::string& u) { return fetch(u, session); }

    int hitsOf(const std::string& name) {
        std::lock_guard<std::mutex> lk(mu);
        // Keyed by the full path, which is what the route records.
        return hits["/r/" + name];
    }
    int conditionalOf(const std::string& name) {
        std::lock_guard<std::mutex> lk(mu);
        return conditional["/r/" + name];
    }

    fs::path dir;
    quibra::testing::TestHttpServer server;
    HttpSession session;
    std::mutex mu;
    std::map<std::string, int> hits, conditional;
};

} // namespace

TEST_F(URLCacheTest, ReplyHeadersDecideWhatComesFromTheCache) {
    double now = RunLoop::main().unixTime();
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> headers;
        int hits;        // server hits for two fetches
        int conditional; // of which revalidations
    } cases[] = {
        {"max-age", {{"Cache-Control", "public, max-age=600"}}, 1, 0},
        {"expires", {{"Expires", httpDate(now + 600)}}, 1, 0},
        {"expired", {{"Expires", httpDate(now - 600)}}, 2, 0},
        {"bad-expires", {{"Expires", "0"}}, 2, 0},
        {"no-store", {{"Cache-Control", "no-store, max-age=600"}}, 2, 0},
        {"no-cache-etag", {{"Cache-Control", "no-cache"}, {"ETag", "\"v1\""}}, 2, 1},
        {"pragma-no-cache", {{"Pragma", "no-cache"}, {"ETag", "\"p1\""}}, 2, 1},
        {"etag-only", {{"ETag", "\"e1\""}}, 2, 1},
        {"zero-max-age", {{"Cache-Control", "max-age=0"}, {"Last-Modified", httpDate(now - 86400)}}, 2, 1},
        {"old-age", {{"Cache-Control", "max-age=600"}, {"Age", "900"}}, 2, 0},
        {"vary", {{"Cache-Control", "max-age=600"}, {"Vary", "Cookie"}}, 2, 0},
        {"vary-encoding", {{"Cache-Control", "max-age=600"}, {"Vary", "Accept-Encoding"}}, 1, 0},
        {"nothing", {}, 2, 0},
        // A query gets no freshness from its last change: asked again, with the date.
        {"last-modified-query", {{"Last-Modified", httpDate(now - 864000)}}, 2, 1},
    };
    for (auto& c : cases) {
        std::string u = url(c.name, c.headers);
        auto first = fetch(u);
        auto second = fetch(u);
        EXPECT_FALSE(second.error) << c.name;
        EXPECT_EQ(second.status, 200) << c.name;
        EXPECT_EQ(second.contentType, "image/png") << c.name;
        EXPECT_EQ(hitsOf(c.name), c.hits) << c.name;
        EXPECT_EQ(conditionalOf(c.name), c.conditional) << c.name;
        // A revalidated or cached reply is the first one; a refetched one is new.
        EXPECT_EQ(second.body == first.body, c.hits == 1 || c.conditional == 1) << c.name << ": " << second.body;
    }
}

// Last-Modified is ten days back, so a URL without a query stays fresh for one tenth of that,
// 86400 s. At 86340 s it is still served from the cache. At 86460 s it is stale and asked for
// again, and /plain always answers in full, giving 2 hits.
TEST_F(URLCacheTest, AChangeLongAgoKeepsAPlainURLFreshForATenth) {
    double now = RunLoop::main().unixTime();
    // A plain URL (no query), on a route of its own.
    server.server().Get("/plain", [&](const httplib::Request&, httplib::Response& r) {
        std::lock_guard<std::mutex> lk(mu);
        ++hits["/plain"];
        r.set_header("Last-Modified", httpDate(now - 10 * 86400));
        r.set_content("plain", "image/png");
    });
    // The virtual clock lets advance() move the cache's notion of time without sleeping.
    RunLoop::main().useVirtualClock(true);
    EXPECT_EQ(fetch(server.url("/plain")).body, "plain");
    EXPECT_EQ(fetch(server.url("/plain")).body, "plain");
    RunLoop::main().advance(86400 - 60);
    fetch(server.url("/plain"));
    {
        std::lock_guard<std::mutex> lk(mu);
        EXPECT_EQ(hits["/plain"], 1) << "fresh for a tenth of ten days";
    }
    RunLoop::main().advance(120);
    fetch(server.url("/plain"));
    std::lock_guard<std::mutex> lk(mu);
    EXPECT_EQ(hits["/plain"], 2);
}

// max-age=60 with an ETag. At 50 s the reply is fresh. At 70 s it is stale and revalidated, and
// the 304 returns the stored body (hit 2, conditional 1). At 120 s, 50 s after the 304, it is
// fresh again with no new hit.
TEST_F(URLCacheTest, FreshUntilMaxAgeThenRevalidated) {
    RunLoop::main().useVirtualClock(true);
    std::string u = url("aging", {{"Cache-Control", "max-age=60"}, {"ETag", "\"a1\""}});
    auto first = fetch(u);
    RunLoop::main().advance(50);
    EXPECT_EQ(fetch(u).body, first.body);
    EXPECT_EQ(hitsOf("aging"), 1);
    RunLoop::main().advance(20); // stale: asked with its ETag, answered "not modified"
    EXPECT_EQ(fetch(u).body, first.body);
    EXPECT_EQ(hitsOf("aging"), 2);
    EXPECT_EQ(conditionalOf("aging"), 1);
    RunLoop::main().advance(50); // the 304 made it fresh again
    EXPECT_EQ(fetch(u).body, first.body);
    EXPECT_EQ(hitsOf("aging"), 2);
}

TEST_F(URLCacheTest, RequestsCarryingACredentialAreNeverKept) {
    // Even replies that allow caching: a signed call has its own time and token, and a credential in a URL
    // must rest nowhere. The log masks the same names.
    struct Case {
        std::string name, query;
        bool kept;
    } cases[] = {
        {"signed", "1&uid=1001&time=1700000000&token=t0", false},
        {"openid", "1&mp_openid=o1", false},
        {"password", "1&user_pwd=p&passwd=q", false},
        {"sms", "1&mobile_code=123456", false},
        {"encoded-name", "1&%74oken=t1", false},
        {"plain", "1&uid=1001&page=2", true},
        {"lookalike", "1&tokens=3&my_token=4", true},
    };
    for (const auto& c : cases) {
        std::string u = url(c.name, {{"Cache-Control", "max-age=600"}, {"ETag", "\"e\""}}, c.query);
        fetch(u);
        auto second = fetch(u);
        // Refused replies are refetched in full (#2) and never revalidated, because nothing of
        // them was stored.
        EXPECT_EQ(second.body, "body of /r/" + c.name + (c.kept ? " #1" : " #2")) << c.name;
        EXPECT_EQ(hitsOf(c.name), c.kept ? 1 : 2) << c.name;
        EXPECT_EQ(conditionalOf(c.name), 0) << c.name;
        EXPECT_EQ(session.urlCache()->cachedReply(u).has_value(), c.kept) << c.name;
    }
    // Nothing of the refused ones on disk; what is there is for the owner only.
    size_t files = 0;
    for (auto& f : fs::directory_iterator(dir)) {
        ++files;
        std::ifstream in(f.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& c : cases)
            if (!c.kept) EXPECT_EQ(bytes.find(c.query), std::string::npos) << c.name;
        EXPECT_EQ(fs::status(f.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

// An entry in the older layout, with a signed address, plus a partial .tmp file. Opening a new
// cache over the folder must delete both, leaving zero usage and an empty folder.
TEST_F(URLCacheTest, EntriesOfTheEarlierLayoutGoWhenTheStoreOpens) {
    // Written before entries recorded their length, some with a signed address, readable by anyone.
    fs::create_directories(dir);
    const std::string old = "QURLCACHE1\nurl\thttp://127.0.0.1:1/r/x?uid=1&time=1700000000&token=t0\nstatus\t200\n"
                            "type\ttext/plain\nreq\t1.0\nresp\t1.0\nh\tcache-control\tmax-age=600\n\n{\"mobile\":\"139\"}";
    std::ofstream(dir / "0123456789abcdef0123456789abcdef", std::ios::binary) << old;
    std::ofstream(dir / "0123456789abcdef0123456789abcdef.tmp", std::ios::binary) << old.substr(0, 20);
    EXPECT_EQ(cache()->diskUsage(), 0u);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(URLCacheTest, TheDiskStoreOutlivesTheSessionAndSurvivesDamage) {
    std::string u = url("kept", {{"Cache-Control", "max-age=600"}});
    std::string first = fetch(u).body;
    {
        HttpSession later;
        later.setURLCache(cache());
        // A second session with a freshly opened cache over the same folder gets the stored body
        // while the hit count stays at 1.
        EXPECT_EQ(fetch(u, later).body, first);
        EXPECT_EQ(hitsOf("kept"), 1) << "read back from disk";
    }
    ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    const fs::path file = fs::directory_iterator(dir)->path();
    std::string whole;
    {
        std::ifstream in(file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An entry is header lines, one blank line, then the body. bodyAt is the first byte after the
    // blank line.
    const size_t bodyAt = whole.find("\n\n") + 2;
    ASSERT_EQ(whole.substr(bodyAt), first);
    // A damaged or cut entry is a miss: dropped, and the reply fetched again.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no header", "QURLCACHE2\nurl\tnonsense"},
        {"body cut short", whole.substr(0, whole.size() - 1)},
        {"body gone", whole.substr(0, bodyAt)},
        {"header cut", whole.substr(0, bodyAt - 2)},
        {"bytes added", whole + "x"},
        {"no length", std::string(whole).erase(whole.find("len\t"), whole.find('\n', whole.find("len\t")) + 1 - whole.find("len\t"))},
    };
    int hits = hitsOf("kept");
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        HttpSession later;
        later.setURLCache(cache());
        auto r = fetch(u, later);
        // Every damaged form is treated as a miss. The reply is fetched again with the next hit
        // number and written back whole.
        EXPECT_EQ(r.body, "body of /r/kept #" + std::to_string(++hits)) << c.name;
        EXPECT_EQ(hitsOf("kept"), hits) << c.name;
        std::ifstream in(file, std::ios::binary);
        std::string rewritten((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rewritten.substr(rewritten.find("\n\n") + 2), r.body) << c.name << ": stored anew, whole";
    }
}

TEST_F(URLCacheTest, StoresStayWithinTheirSizes) {
    // Replies of a few hundred bytes: each store holds some of the hundred, not all.
    auto small = cache(6000, 8000);
    session.setURLCache(small);
    for (int i = 0; i < 100; ++i) fetch(url("n" + std::to_string(i), {{"Cache-Control", "max-age=600"}}));
    EXPECT_LE(small->memoryUsage(), 6000u);
    EXPECT_GT(small->memoryUsage(), 0u);
    EXPECT_LE(small->diskUsage(), 8000u);
    EXPECT_GT(small->diskUsage(), 0u);
    std::uint64_t onDisk = 0;
    for (auto& f : fs::directory_iterator(dir)) onDisk += fs::file_size(f.path());
    // The reported disk usage equals the sum of the file sizes actually in the folder.
    EXPECT_EQ(onDisk, small->diskUsage());
    // The newest is kept, the oldest is gone.
    fetch(url("n99", {{"Cache-Control", "max-age=600"}}));
    fetch(url("n0", {{"Cache-Control", "max-age=600"}}));
    EXPECT_EQ(hitsOf("n99"), 1);
    EXPECT_EQ(hitsOf("n0"), 2);
}

TEST_F(URLCacheTest, ThePostOfAURLDropsItsStoredReply) {
    server.server().Post("/r/posted", [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
    fetch(url("posted", {{"Cache-Control", "max-age=600"}}));
    auto stored = session.urlCache()->cachedReply(url("posted", {{"Cache-Control", "max-age=600"}}));
    ASSERT_TRUE(stored);
    bool done = false;
    // A POST to the stored URL removes the stored reply, even though the POST's own reply is never
    // cached.
    session.postMultipart(stored->url, {{"a", "b"}}, {}, [&](const HttpResponse&) { done = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    EXPECT_FALSE(session.urlCache()->cachedReply(stored->url));
}

TEST_F(URLCacheTest, TheSharedSessionKeepsItsCacheUnderLibraryCaches) {
    auto shared = HttpSession::shared().urlCache();
    ASSERT_TRUE(shared);
    // The shared session's cache holds 10 MiB (10485760 bytes) in memory and 200 MiB (209715200
    // bytes) on disk.
    EXPECT_EQ(shared->memoryCapacity(), 10485760u);
    EXPECT_EQ(shared->diskCapacity(), 209715200u);
    // The home is changed after urlCache() was already obtained, yet the entry lands under the new
    // home. So the folder is not fixed by that earlier call.
    base::AppFolders::setHome(dir.string() + "-home");
    HttpResponse out;
    bool done = false;
    std::string u = url("shared", {{"Cache-Control", "max-age=600"}});
    HttpSession::shared().get(u, [&](const HttpResponse& r) {
        out = r;
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    EXPECT_FALSE(out.error);
    size_t files = 0;
    // Only regular files are counted, one for the single fetched reply.
    for (auto& f : fs::directory_iterator(dir.string() + "-home/Library/Caches/URLCache")) files += f.is_regular_file();
    EXPECT_EQ(files, 1u);
    base::AppFolders::setHome("");
    fs::remove_all(dir.string() + "-home");
}
