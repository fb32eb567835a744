/*
 * Checks how a signed request URL is built and how the signing key is chosen. The parameters plus
 * a time item are ordered by key, descending in UTF-16 code units. Values are percent-encoded on
 * the wire, while the token is the MD5 hex of the raw values joined in that order with the signing
 * key appended. The openid digests join a user id, the same key and the current second, and the
 * key comes from the environment only when it is sixteen printable characters.
 */
#include "service/HttpEncryptHelper.h"

#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "service/QBHttpManager.h"
#include "service/ServiceSettings.h"
#include "service/UserManager.h"
#include "ServiceTestSupport.h"

#include <regex>

namespace {

using base::Value;

// A fixed time keeps every URL and token the same from run to run.
constexpr long long kTime = 1765000000;

// Query items of a signed URL, decoded, in wire order.
base::QueryItems queryOf(const std::string& url) {
    auto q = url.find('?');
    return base::parseQuery(q == std::string::npos ? "" : url.substr(q + 1));
}

std::string keysOf(const base::QueryItems& items) {
    std::string out;
    for (const auto& [k, v] : items) out += (out.empty() ? "" : ",") + k;
    return out;
}

TEST(HttpEncryptHelper, SignsInDescendingKeyOrderWithTimeSortedInAndTokenLast) {
    Value p = {{"uid", 42}, {"refer", "ios"}};
    std::string url = HttpEncryptHelper::getEncryptedURL("http://h/channels/x?", p, kTime);
    // Descending order puts uid before time before refer, so the token is the MD5 of 42, the time
    // and ios joined, then the key.
    EXPECT_EQ(url.rfind("http://h/channels/x?uid=42&time=1765000000&refer=ios&token=", 0), 0u) << url;
    auto items = queryOf(url);
    EXPECT_EQ(keysOf(items), "uid,time,refer,token");
    EXPECT_EQ(items.back().second, base::md5Hex("421765000000ios" + service::signingKey()));
    EXPECT_TRUE(std::regex_match(items.back().second, std::regex("[0-9a-f]{32}")));
}

TEST(HttpEncryptHelper, KeyOrderIsUtf16CodeUnitOrder) {
    Value p = {{"page", "1"}, {"page_size", "10"}, {"refer", "ios"}, {"screenType", "1"}, {"Zed", "z"}, {"uid", "7"}};
    auto items = queryOf(HttpEncryptHelper::getEncryptedURL("http://h/p?", p, kTime));
    // Uppercase Z sorts below every lowercase key, so Zed comes last before the token, and page
    // sorts below page_size because it is its prefix.
    EXPECT_EQ(keysOf(items), "uid,time,screenType,refer,page_size,page,Zed,token");
}

TEST(HttpEncryptHelper, EncodesValuesInTheQueryButSignsThemRaw) {
    struct Case {
        std::string value;
        std::string onWire;
    };
    // A space becomes %20 and a plus becomes %2B, reserved characters are escaped, the unreserved
    // set is kept, and an empty value still writes kw= without leaving a ?& pair.
    const Case cases[] = {
        {"直播", "%E7%9B%B4%E6%92%AD"},
        {"a b+c", "a%20b%2Bc"},
        {"x&y=z?&#", "x%26y%3Dz%3F%26%23"},
        {"safe-_.~AZaz09", "safe-_.~AZaz09"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Value p = {{"kw", c.value}};
        std::string url = HttpEncryptHelper::getEncryptedURL("http://h/s?", p, kTime);
        EXPECT_NE(url.find("?time=1765000000&kw=" + c.onWire + "&token="), std::string::npos) << c.value << " " << url;
        EXPECT_EQ(queryOf(url).back().second, base::md5Hex("1765000000" + c.value + service::signingKey()));
        EXPECT_EQ(url.find("?&"), std::string::npos);
    }
}

TEST(HttpEncryptHelper, EmptyParametersGiveTimeAndToken) {
    std::string url = HttpEncryptHelper::getEncryptedURL("http://h/e?", Value::object(), kTime);
    EXPECT_EQ(url, "http://h/e?time=1765000000&token=" + base::md5Hex("1765000000" + service::signingKey()));
    // A null dictionary signs the same way.
    EXPECT_EQ(HttpEncryptHelper::getEncryptedURL("http://h/e?", Value(), kTime), url);
}

TEST(HttpEncryptHelper, CallerTimeIsReplacedByTheClock) {
    Value p = {{"time", "5"}};
    auto items = queryOf(HttpEncryptHelper::getEncryptedURL("http://h/t?", p, kTime));
    // A caller's time item is overwritten with the clock value, yet both items stay in the query,
    // so the time is signed twice.
    ASSERT_EQ(keysOf(items), "time,time,token");
    EXPECT_EQ(items[0].second, "1765000000");
    EXPECT_EQ(items[1].second, "1765000000");
    EXPECT_EQ(items[2].second, base::md5Hex("17650000001765000000" + service::signingKey()));
}

TEST(HttpEncryptHelper, NumbersSignAsTheirDecimalText) {
    Value p = {{"a", 3.5}, {"b", -2}};
    auto items = queryOf(HttpEncryptHelper::getEncryptedURL("http://h/n?", p, kTime));
    EXPECT_EQ(keysOf(items), "time,b,a,token");
    // Key b sorts above a, and numbers sign as their decimal text, so the values joined are -2
    // then 3.5.
    EXPECT_EQ(items.back().second, base::md5Hex("1765000000-23.5" + service::signingKey()));
}

TEST(HttpEncryptHelper, Md5TextForm) {
    EXPECT_EQ(HttpEncryptHelper::createMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The digest is taken over the text's UTF-8 bytes.
    EXPECT_EQ(HttpEncryptHelper::createMD5("中文"), base::md5Hex("\xe4\xb8\xad\xe6\x96\x87"));
}

class CredentialTest : public servicetest::ServiceTest {};

TEST_F(CredentialTest, OpenidDigestsUserKeyAndSeconds) {
    // The virtual clock keeps the second fixed across the calls. With no uid the user part is the
    // text (null), and a null temporary id signs the same way.
    base::RunLoop::main().useVirtualClock(true);
    std::string seconds = std::to_string(HttpEncryptHelper::currentTime());
    EXPECT_EQ(QBHttpManager::getOpenid(), base::md5Hex("(null)" + service::signingKey() + seconds));
    UserManager::setUid("10001");
    EXPECT_EQ(QBHttpManager::getOpenid(), base::md5Hex("10001" + service::signingKey() + seconds));
    EXPECT_EQ(QBHttpManager::getTempOpenid("77"), base::md5Hex("77" + service::signingKey() + seconds));
    EXPECT_EQ(QBHttpManager::getTempOpenid(Value()), base::md5Hex("(null)" + service::signingKey() + seconds));
}

TEST(ServiceSettings, SigningKeyMustBeSixteenPrintableCharacters) {
    EXPECT_TRUE(service::isValidSigningKey(service::kDefaultSigningKey));
    EXPECT_TRUE(service::isValidSigningKey("0123456789abcdef"));
    // Five characters, a control character and seventeen characters are all rejected.
    EXPECT_FALSE(service::isValidSigningKey("short"));
    EXPECT_FALSE(service::isValidSigningKey("0123456789abcde\x01"));
    EXPECT_FALSE(service::isValidSigningKey("0123456789abcdefg"));
}

TEST(ServiceSettings, SigningKeyFromTheEnvironment) {
    // The variable is restored after the test. A rejected key falls back to the default without
    // the rejected text appearing in the log, and an unset variable also gives the default.
    servicetest::ScopedEnv pinned("QUIBRA_SIGNING_KEY", nullptr);
    ::setenv("QUIBRA_SIGNING_KEY", "ABCDEFGHIJKLMNOP", 1);
    EXPECT_EQ(service::signingKey(), "ABCDEFGHIJKLMNOP");
    ::setenv("QUIBRA_SIGNING_KEY", "bad", 1);
    {
        base::LogCapture log;
        EXPECT_EQ(service::signingKey(), service::kDefaultSigningKey);
        EXPECT_FALSE(log.contains("bad"));
    }
    ::unsetenv("QUIBRA_SIGNING_KEY");
    EXPECT_EQ(service::signingKey(), service::kDefaultSigningKey);
}

} // namespace
