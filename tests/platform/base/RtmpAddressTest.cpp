// What is read as an RTMP address, and why the rest is not: librtmp takes anything after a space as its own options.
#include "platform/base/RtmpAddress.h"

#include <gtest/gtest.h>

#include <string>

// An address is read as scheme, host, an optional port, the app as the first path segment and the
// stream as everything after it, query included. A port of 0 in the table means none was written.
TEST(RtmpAddress, ReadsAnAddressWholeAndNothingElse) {
    struct Parts {
        std::string scheme, host;
        int port;
        std::string app, stream;
    };
    struct Accepted {
        std::string text;
        Parts address;
    };
    // Only the scheme is lowercased, so the host keeps its case, and "inst/cam" shows that further
    // slashes belong to the stream.
    const Accepted accepted[] = {
        {"rtmp://127.0.0.1:1935/live/cam", {"rtmp", "127.0.0.1", 1935, "live", "cam"}},
        {"rtmp://push.example.com/live/10001_cn?auth_key=1-0-0-ab&x=y",
         {"rtmp", "push.example.com", 0, "live", "10001_cn?auth_key=1-0-0-ab&x=y"}},
        {"RTMPS://Edge-1.example.com:443/app/inst/cam", {"rtmps", "Edge-1.example.com", 443, "app", "inst/cam"}},
        // librtmp decodes the stream's escapes after it has split the options off at the first space: an escaped
        // space stays in the stream's name.
        {"rtmp://h/live/two%20words", {"rtmp", "h", 0, "live", "two%20words"}},
    };
    for (const auto& [text, expected] : accepted) {
        SCOPED_TRACE(text);
        std::string why;
        // why is filled on refusal, so it is printed here to explain an unexpected one.
        const auto address = base::readRtmpAddress(text, &why);
        ASSERT_TRUE(address) << why;
        EXPECT_EQ(address->scheme, expected.scheme);
        EXPECT_EQ(address->host, expected.host);
        EXPECT_EQ(address->port, expected.port);
        EXPECT_EQ(address->app, expected.app);
        EXPECT_EQ(address->stream, expected.stream);
        // The text kept is the input itself, with no escapes decoded.
        EXPECT_EQ(address->text, text);
    }

    struct Refused {
        std::string text;
        const char* why;
    };
    // A host of 256 characters is refused as one librtmp cannot read.
    const std::string longHost(256, 'h');
    // The NUL row is built with its length of 27 so the string keeps the NUL and the options after
    // it, and "c\x01" "am" is split so the hex escape cannot swallow the "a". The port 193500 is
    // refused as not a number, while 0 and 65536 are read as numbers and refused for their range.
    const Refused refused[] = {
        {"rtmp://h/live/cam swfUrl=http://127.0.0.1/a.swf swfVfy=1", "whitespace or a control character in it"},
        {"rtmp://h/live/cam\tsocks=127.0.0.1:1080", "whitespace or a control character in it"},
        {"rtmp://h/live/cam\nswfVfy=1", "whitespace or a control character in it"},
        {"rtmp://h/live/c\x01" "am", "whitespace or a control character in it"},
        {"rtmp://h/live/cam\x7f", "whitespace or a control character in it"},
        {std::string("rtmp://h/live/cam\0 swfVfy=1", 27), "whitespace or a control character in it"},
        {"rtmp://h/live/cam%0Aswf", "an escaped control character"},
        {"rtmp://h/live/cam%00", "an escaped control character"},
        {"rtmp://h/live/cam%2", "a broken %-escape"},
        {"rtmp://h/live/cam%zz", "a broken %-escape"},
        {"rtmp://h/live/c\xc3\xa1m", "a character no URL holds"},
        {"rtmp://h/live/c\"am", "a character no URL holds"},
        {"rtmp://h/live/c\\am", "a character no URL holds"},
        {"", "no scheme"},
        {"rtmp:/h/live/cam", "no scheme"},
        {"http://h/live/cam", "a scheme other than rtmp or rtmps"},
        {"rtmpt://h/live/cam", "a scheme other than rtmp or rtmps"},
        {"rtmp://h", "no app and stream"},
        {"rtmp://h/live", "no app and stream"},
        {"rtmp://h/live/", "no app and stream"},
        {"rtmp://h//cam", "no app and stream"},
        {"rtmp:///live/cam", "no host librtmp reads"},
        {"rtmp://user@h/live/cam", "no host librtmp reads"},
        {"rtmp://[::1]:1935/live/cam", "no host librtmp reads"},
        {"rtmp://" + longHost + "/live/cam", "no host librtmp reads"},
        {"rtmp://h:/live/cam", "a port that is not a number"},
        {"rtmp://h:19x5/live/cam", "a port that is not a number"},
        {"rtmp://h:193500/live/cam", "a port that is not a number"},
        {"rtmp://h:0/live/cam", "a port out of range"},
        {"rtmp://h:65536/live/cam", "a port out of range"},
    };
    // The reason must match word for word, so each row pins down which check refuses that input
    // first.
    for (const auto& [text, reason] : refused) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(base::readRtmpAddress(text, &why));
        EXPECT_EQ(why, reason);
    }
}

// A line of the service may end in a newline, or carry spaces around the address: they are cut off, and what goes to
// the library is the address alone. Whitespace left inside, after the ends are cut off, is still refused.
TEST(RtmpAddress, WhitespaceAtItsEndsIsCutOffAndNowhereElse) {
    const std::string plain = "rtmp://127.0.0.1:1935/live/cam";
    struct Ends {
        std::string before, after;
    };
    // Every mix of spaces, tabs, CRs and LFs at either end reduces to the same address.
    const Ends ends[] = {
        {"", " "},   {"", "\t"},   {"", "\r"}, {"", "\n"},        {"", "\r\n"},
        {" ", ""},   {"\t", ""},   {"\n", ""}, {"\r\n\t ", ""}, {" \t\r\n ", "\n\n\t \r"},
    };
    for (const auto& [before, after] : ends) {
        const std::string text = before + plain + after;
        SCOPED_TRACE(text);
        std::string why;
        const auto address = base::readRtmpAddress(text, &why);
        ASSERT_TRUE(address) << why;
        // text holds the trimmed address, which is what goes to the library, not the input line.
        EXPECT_EQ(address->text, plain);
        EXPECT_EQ(address->host, "127.0.0.1");
        EXPECT_EQ(address->port, 1935);
        EXPECT_EQ(address->app, "live");
        EXPECT_EQ(address->stream, "cam");
    }

    struct Refused {
        std::string text;
        const char* why;
    };
    // Trimming comes before the checks, so options after inner whitespace still refuse the whole
    // line. \v and \f are not trimmed and count as control characters, and the row ending in
    // "\n\0" ends on a NUL, which is not trimmed either. Input of whitespace alone trims to
    // nothing and is refused for having no scheme.
    const Refused refused[] = {
        {plain + " swfUrl=http://127.0.0.1/a.swf swfVfy=1\n", "whitespace or a control character in it"},
        {"\n" + plain + " swfUrl=http://127.0.0.1/a.swf swfVfy=1", "whitespace or a control character in it"},
        {" " + plain + "\tsocks=127.0.0.1:1080 ", "whitespace or a control character in it"},
        {"rtmp://127.0.0.1:1935/live/c am\r\n", "whitespace or a control character in it"},
        {"rtmp://127.0.0.1:1935/live/cam\n \nswfVfy=1", "whitespace or a control character in it"},
        // Only spaces, tabs, CRs and LFs are cut off.
        {plain + "\v", "whitespace or a control character in it"},
        {plain + "\f\n", "whitespace or a control character in it"},
        {std::string("\n") + plain + std::string("\n\0", 2), "whitespace or a control character in it"},
        {" ", "no scheme"},
        {" \t\r\n", "no scheme"},
    };
    for (const auto& [text, reason] : refused) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(base::readRtmpAddress(text, &why));
        EXPECT_EQ(why, reason);
    }
}
