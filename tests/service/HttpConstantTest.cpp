/*
 * Checks that each API URL is the configured base with its trailing slash dropped, then the path,
 * then a question mark, so query items can follow directly. Some endpoint pairs share one URL, and
 * an empty base with the environment variable unset falls back to the local sandbox address on
 * port 18080.
 */
#include "service/HttpConstant.h"

#include "ServiceTestSupport.h"

namespace {

TEST(HttpConstant, UrlsAreBaseThenPathThenQuestionMark) {
    servicetest::ScopedApiBase api("http://127.0.0.1:9/");
    EXPECT_EQ(HttpConstant::baseURL(), "http://127.0.0.1:9");
    EXPECT_EQ(HttpConstant::get_api_getUpdate(), "http://127.0.0.1:9/channels/getUpdate?");
    EXPECT_EQ(HttpConstant::get_api_get_games(), "http://127.0.0.1:9/User/get_games?");
    EXPECT_EQ(HttpConstant::get_api_setSubGame(), "http://127.0.0.1:9/User/setSubGame?");
    EXPECT_EQ(HttpConstant::get_api_notifyApplePay(), "http://127.0.0.1:9/Notifypay/notifyApplePay?");
    EXPECT_EQ(HttpConstant::get_api_getUserInfo(), "http://127.0.0.1:9/user/getUserinfo?");
    EXPECT_EQ(HttpConstant::get_api_channelpage(), HttpConstant::get_api_channelPageWithCid());
    EXPECT_EQ(HttpConstant::get_api_userFindPwdWithPhone(), HttpConstant::get_api_userFindPwdWithEmail());
    EXPECT_EQ(HttpConstant::get_api_getToken(), "http://127.0.0.1:9/user/getToken?");
    EXPECT_EQ(HttpConstant::get_api_sendMsg(), "http://127.0.0.1:9/user/sendmsg?");
}

TEST(HttpConstant, DefaultsToTheSandboxAddress) {
    servicetest::ScopedApiBase api("");
    ::unsetenv("QUIBRA_API_BASE");
    EXPECT_EQ(HttpConstant::get_api_channelDetail(), "http://127.0.0.1:18080/channels/channelDetail?");
}

} // namespace
