/*
 * Declares the static entry points that QBHttpManager.cpp implements; no instance is ever created.
 * A get prefix says nothing about the HTTP verb: login, register, password and feedback methods
 * named get... actually post a multipart form. Each method returns before the reply arrives and
 * drops the Task the shared client returns, so a caller has no handle on the request. Where the
 * credential goes, in the URL or in the body, differs per method, as the comments below note.
 */
#pragma once
// One class operation per service endpoint. Each builds its endpoint's parameters, hands them with
// the endpoint's URL to the shared client and passes the answer to the callback unchanged; it never
// reads the reply. Object arguments are base::Value (text or number); a null argument leaves its key
// out of the request. The callback runs on the main loop.
#include "platform/base/Value.h"
#include "service/QuibraNetClient.h"

#include <optional>
#include <string>

using QBHttpCallback = QBHttpCompletion;

class QBHttpManager {
public:
    // Deleted so the class is never built; every member is static and holds no state.
    QBHttpManager() = delete;
    using V = base::Value;
    using CB = QBHttpCallback;

    // The per-request credential: MD5 of user id (or "(null)"), signing key and Unix seconds.
    static std::string getOpenid();
    // Like getOpenid, but hashes the text base::describe gives for the uid passed in rather than
    // the stored id.
    static std::string getTempOpenid(const V& uid);

    static void getUpdate(CB callback);
    static void getBannerImages(CB callback);
    static void getHomeRecommend(CB callback);
    static void getHomeRecGames(CB callback);
    static void getGameList(CB callback);
    // Sends the stored uid, or "1" when none is stored.
    static void getUserGames(CB callback);
    static void getChannelpage(int page, CB callback);
    static void getChannelpageWithGid(const V& gid, int page, CB callback);
    static void getUserInfoWithUid(const V& uid, CB callback);
    // Posted: both values go in the multipart form, not the URL.
    static void getUserLoginWithUsername(const V& username, const V& pwd, CB callback);
    static void getUserRegistWithNickname(const V& nickname, const V& userPwd, const V& confirmPwd, const V& areacode,
                                          const V& mobile, const V& mobileCode, CB callback);
    static void getUserSubGameWithGids(const V& gids, CB callback);
    static void getEditPasswordWithOldPwd(const V& oldPwd, const V& newPwd, const V& confirmPwd, CB callback);
    // Posted with the same keys in both the URL and the body, and signed with the uid given.
    static void postUserChecknickname(const V& nickname, const V& uid, CB callback);
    // imageBytes: the raw image, sent as Base64.
    static void postUserUploadheadImg(const std::optional<std::string>& imageBytes, CB callback);
    static void getGeetResponseStrWithCookied(const V& cookieId, CB callback);
    static void getGeetSecondCheckingWithGeetest_challenge(const V& challenge, const V& validate, const V& seccode,
                                                           const V& cookieId, CB callback);
    static void getCheckSingleFieldWithMobile(const V& mobile, const V& areacode, CB callback);
    static void getCheckSingleFieldWithValidateMobile(const V& mobile, const V& areacode, CB callback);
    // The three mobile-code methods share one endpoint and differ only in the type sent: none,
    // bindmobile or pwd.
    static void getMobileCodeWithNumber(const V& mobile, const V& areacode, CB callback);
    static void getMobileCodeWithBindMobile(const V& mobile, const V& areacode, CB callback);
    static void getMobileCodeWithGetBackPwd(const V& mobile, const V& areacode, CB callback);
    // Adds the credential only when a user id is stored.
    static void getChannelDetailWithCid(const V& cid, CB callback);
    static void getGiftInfoWithCid(const V& cid, CB callback);
    static void sendGiftWithCid(const V& cid, const V& giftID, const V& tCount, CB callback);
    static void sendFreeBeanWithCid(const V& cid, const V& cuid, CB callback);
    static void getSearchListWithContent(const V& content, int page, CB callback);
    static void getEditRoomInfoWithChannel(const V& channel, CB callback);
    static void getUpdateOutdoorLiveWithScreenType(int screenType, CB callback);
    static void getApplePrepayWithCount(const V& count, const V& description, CB callback);
    // Posted: the credential goes in the URL, while the order id, receipt and stored uid go in the
    // form.
    static void getApplePayWithOrderID(const V& orderID, const V& receiptData, CB callback);
    static void getUserExchangePayWithMoney(const V& money, CB callback);
    static void getUserFindPwdWithPhoneNum(const V& phoneNum, const V& code, const V& areacode, const V& pwd,
                                           const V& confirmPwd, CB callback);
    // Sent as a GET to the same endpoint that getUserFindPwdWithPhoneNum posts to.
    static void getUserFindPwdWithEmail(const V& email, CB callback);
    static void getDoSubscribeWithCid(const V& cid, const V& channelUid, CB callback);
    static void getLiveRoomRecommendWithCid(const V& cid, const V& gid, CB callback);
    static void getRankListAllWithCid(const V& cid, CB callback);
    static void getRankListWeakWithCid(const V& cid, CB callback);
    static void getUserAllTaskStatWithCallback(CB callback);
    static void getUserSignInWithCallback(CB callback);
    static void getUserTaskFreeBeanWithTaskid(const V& taskId, CB callback);
    static void getUserSettingWithNickname(const V& nickname, const std::optional<std::string>& headImg, CB callback);
    static void getUserMessageListWithPage(int page, CB callback);
    // page is accepted but not sent.
    static void getUserAnchorWithPage(int page, CB callback);
    static void getUsersSubscribeWithPage(int page, CB callback);
    static void getUserShowMemberrechargeRecordWithYear(const V& year, const V& month, CB callback);
    // bizong goes out under the key bizhong.
    static void getUserShowMemberpayRecordWithYear(const V& year, const V& month, const V& bizong, CB callback);
    static void getMinTaskGetWithKey(const V& key, const V& cid, CB callback);
    static void getRecentWatchingWithCids(const V& cids, CB callback);
    static void getGuanzhuWithPage(int page, CB callback);
    static void setGuanzhuWithCid(const V& cid, const V& isSend, CB callback);
    static void getSubmitFeedbackWithContent(const V& content, const V& way, CB callback);
    static void getLiveRemind(CB callback);
    static void getUserSetFanMedalWithCid(const V& cid, CB callback);
    static void getUserDelFanMedalWithCid(const V& cid, CB callback);
    static void getUserUpdateMobile(const V& mobile, const V& mobileCode, const V& passwd, CB callback);
    static void getUserThirdLogin(const V& nickName, const V& qqOpenId, CB callback);
    static void postBindUserNameAndUid(const V& uid, const V& username, const V& userPwd, const V& confirmPwd,
                                       CB callback);
    // Sends no credential at all.
    static void postUpdateUserpwdWithUid(const V& uid, const V& newPwd, const V& confirmPwd, CB callback);
    // Posts a chat message to a channel with a fixed message type and level.
    static void postChatSendMessage(const V& data, const V& cid, CB callback);
};
