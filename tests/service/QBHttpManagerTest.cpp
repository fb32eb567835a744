// Every endpoint operation against the service double: exact method, path, signed query and form
// fields, and a reply the sandbox accepts.
#include "service/QBHttpManager.h"

#include "platform/base/Crypto.h"
#include "platform/base/Utf16.h"
#include "SandboxApi.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"
#include "service/ServiceSettings.h"
#include "service/UserManager.h"
#include "RawHttpServer.h"
#include "ServiceTestSupport.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {

using base::Value;
using Fields = std::multimap<std::string, std::string>;
using CB = QBHttpCallback;

// "k=v,k2=v2": "@U" is the credential of the stored user, "@T:<uid>" that of the given uid.
Fields fields(const std::string& spec) {
    // Splits on commas, then at the first '=', so a value may contain more '='
    // (receipt_data=cmVjZWlwdA== keeps both trailing signs) but no commas; empty items are
    // skipped.
    Fields out;
    std::stringstream in(spec);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.emplace(item.substr(0, item.find('=')), item.substr(item.find('=') + 1));
    return out;
}

std::string openid(const std::string& uid) {
    // MD5 hex of uid, signing key and the current time in decimal; it only matches the client's
    // value when both read the same clock, which the virtual clock in SetUp ensures.
    return base::md5Hex(uid + service::signingKey() + std::to_string(HttpEncryptHelper::currentTime()));
}

Fields resolve(Fields f) {
    for (auto& [k, v] : f) {
        // With no stored uid the credential is made from the text "(null)".
        if (v == "@U") v = openid(UserManager::getUid().empty() ? "(null)" : UserManager::getUid());
        else if (v.rfind("@T:", 0) == 0) v = openid(v.substr(3));
    }
    return f;
}

std::string dump(const Fields& f) {
    // A multimap iterates in key order, so comparing dumps ignores the order in which fields were
    // sent while still counting duplicates.
    std::string out;
    for (const auto& [k, v] : f) out += k + "=" + v + " ";
    return out;
}

struct Row {
    const char* name;
    // Issues the operation with the callback perform provides.
    std::function<void(CB)> call;
    const char* method;
    const char* path;
    const char* query;  // besides time and token
    const char* form;   // POST only
    // Most rows expect status 1; rows that need a code, challenge or receipt the sandbox never
    // issued expect 0.
    int status = 1;     // expected envelope status; -1: any envelope
};

const std::string kImage = "\x89PNG\r\n\x1a\nimage";

std::vector<Row> rows() {
    using M = QBHttpManager;
    const std::string img = base::base64Encode(kImage);
    // Row keeps a raw pointer to imgForm's characters, so the string is static to outlive rows();
    // each call rebuilds the same content.
    static std::string imgForm;
    imgForm = "head_img=" + img;
    return {
        {"getUpdate", [](CB cb) { M::getUpdate(cb); }, "GET", "/channels/getUpdate", "refer=ios", ""},
        {"getBannerImages", [](CB cb) { M::getBannerImages(cb); }, "GET", "/channels/getBanner", "refer=ios", ""},
        {"getHomeRecommend", [](CB cb) { M::getHomeRecommend(cb); }, "GET", "/channels/getRecmmend", "refer=ios", ""},
        {"getHomeRecGames", [](CB cb) { M::getHomeRecGames(cb); }, "GET", "/channels/get_rec_games", "refer=ios", ""},
        {"getGameList", [](CB cb) { M::getGameList(cb); }, "GET", "/channels/getGameList", "refer=ios", ""},
        {"getUserGames", [](CB cb) { M::getUserGames(cb); }, "GET", "/User/get_games", "uid=10001,mp_openid=@U,refer=ios", ""},
        {"getChannelpage", [](CB cb) { M::getChannelpage(2, cb); }, "GET", "/channels/channelpage", "page=2,refer=ios", ""},
        {"getChannelpageWithGid", [](CB cb) { M::getChannelpageWithGid(3, 1, cb); }, "GET", "/channels/channelpage",
         "gid=3,page=1,refer=ios", ""},
        {"getUserInfoWithUid", [](CB cb) { M::getUserInfoWithUid("10002", cb); }, "GET", "/user/getUserinfo",
         "uid=10002,mp_openid=@U,refer=ios", ""},
        {"getUserLoginWithUsername", [](CB cb) { M::getUserLoginWithUsername("zeririro", "e14fcd72fc01736928c70c08a0328de5", cb); },
         "POST", "/userlogin/user_login", "", "username=zeririro,passwd=e14fcd72fc01736928c70c08a0328de5,refer=ios"},
        {"getUserRegistWithNickname",
         [](CB cb) { M::getUserRegistWithNickname("新人", "pw1", "pw1", "86", "13700000000", "123456", cb); }, "POST",
         "/userlogin/user_reg", "",
         "nick_name=新人,user_pwd=pw1,confirm_pwd=pw1,areacode=86,mobile=13700000000,mobile_code=123456,refer=ios",
         0},  // no code was sent to that number
        {"getUserSubGameWithGids", [](CB cb) { M::getUserSubGameWithGids("1|2", cb); }, "GET", "/User/setSubGame",
         "gids=1|2,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getEditPasswordWithOldPwd", [](CB cb) { M::getEditPasswordWithOldPwd("e14fcd72fc01736928c70c08a0328de5", "123456", "123456", cb); },
         "POST", "/user/edit_passwd", "",
         "old_pwd=e14fcd72fc01736928c70c08a0328de5,new_pwd=123456,confirm_pwd=123456,uid=10001,mp_openid=@U,refer=ios"},
        {"postUserChecknickname", [](CB cb) { M::postUserChecknickname("新名字", "10001", cb); }, "POST",
         "/user/checknickname", "nick_name=新名字,uid=10001,mp_openid=@T:10001,refer=ios",
         "nick_name=新名字,uid=10001,mp_openid=@T:10001,refer=ios"},
        {"postUserUploadheadImg", [](CB cb) { M::postUserUploadheadImg(kImage, cb); }, "POST", "/user/uploadMobileImg",
         "uid=10001,mp_openid=@U,refer=ios", imgForm.c_str()},
        {"getGeetResponseStrWithCookied", [](CB cb) { M::getGeetResponseStrWithCookied("ck1", cb); }, "GET",
         "/channels/geet_response_str", "qbCookieId=ck1,refer=ios", ""},
        {"getGeetSecondChecking", [](CB cb) { M::getGeetSecondCheckingWithGeetest_challenge("c", "v", "s", "ck1", cb); },
         "POST", "/channels/geet_success_validate", "qbCookieId=ck1,refer=ios",
         "geetest_challenge=c,geetest_validate=v,geetest_seccode=s", 0},  // not a solved challenge
        {"getCheckSingleFieldWithMobile", [](CB cb) { M::getCheckSingleFieldWithMobile("13600000000", "86", cb); },
         "GET", "/userlogin/checkSingleField", "mobile=13600000000,areacode=86,ac=mobile,refer=ios", ""},
        {"getCheckSingleFieldWithValidateMobile",
         [](CB cb) { M::getCheckSingleFieldWithValidateMobile("13600000000", "86", cb); }, "GET",
         "/userlogin/checkSingleField", "mobile=13600000000,areacode=86,ac=mobile,functype=bind_mobile,refer=ios", ""},
        {"getMobileCodeWithNumber", [](CB cb) { M::getMobileCodeWithNumber("13600000000", "86", cb); }, "GET",
         "/userlogin/mobilePostApi", "mobile=13600000000,areacode=86,refer=ios", ""},
        {"getMobileCodeWithBindMobile", [](CB cb) { M::getMobileCodeWithBindMobile("13600000000", "86", cb); }, "GET",
         "/userlogin/mobilePostApi", "mobile=13600000000,areacode=86,type=bindmobile,refer=ios", ""},
        {"getMobileCodeWithGetBackPwd", [](CB cb) { M::getMobileCodeWithGetBackPwd("13600000000", "86", cb); }, "GET",
         "/userlogin/mobilePostApi", "mobile=13600000000,areacode=86,type=pwd,refer=ios", ""},
        {"getChannelDetailWithCid", [](CB cb) { M::getChannelDetailWithCid("3001", cb); }, "GET",
         "/channels/channelDetail", "cid=3001,post_data=1,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getGiftInfoWithCid", [](CB cb) { M::getGiftInfoWithCid("3001", cb); }, "GET", "/channels/getGiftInfo",
         "cid=3001,uid=10001,mp_openid=@U,refer=ios", ""},
        {"sendGiftWithCid", [](CB cb) { M::sendGiftWithCid("3001", "2", 1, cb); }, "GET", "/user/sendGift",
         "cid=3001,gift=2,t_count=1,pos=1,data=gift,msg_level=channel,msg_type=gift,uid=10001,mp_openid=@U,refer=ios", ""},
        {"sendFreeBeanWithCid", [](CB cb) { M::sendFreeBeanWithCid("3002", "20002", cb); }, "POST", "/user/sendFreeBean",
         "", "cid=3002,cuid=20002,freebean_num=10,uid=10001,mp_openid=@U,refer=ios"},
        {"getSearchListWithContent", [](CB cb) { M::getSearchListWithContent("房间 2", 2, cb); }, "POST",
         "/channels/getSearchList", "", "kw=房间 2,total_page=2,refer=ios"},
        {"getEditRoomInfoWithChannel", [](CB cb) { M::getEditRoomInfoWithChannel("新标题", cb); }, "POST",
         "/user/editRoomInfo", "", "channel=新标题,uid=10001,mp_openid=@U,refer=ios"},
        {"getUpdateOutdoorLiveWithScreenType", [](CB cb) { M::getUpdateOutdoorLiveWithScreenType(2, cb); }, "GET",
         "/user/updateOutdoorLive", "cid=3001,screenType=2,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getApplePrepayWithCount", [](CB cb) { M::getApplePrepayWithCount("6", "60晶币", cb); }, "GET",
         "/memberpayIOS/generateAppleOrder", "number=6,content=60晶币,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getApplePayWithOrderID", [](CB cb) { M::getApplePayWithOrderID("QB-T", "cmVjZWlwdA==", cb); }, "POST",
         "/Notifypay/notifyApplePay", "mp_openid=@U,refer=ios", "apple_orderid=QB-T,receipt_data=cmVjZWlwdA==,uid=10001",
         0},  // a receipt the store never signed is refused
        {"getUserExchangePayWithMoney", [](CB cb) { M::getUserExchangePayWithMoney("1", cb); }, "GET",
         "/user/exchangePay", "money=1,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserFindPwdWithPhoneNum",
         [](CB cb) { M::getUserFindPwdWithPhoneNum("13800000001", "123456", "86", "123456", "123456", cb); }, "POST",
         "/userlogin/findPwd", "",
         "mobile=13800000001,mobile_yzm=123456,areacode=86,tel_pwd=123456,tel_pwd2=123456,act=save_mobile,refer=ios",
         0},  // no code was sent
        {"getUserFindPwdWithEmail", [](CB cb) { M::getUserFindPwdWithEmail("a@b.c", cb); }, "GET", "/userlogin/findPwd",
         "email=a@b.c,act=send_email,refer=ios", ""},
        {"getDoSubscribeWithCid", [](CB cb) { M::getDoSubscribeWithCid("3002", "20002", cb); }, "GET",
         "/user/doSubscribe", "channel_id=3002,channel_uid=20002,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getLiveRoomRecommendWithCid", [](CB cb) { M::getLiveRoomRecommendWithCid("3001", "1", cb); }, "GET",
         "/channels/getRec", "cid=3001,gid=1,refer=ios", ""},
        {"getRankListAllWithCid", [](CB cb) { M::getRankListAllWithCid("3001", cb); }, "GET", "/channels/getRankListAll",
         "cid=3001,refer=ios", ""},
        {"getRankListWeakWithCid", [](CB cb) { M::getRankListWeakWithCid("3001", cb); }, "GET",
         "/channels/getRankListWeek", "cid=3001,refer=ios", ""},
        {"getUserAllTaskStatWithCallback", [](CB cb) { M::getUserAllTaskStatWithCallback(cb); }, "GET",
         "/task/getAllTaskStat", "uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserSignInWithCallback", [](CB cb) { M::getUserSignInWithCallback(cb); }, "GET", "/user/userSignIn",
         "uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserTaskFreeBeanWithTaskid", [](CB cb) { M::getUserTaskFreeBeanWithTaskid("2", cb); }, "GET",
         "/task/getTaskFreeBean", "task_id=2,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserSettingWithNickname", [](CB cb) { M::getUserSettingWithNickname("昵称", kImage, cb); }, "POST",
         "/user/userSetting", "nick_name=昵称,uid=10001,mp_openid=@U,refer=ios", imgForm.c_str()},
        {"getUserMessageListWithPage", [](CB cb) { M::getUserMessageListWithPage(1, cb); }, "GET",
         "/user/getMessageList", "page=1,page_size=10,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserAnchorWithPage", [](CB cb) { M::getUserAnchorWithPage(3, cb); }, "GET", "/user/anchor",
         "uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUsersSubscribeWithPage", [](CB cb) { M::getUsersSubscribeWithPage(1, cb); }, "GET",
         "/user/getUsersSubscribe", "page=1,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserShowMemberrechargeRecordWithYear",
         [](CB cb) { M::getUserShowMemberrechargeRecordWithYear("2026", "12", cb); }, "GET",
         "/user/showMemberrechargeRecord", "year=2026,month=12,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserShowMemberpayRecordWithYear",
         [](CB cb) { M::getUserShowMemberpayRecordWithYear("2026", "11", "1", cb); }, "GET", "/user/showMemberpayRecord",
         "year=2026,month=11,bizhong=1,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getMinTaskGetWithKey", [](CB cb) { M::getMinTaskGetWithKey("1", "3001", cb); }, "GET", "/task/minTaskGet",
         "key=1,cid=3001,min_task_data=1,post_data=1,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getRecentWatchingWithCids", [](CB cb) { M::getRecentWatchingWithCids("3001", cb); }, "GET",
         "/channels/getChannelIsLive", "cids=3001,refer=ios", ""},
        {"getGuanzhuWithPage", [](CB cb) { M::getGuanzhuWithPage(1, cb); }, "GET", "/user/getGuanzhu",
         "page=1,uid=10001,mp_openid=@U,refer=ios", ""},
        {"setGuanzhuWithCid", [](CB cb) { M::setGuanzhuWithCid("3002", "0", cb); }, "GET", "/user/setGuanzhu",
         "cid=3002,is_send=0,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getSubmitFeedbackWithContent", [](CB cb) { M::getSubmitFeedbackWithContent("卡顿", "qq:1", cb); }, "POST",
         "/user/submitFeedback", "", "content=卡顿,way=qq:1,uid=10001,mp_openid=@U,refer=ios"},
        {"getLiveRemind", [](CB cb) { M::getLiveRemind(cb); }, "GET", "/user/liveRemind",
         "uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserSetFanMedalWithCid", [](CB cb) { M::getUserSetFanMedalWithCid("3002", cb); }, "GET",
         "/user/setFanMedal", "cid=3002,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserDelFanMedalWithCid", [](CB cb) { M::getUserDelFanMedalWithCid("3002", cb); }, "GET",
         "/user/delFanMedal", "cid=3002,uid=10001,mp_openid=@U,refer=ios", ""},
        {"getUserUpdateMobile", [](CB cb) { M::getUserUpdateMobile("13500000000", "123456", "123456", cb); }, "GET",
         "/user/updateMobile", "mobile=13500000000,mobile_code=123456,passwd=123456,uid=10001,mp_openid=@U,refer=ios", "",
         0},  // no code was sent
        {"getUserThirdLogin", [](CB cb) { M::getUserThirdLogin("QQ用户", "OPENID1", cb); }, "POST",
         "/userlogin/qqconnectCallback", "", "nickName=QQ用户,qq_openid=OPENID1,refer=ios"},
        {"postBindUserNameAndUid", [](CB cb) { M::postBindUserNameAndUid("10002", "viewer2", "pw", "pw", cb); }, "POST",
         "/userlogin/bindUserNameAndPwd", "",
         "uid=10002,username=viewer2,user_pwd=pw,confirm_pwd=pw,mp_openid=@T:10002,refer=ios"},
        {"postUpdateUserpwdWithUid", [](CB cb) { M::postUpdateUserpwdWithUid("10002", "pw2", "pw2", cb); }, "POST",
         "/userlogin/updateUserpwd", "", "uid=10002,new_pwd=pw2,confirm_pwd=pw2,refer=ios"},
        {"postChatSendMessage", [](CB cb) { M::postChatSendMessage("你好[f:3]", "3001", cb); }, "POST", "/user/sendmsg",
         "", "msg_type=msg,msg_level=channel,data=你好[f:3],cid=3001,cur_group=1,uid=10001,mp_openid=@U,refer=ios", -1},
    };
}

class QBHttpManagerTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Time and credentials then come from one clock reading, so openid() reproduces what the
        // client sent.
        base::RunLoop::main().useVirtualClock(true);  // one clock reading for time and credentials
        sandbox_.start();
        {
            std::lock_guard<std::mutex> lock(sandbox_.state().mu);
            // Seeds the order id the payment-notify row sends, owned by uid 10001, under the
            // sandbox's own mutex.
            sandbox_.state().orders["QB-T"] = Value{{"uid", "10001"}, {"number", "6"}};
        }
        // Points the client at the sandbox; TearDown releases it before stopping the sandbox.
        api_ = std::make_unique<servicetest::ScopedApiBase>(sandbox_.baseUrl());
    }
    void TearDown() override {
        api_.reset();
        sandbox_.stop();
        ServiceTest::TearDown();
    }

    // Runs one operation; returns its reply and the request the sandbox saw.
    std::pair<Value, sandbox::RecordedRequest> perform(const std::function<void(CB)>& call) {
        // Cleared so the single recorded request belongs to this operation alone.
        sandbox_.clearRequests();
        bool done = false;
        Value reply;
        call([&](const Value& r, const std::optional<QBNetError>& e) {
            done = true;
            reply = r;
            // Every operation here is expected to be answered without a transport or envelope
            // error.
            EXPECT_FALSE(e) << (e ? e->localizedDescription() : "");
        });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10));
        auto seen = sandbox_.requests();
        EXPECT_EQ(seen.size(), 1u);
        // Returns an empty record rather than calling back() when nothing was recorded, so the
        // test fails instead of crashing.
        return {reply, seen.empty() ? sandbox::RecordedRequest{} : seen.back()};
    }

    // Query without time and token, after checking their places.
    static Fields signedQuery(const sandbox::RecordedRequest& r) {
        // Besides the signature check, token must be last; the loop bound i + 1 < size leaves
        // token out, and time is dropped after its presence is noted.
        EXPECT_TRUE(r.signatureValid) << r.rawTarget;
        EXPECT_FALSE(r.query.empty());
        if (r.query.empty()) return {};
        EXPECT_EQ(r.query.back().first, "token");
        Fields out;
        bool sawTime = false;
        for (size_t i = 0; i + 1 < r.query.size(); ++i) {
            if (i > 0) {
                // No pair of neighbouring keys may give a negative utf16Compare result, so the
                // query keeps the order the signing code puts it in.
                EXPECT_GE(base::utf16Compare(r.query[i - 1].first, r.query[i].first), 0) << r.rawTarget;
            }
            if (r.query[i].first == "time")
                sawTime = true;
            else
                out.emplace(r.query[i]);
        }
        EXPECT_TRUE(sawTime);
        return out;
    }

    sandbox::SandboxServer sandbox_;
    std::unique_ptr<servicetest::ScopedApiBase> api_;
};

TEST_F(QBHttpManagerTest, EveryOperationSendsItsRowAndIsAnswered) {
    // The stored uid and room id feed the uid and cid fields many rows expect, such as cid=3001 in
    // updateOutdoorLive.
    UserManager::setUid("10001");
    UserManager::setUserCid("3001");
    auto table = rows();
    // Guards against rows being added or lost without the test noticing.
    ASSERT_EQ(table.size(), 60u);
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        auto [reply, req] = perform(row.call);
        EXPECT_EQ(req.method, row.method);
        EXPECT_EQ(req.path, row.path);
        Fields query = signedQuery(req);
        EXPECT_EQ(dump(query), dump(resolve(fields(row.query))));
        // The form is put into a multimap so its fields compare without regard to order.
        Fields form(req.form.begin(), req.form.end());
        EXPECT_EQ(dump(form), dump(resolve(fields(row.form))));
        if (std::string(row.method) == "POST") {
            // Every POST, even one with an empty form, must be sent as multipart.
            EXPECT_EQ(req.contentType.rfind("multipart/form-data", 0), 0u) << req.contentType;
        }
        ASSERT_TRUE(reply.is_object()) << reply.dump();
        EXPECT_TRUE(reply.contains("status"));
        // A row status of -1 only requires that an envelope came back.
        if (row.status >= 0) {
            EXPECT_EQ(base::intValue(reply["status"]), row.status) << reply.dump();
        }
    }
}

TEST_F(QBHttpManagerTest, SignedOutRequestsLeaveTheUserIdOut) {
    struct Case {
        const char* name;
        std::function<void(CB)> call;
        const char* query;
        int status;
    };
    // With no uid stored, uid is left out (getUserGames still sends uid=1), credentials come from
    // "(null)", a null cids sends no cids key, and operations needing a user get status 0.
    const Case cases[] = {
        {"getLiveRemind", [](CB cb) { QBHttpManager::getLiveRemind(cb); }, "mp_openid=@U,refer=ios", 0},
        {"getUserGames", [](CB cb) { QBHttpManager::getUserGames(cb); }, "uid=1,mp_openid=@U,refer=ios", 1},
        {"getChannelDetailWithCid", [](CB cb) { QBHttpManager::getChannelDetailWithCid("3001", cb); },
         "cid=3001,refer=ios", 1},
        {"getRecentWatchingWithCids", [](CB cb) { QBHttpManager::getRecentWatchingWithCids(Value(), cb); },
         "refer=ios", 1},
        {"getUpdateOutdoorLiveWithScreenType", [](CB cb) { QBHttpManager::getUpdateOutdoorLiveWithScreenType(0, cb); },
         "screenType=0,mp_openid=@U,refer=ios", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [reply, req] = perform(c.call);
        EXPECT_EQ(dump(signedQuery(req)), dump(resolve(fields(c.query))));
        EXPECT_EQ(base::intValue(reply["status"]), c.status) << reply.dump();
    }
}

TEST_F(QBHttpManagerTest, UserSettingWithoutImageSendsAnEmptyForm) {
    UserManager::setUid("10001");
    servicetest::RawHttpServer raw(R"({"status":1})");
    // The inner ScopedApiBase sends this one call to the raw server instead of the sandbox.
    servicetest::ScopedApiBase api(raw.baseUrl());
    bool done = false;
    // With no image the form is empty: the request is still multipart but carries no part headers.
    QBHttpManager::getUserSettingWithNickname("n", std::nullopt, [&](const Value&, const std::optional<QBNetError>& e) {
        done = true;
        EXPECT_FALSE(e);
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10));
    // uid comes before time, so it sorts ahead of the signing fields.
    EXPECT_NE(raw.headers().find("POST /user/userSetting?uid=10001&time="), std::string::npos);
    EXPECT_NE(raw.headers().find("multipart/form-data"), std::string::npos);
    EXPECT_EQ(raw.body().find("Content-Disposition"), std::string::npos);
}

TEST_F(QBHttpManagerTest, AnchorPageIsNotSent) {
    UserManager::setUid("10001");
    // Pages 1 and 3 give identical queries, so the page argument never reaches the request.
    auto [r1, first] = perform([](CB cb) { QBHttpManager::getUserAnchorWithPage(1, cb); });
    auto [r3, third] = perform([](CB cb) { QBHttpManager::getUserAnchorWithPage(3, cb); });
    EXPECT_EQ(dump(signedQuery(first)), dump(signedQuery(third)));
}

TEST_F(QBHttpManagerTest, ChecknicknameUsesTheGivenUsersCredential) {
    UserManager::setUid("10002");
    // The stored uid is 10002, yet the credential must be made from the uid passed in, 10001.
    auto [reply, req] = perform([](CB cb) { QBHttpManager::postUserChecknickname("x", "10001", cb); });
    EXPECT_EQ(dump(signedQuery(req)), dump(resolve(fields("nick_name=x,uid=10001,mp_openid=@T:10001,refer=ios"))));
}

TEST_F(QBHttpManagerTest, GidIsAlwaysSentAsText) {
    // A null gid is sent as the text "(null)"; no user is stored, so no uid or credential is
    // expected.
    auto [reply, req] = perform([](CB cb) { QBHttpManager::getChannelpageWithGid(Value(), 1, cb); });
    EXPECT_EQ(dump(signedQuery(req)), dump(fields("gid=(null),page=1,refer=ios")));
}

TEST_F(QBHttpManagerTest, TheSandboxRefusesBadSignaturesAndStaleCredentials) {
    // A token made with another key than the service double's.
    bool done = false;
    std::optional<QBNetError> error;
    {
        // Picks whichever of two keys differs from the sandbox's, so the two can never match.
        const char* other = sandbox_.state().signingKey == "ZZZZZZZZZZZZZZZZ" ? "YYYYYYYYYYYYYYYY" : "ZZZZZZZZZZZZZZZZ";
        // The key is restored when this block ends, so the request must be signed inside
        // getUpdate, before the run loop runs.
        servicetest::ScopedEnv key("QUIBRA_SIGNING_KEY", other);
        QBHttpManager::getUpdate([&](const Value&, const std::optional<QBNetError>& e) {
            done = true;
            error = e;
        });
    }
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10));
    ASSERT_TRUE(error);
    // A refused signature arrives as a bad-status error whose body text carries the sandbox's
    // message.
    EXPECT_EQ(error->code, QBReplyError::BadStatus);
    EXPECT_NE(error->bodyText().get<std::string>().find("签名验证失败"), std::string::npos);

    // A user credential from another clock reading is not a signed-in user.
    UserManager::setUid("10001");
    std::string stale = QBHttpManager::getOpenid();
    // Advancing the clock makes the captured credential belong to another time reading.
    base::RunLoop::main().advance(30);
    auto [reply, req] = perform([&](CB cb) {
        // Calls the client directly so the stale credential is sent as given instead of being
        // recomputed.
        QuibraNetClient::sharedClient().getJSON(HttpConstant::get_api_liveRemind(),
                                                Value{{"uid", "10001"}, {"mp_openid", stale}, {"refer", "ios"}}, cb);
    });
    EXPECT_EQ(base::intValue(reply["status"]), 0);
    EXPECT_EQ(reply["message"], "请先登录");
}

} // namespace
