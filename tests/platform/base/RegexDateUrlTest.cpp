/*
 * Checks three text helpers against fixed inputs: regex matching that reports positions in UTF-16
 * code units, date formatting and parsing in a zone given by argument, by environment or by
 * process default, and URL escaping, query building and parsing. Each test builds its inputs
 * inline and compares exact outputs, so a changed expectation records a changed rule in the
 * helpers. The date test changes process-wide zone state and clears it again before it returns.
 */
#include "platform/base/DateFormat.h"
#include "platform/base/Regex.h"
#include "platform/base/Url.h"

#include <gtest/gtest.h>

using base::Range;
using base::Regex;

TEST(RegexTest, MatchesCarryUtf16RangesAndGroups) {
    Regex emoji("\\[f:(\\d+)\\]");
    ASSERT_TRUE(emoji.isValid());
    // The emoji is a surrogate pair (two UTF-16 units) and 好 is one, so "[f:12]" starts at unit 3
    // and spans 6. Its group "12" starts at 3+3=6 with length 2, and the second match starts at
    // 3+6+1=10.
    std::string text = "😀好[f:12]x[f:3]";
    auto ms = emoji.matches(text);
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0].range(), (Range{3, 6}));
    EXPECT_EQ(ms[0].text(), "[f:12]");
    EXPECT_EQ(ms[0].text(1), "12");
    EXPECT_EQ(ms[0].rangeAt(1), (Range{6, 2}));
    EXPECT_EQ(ms[1].text(1), "3");
    // utf16Substring takes the same unit ranges, so a match range cuts the original string back to
    // the matched text.
    EXPECT_EQ(base::utf16Substring(text, ms[1].range()), "[f:3]");
    EXPECT_EQ(emoji.numberOfMatches("none"), 0u);

    Regex optional("a(b)?c");
    auto m = optional.firstMatch("xac");
    ASSERT_TRUE(m);
    // A group that took no part in the match gives a not-found range and empty text rather than
    // failing.
    EXPECT_FALSE(m->rangeAt(1).found());
    EXPECT_EQ(m->text(1), "");

    int seen = 0;
    // Setting stop in the callback ends enumeration after the first of the two matches.
    emoji.enumerateMatches(text, [&](const base::RegexMatch&, bool& stop) { ++seen, stop = true; });
    EXPECT_EQ(seen, 1);
}

TEST(RegexTest, ReplaceAllAndInvalidPatterns) {
    EXPECT_EQ(Regex::replaceAll("Hello HELLO hello", "hello", "hi", Regex::CaseInsensitive), "hi hi hi");
    // Without CaseInsensitive only the exact-case "hello" is replaced.
    EXPECT_EQ(Regex::replaceAll("Hello hello", "hello", "hi"), "Hello hi");
    EXPECT_EQ(Regex::replaceAll("a1b22", "(\\d+)", "<$1>"), "a<1>b<22>");
    // "$1" inserts group 1 of each match, while a backslash makes the dollar literal.
    EXPECT_EQ(Regex::replaceAll("price 5", "\\d", "\\$"), "price $");
    EXPECT_EQ(Regex::replaceAll("abc", "b", "$9"), "abc"); // bad template: text unchanged

    // An unbalanced pattern still constructs: it reports invalid with a message, matches nothing,
    // and replaceAll returns the input unchanged.
    Regex bad("([unclosed");
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_TRUE(bad.matches("anything").empty());
    EXPECT_EQ(bad.replaceAll("anything", "x"), "anything");
}

TEST(DateFormatTest, FormatsInTheDefaultOrAGivenZone) {
    // Clearing both the set default and QUIBRA_TZ leaves the built-in default, Asia/Shanghai
    // (UTC+8).
    base::setDefaultTimeZone({});
    ::unsetenv("QUIBRA_TZ");
    EXPECT_EQ(base::defaultTimeZone(), "Asia/Shanghai");
    const double t = 1700000000; // 2023-11-14 22:13:20 UTC
    struct Case {
        const char *pattern, *zone, *want;
    } cases[] = {
        {"yyyy-MM-dd HH:mm", "", "2023-11-15 06:13"},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "2023-11-14 22:13:20"},
        {"MM月dd日 HH:mm", "", "11月15日 06:13"},
        {"HH:mm", "America/New_York", "17:13"},
    };
    // An empty zone means the default: 22:13 UTC plus 8 hours is 06:13 on the 15th, and New York
    // in mid-November is UTC-5, giving 17:13.
    for (auto& c : cases) EXPECT_EQ(base::formatDate(t, c.pattern, c.zone), c.want) << c.pattern;

    ::setenv("QUIBRA_TZ", "UTC", 1);
    // With no zone argument, QUIBRA_TZ set to UTC is used, so the result is the UTC time 22:13.
    EXPECT_EQ(base::formatDate(t, "HH:mm"), "22:13");
    ::unsetenv("QUIBRA_TZ");
    // Once the variable is unset, a zone set here is used: Paris in November is UTC+1, so 23:13.
    base::setDefaultTimeZone("Europe/Paris");
    EXPECT_EQ(base::formatDate(t, "HH:mm"), "23:13");
    base::setDefaultTimeZone({});
}

TEST(DateFormatTest, ParsesOnlyWhatMatches) {
    // The pattern has no seconds, so the parsed time in the default zone is the start of the
    // minute, 20 seconds before 1700000000.
    EXPECT_EQ(base::parseDate("2023-11-15 06:13", "yyyy-MM-dd HH:mm"), 1700000000 - 20);
    EXPECT_FALSE(base::parseDate("15/11/2023", "yyyy-MM-dd"));
    // Trailing text fails the parse, as do a different layout and empty input.
    EXPECT_FALSE(base::parseDate("2023-11-15 extra", "yyyy-MM-dd"));
    EXPECT_FALSE(base::parseDate("", "yyyy"));
}

TEST(UrlTest, PercentEncodingAndQueries) {
    EXPECT_EQ(base::percentEncode("aZ09-._~"), "aZ09-._~");
    // Unreserved characters pass through, and everything else, each UTF-8 byte of the last
    // character included, becomes an uppercase %XX escape.
    EXPECT_EQ(base::percentEncode("a b&c=d+e?f#g/晶"), "a%20b%26c%3Dd%2Be%3Ff%23g%2F%E6%99%B6");
    // A "+" stays a plus unless the second argument asks for form decoding.
    EXPECT_EQ(base::percentDecode("a%20b%2B+"), "a b++");
    EXPECT_EQ(base::percentDecode("a+b", true), "a b");
    // A lone %, a short escape or non-hex digits give an empty result instead of partial text.
    for (const char* bad : {"%", "%2", "%zz", "ab%G1"}) EXPECT_FALSE(base::percentDecode(bad)) << bad;

    base::QueryItems items = {{"cid", "12"}, {"word", "a&b=c"}, {"empty", ""}};
    std::string q = base::buildQuery(items);
    // Values are escaped so that & and = inside them cannot split items, and an empty value keeps
    // its "=".
    EXPECT_EQ(q, "cid=12&word=a%26b%3Dc&empty=");
    EXPECT_EQ(base::parseQuery(q), items);
    // parseQuery is lenient: an undecodable value is kept raw, the empty segment from "&&" is
    // skipped, and a key without "=" gets an empty value.
    EXPECT_EQ(base::parseQuery("a=%zz&&b"), (base::QueryItems{{"a", "%zz"}, {"b", ""}}));
    // Exactly one slash ends up between base and path, whether both sides or neither side had one.
    EXPECT_EQ(base::joinUrl("http://h/", "/api/x"), "http://h/api/x");
    EXPECT_EQ(base::joinUrl("http://h", "api"), "http://h/api");
}

TEST(UrlTest, ParsesGoodUrlsAndRefusesBadOnes) {
    // The scheme and host are lowercased, while the user info keeps its case and the path keeps
    // its escapes.
    auto u = base::Url::parse("HTTP://User@Example.COM:8080/a/b%20c?x=1&y=2#frag");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "http");
    EXPECT_EQ(u->userInfo, "User");
    EXPECT_EQ(u->host, "example.com");
    EXPECT_EQ(u->port, 8080);
    EXPECT_EQ(u->path, "/a/b%20c");
    EXPECT_EQ(u->query, "x=1&y=2");
    EXPECT_EQ(u->fragment, "frag");
    EXPECT_EQ(u->queryItems().size(), 2u);

    struct Good {
        const char *text, *host;
        int effectivePort;
    } good[] = {
        {"rtmp://127.0.0.1/live/key", "127.0.0.1", 1935},
        {"https://h", "h", 443},
        {"ws://[::1]:9000/x", "::1", 9000},
        {"http://h?q", "h", 80},
    };
    // effectivePort falls back on the scheme's default (rtmp 1935, https 443, http 80) when no
    // port is written, and an IPv6 host is stored without brackets that toString puts back.
    for (auto& g : good) {
        auto p = base::Url::parse(g.text);
        ASSERT_TRUE(p) << g.text;
        EXPECT_EQ(p->host, g.host);
        EXPECT_EQ(p->effectivePort(), g.effectivePort);
    }
    EXPECT_EQ(base::Url::parse("ws://[::1]:9000/x")->toString(), "ws://[::1]:9000/x");

    // Refused inputs include a missing scheme or host, a scheme starting with a digit or holding a
    // space, a port that is 0, above 65535, non-numeric or empty, an unclosed bracket, and a space
    // or newline inside.
    for (const char* bad : {"", "nohost", "http://", "http://:80/", "://h", "1http://h", "http://h:0",
                            "http://h:65536", "http://h:12ab", "http://h:", "http://[::1/x", "http://a b/",
                            "http://h/\n", "ht tp://h"})
        EXPECT_FALSE(base::Url::parse(bad)) << bad;
}
