/*
 * Builds each endpoint's request from three helpers: params starts the dictionary, put copies a
 * caller's value and putUser adds the stored user id and a clock-based MD5 credential. A GET
 * method passes its dictionary to getJSON, which signs it into the URL. A POST method passes a
 * query and a form to postJSON. When the query is V(), it is not an object, so only the signed
 * empty query goes in the URL and everything else goes in the multipart body. Fixed values such as
 * act, ac or type select the endpoint's variant.
 */
#include "service/QBHttpManager.h"

#include "platform/base/Crypto.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"
#include "service/ServiceSettings.h"
#include "service/UserManager.h"

#include <utility>

namespace {

using V = base::Value;

// A new dictionary; every request carries refer=ios.
V params() {
    V p = V::object();
    p["refer"] = "ios";
    return p;
}

// Sets a caller's value; a missing one leaves the key out.
void put(V& p, const char* key, const V& value) {
    // Only null is skipped: an empty text, zero or false is still sent. A second put of the same
    // key overwrites the first.
    if (!value.is_null()) p[key] = value;
}

// "U": the stored user id (when there is one) and the credential (always).
void putUser(V& p) {
    std::string uid = UserManager::getUid();
    if (!uid.empty()) p["uid"] = uid;
    // Sent even when signed out, because getOpenid then hashes "(null)" in place of the id. Such a
    // request carries mp_openid with no uid.
    p["mp_openid"] = QBHttpManager::getOpenid();
}

void get(const std::string& url, const V& p, QBHttpCallback cb) {
    QuibraNetClient::sharedClient().getJSON(url, p, std::move(cb));
}

void post(const std::string& url, const V& query, const V& form, QBHttpCallback cb) {
    QuibraNetClient::sharedClient().postJSON(url, query, form, std::move(cb));
}

// The key and the time are appended to the id text with no separator. The seconds are written by
// std::to_string, so calls made in different seconds give different hashes for the same id.
std::string openidFor(const std::string& uidText) {
    return HttpEncryptHelper::createMD5(uidText + service::signingKey() +
                                        std::to_string(HttpEncryptHelper::currentTime()));
}

} // namespace

std::string QBHttpManager::getOpenid() {
    std::string uid = UserManager::getUid();
    return openidFor(uid.empty() ? "(null)" : uid);
}

// Hashes the text base::describe gives for the caller's uid instead of the stored id.
// postUserChecknickname and postBindUserNameAndUid use it so the credential matches the uid they
// send.
std::string QBHttpManager::getTempOpenid(const V& uid) { return openidFor(base::describe(uid)); }

// Plain GETs with refer only.
void QBHttpManager::getUpdate(CB cb) { get(HttpConstant::get_api_getUpdate(), params(), std::move(cb)); }
void QBHttpManager::getBannerImages(CB cb) { get(HttpConstant::get_api_getBanner(), params(), std::move(cb)); }
void QBHttpManager::getHomeRecommend(CB cb) { get(HttpConstant::get_api_getRecmmend(), params(), std::move(cb)); }
void QBHttpManager::getHomeRecGames(CB cb) { get(HttpConstant::get_api_get_rec_games(), params(), std::move(cb)); }
void QBHttpManager::getGameList(CB cb) { get(HttpConstant::get_api_getGameList(), params(), std::move(cb)); }

void QBHttpManager::getUserGames(CB cb) {
    V p = params();
    std::string uid = UserManager::getUid();
    // Unlike putUser, a signed-out call still sends uid, as "1". mp_openid is then hashed from
    // "(null)", not from "1".
    p["uid"] = uid.empty() ? "1" : uid;
    p["mp_openid"] = getOpenid();
    get(HttpConstant::get_api_get_games(), p, std::move(cb));
}

void QBHttpManager::getChannelpage(int page, CB cb) {
    V p = params();
    // Page numbers travel as decimal text, so 3 becomes "3"; the other paged methods do the same.
    p["page"] = std::to_string(page);
    get(HttpConstant::get_api_channelpage(), p, std::move(cb));
}

void QBHttpManager::getChannelpageWithGid(const V& gid, int page, CB cb) {
    V p = params();
    p["gid"] = HttpEncryptHelper::textForm(gid);  // always sent, as its text
    p["page"] = std::to_string(page);
    get(HttpConstant::get_api_channelPageWithCid(), p, std::move(cb));
}

void QBHttpManager::getUserInfoWithUid(const V& uid, CB cb) {
    V p = params();
    // The uid asked about comes from the caller, but mp_openid is signed with the stored id, so
    // the two may differ.
    put(p, "uid", uid);
    p["mp_openid"] = getOpenid();
    get(HttpConstant::get_api_getUserInfo(), p, std::move(cb));
}

void QBHttpManager::getUserLoginWithUsername(const V& username, const V& pwd, CB cb) {
    V f = params();
    put(f, "username", username);
    put(f, "passwd", pwd);
    // V() is null, not an object, so postJSON signs an empty query and every key, refer included,
    // goes in the multipart form.
    post(HttpConstant::get_api_getUserLogin(), V(), f, std::move(cb));
}

void QBHttpManager::getUserRegistWithNickname(const V& nickname, const V& userPwd, const V& confirmPwd,
                                              const V& areacode, const V& mobile, const V& mobileCode, CB cb) {
    // No user credential is added: registration sends only refer and whichever of the six form
    // fields are not null.
    V f = params();
    put(f, "nick_name", nickname);
    put(f, "user_pwd", userPwd);
    put(f, "confirm_pwd", confirmPwd);
    put(f, "areacode", areacode);
    put(f, "mobile", mobile);
    put(f, "mobile_code", mobileCode);
    post(HttpConstant::get_api_user_reg(), V(), f, std::move(cb));
}

void QBHttpManager::getUserSubGameWithGids(const V& gids, CB cb) {
    V p = params();
    put(p, "gids", gids);
    putUser(p);
    get(HttpConstant::get_api_setSubGame(), p, std::move(cb));
}

void QBHttpManager::getEditPasswordWithOldPwd(const V& oldPwd, const V& newPwd, const V& confirmPwd, CB cb) {
    V f = params();
    put(f, "old_pwd", oldPwd);
    put(f, "new_pwd", newPwd);
    put(f, "confirm_pwd", confirmPwd);
    // The credential goes in the form with the passwords, since the query passed is empty.
    putUser(f);
    post(HttpConstant::get_api_editPassword(), V(), f, std::move(cb));
}

void QBHttpManager::postUserChecknickname(const V& nickname, const V& uid, CB cb) {
    V p = params();
    put(p, "nick_name", nickname);
    put(p, "uid", uid);
    p["mp_openid"] = getTempOpenid(uid);
    // The same dictionary is passed as both query and form, so refer, nick_name, uid and mp_openid
    // appear in the signed URL and again in the body.
    post(HttpConstant::get_api_userChecknickname(), p, p, std::move(cb));
}

void QBHttpManager::postUserUploadheadImg(const std::optional<std::string>& imageBytes, CB cb) {
    V p = params();
    putUser(p);
    // Only the image goes in the form; refer and the credential travel in the query.
    V f = V::object();
    // With no image the form stays an empty object, so postJSON sends no form fields at all.
    if (imageBytes) f["head_img"] = base::base64Encode(*imageBytes);
    post(HttpConstant::get_api_userUploadMobileImg(), p, f, std::move(cb));
}

void QBHttpManager::getGeetResponseStrWithCookied(const V& cookieId, CB cb) {
    V p = params();
    // No credential: this request carries only refer and the cookie id.
    put(p, "qbCookieId", cookieId);
    get(HttpConstant::get_api_geet_response_str(), p, std::move(cb));
}

void QBHttpManager::getGeetSecondCheckingWithGeetest_challenge(const V& challenge, const V& validate,
                                                               const V& seccode, const V& cookieId, CB cb) {
    V p = params();
    put(p, "qbCookieId", cookieId);
    // The cookie id stays in the query, while the three Geetest values go in a form that has no
    // refer.
    V f = V::object();
    put(f, "geetest_challenge", challenge);
    put(f, "geetest_validate", validate);
    put(f, "geetest_seccode", seccode);
    post(HttpConstant::get_api_geet_success_validate(), p, f, std::move(cb));
}

void QBHttpManager::getCheckSingleFieldWithMobile(const V& mobile, const V& areacode, CB cb) {
    V p = params();
    put(p, "mobile", mobile);
    put(p, "areacode", areacode);
    p["ac"] = "mobile";
    get(HttpConstant::get_api_checkSingleField(), p, std::move(cb));
}

void QBHttpManager::getCheckSingleFieldWithValidateMobile(const V& mobile, const V& areacode, CB cb) {
    V p = params();
    put(p, "mobile", mobile);
    put(p, "areacode", areacode);
    p["ac"] = "mobile";
    // The extra functype is the only difference from getCheckSingleFieldWithMobile; both use the
    // same endpoint.
    p["functype"] = "bind_mobile";
    get(HttpConstant::get_api_checkSingleField(), p, std::move(cb));
}

namespace {
void mobileCode(const V& mobile, const V& areacode, const char* type, QBHttpCallback cb) {
    V p = params();
    put(p, "mobile", mobile);
    put(p, "areacode", areacode);
    // A null type leaves the key out, which is how getMobileCodeWithNumber asks for the plain
    // code.
    if (type) p["type"] = type;
    get(HttpConstant::get_api_mobilePostApi(), p, std::move(cb));
}
} // namespace

void QBHttpManager::getMobileCodeWithNumber(const V& m, const V& a, CB cb) { mobileCode(m, a, nullptr, std::move(cb)); }
void QBHttpManager::getMobileCodeWithBindMobile(const V& m, const V& a, CB cb) { mobileCode(m, a, "bindmobile", std::move(cb)); }
void QBHttpManager::getMobileCodeWithGetBackPwd(const V& m, const V& a, CB cb) { mobileCode(m, a, "pwd", std::move(cb)); }

void QBHttpManager::getChannelDetailWithCid(const V& cid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    // Signed out, the request carries only refer and cid. Signed in, it adds post_data and the
    // credential.
    if (!UserManager::getUid().empty()) {
        p["post_data"] = "1";
        putUser(p);
    }
    get(HttpConstant::get_api_channelDetail(), p, std::move(cb));
}

void QBHttpManager::getGiftInfoWithCid(const V& cid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    putUser(p);
    get(HttpConstant::get_api_getGiftInfo(), p, std::move(cb));
}

void QBHttpManager::sendGiftWithCid(const V& cid, const V& giftID, const V& tCount, CB cb) {
    V p = params();
    put(p, "cid", cid);
    put(p, "gift", giftID);
    put(p, "t_count", tCount);
    // These four values are fixed for every gift; only cid, gift and t_count come from the caller.
    p["pos"] = "1";
    p["data"] = "gift";
    p["msg_level"] = "channel";
    p["msg_type"] = "gift";
    putUser(p);
    get(HttpConstant::get_api_sendGift(), p, std::move(cb));
}

void QBHttpManager::sendFreeBeanWithCid(const V& cid, const V& cuid, CB cb) {
    V f = params();
    put(f, "cid", cid);
    put(f, "cuid", cuid);
    // The amount is fixed at "10" and callers cannot change it.
    f["freebean_num"] = "10";
    putUser(f);
    post(HttpConstant::get_api_sendFreeBean(), V(), f, std::move(cb));
}

void QBHttpManager::getSearchListWithContent(const V& content, int page, CB cb) {
    V f = params();
    put(f, "kw", content);
    // The page number is sent under total_page, not page.
    f["total_page"] = std::to_string(page);
    post(HttpConstant::get_api_searchList(), V(), f, std::move(cb));
}

void QBHttpManager::getEditRoomInfoWithChannel(const V& channel, CB cb) {
    V f = params();
    put(f, "channel", channel);
    putUser(f);
    post(HttpConstant::get_api_editRoomInfo(), V(), f, std::move(cb));
}

void QBHttpManager::getUpdateOutdoorLiveWithScreenType(int screenType, CB cb) {
    V p = params();
    std::string cid = UserManager::getUserCid();
    // The room id comes from the stored user cid, not from a caller; with none stored the key is
    // left out.
    if (!cid.empty()) p["cid"] = cid;
    p["screenType"] = std::to_string(screenType);
    putUser(p);
    get(HttpConstant::get_api_updateOutdoorLive(), p, std::move(cb));
}

void QBHttpManager::getApplePrepayWithCount(const V& count, const V& description, CB cb) {
    V p = params();
    put(p, "number", count);
    put(p, "content", description);
    putUser(p);
    get(HttpConstant::get_api_generateAppleOrder(), p, std::move(cb));
}

void QBHttpManager::getApplePayWithOrderID(const V& orderID, const V& receiptData, CB cb) {
    V p = params();
    // The query holds only refer and the credential. The stored uid goes in the form below,
    // whereas putUser would keep uid and credential together.
    p["mp_openid"] = getOpenid();
    V f = V::object();
    put(f, "apple_orderid", orderID);
    put(f, "receipt_data", receiptData);
    std::string uid = UserManager::getUid();
    if (!uid.empty()) f["uid"] = uid;
    post(HttpConstant::get_api_notifyApplePay(), p, f, std::move(cb));
}

void QBHttpManager::getUserExchangePayWithMoney(const V& money, CB cb) {
    V p = params();
    put(p, "money", money);
    putUser(p);
    get(HttpConstant::get_api_exchangePay(), p, std::move(cb));
}

void QBHttpManager::getUserFindPwdWithPhoneNum(const V& phoneNum, const V& code, const V& areacode, const V& pwd,
                                               const V& confirmPwd, CB cb) {
    V f = params();
    put(f, "mobile", phoneNum);
    put(f, "mobile_yzm", code);
    put(f, "areacode", areacode);
    put(f, "tel_pwd", pwd);
    put(f, "tel_pwd2", confirmPwd);
    // act selects the save step. getUserFindPwdWithEmail sends act=send_email to the same endpoint
    // as a GET.
    f["act"] = "save_mobile";
    post(HttpConstant::get_api_userFindPwdWithPhone(), V(), f, std::move(cb));
}

void QBHttpManager::getUserFindPwdWithEmail(const V& email, CB cb) {
    V p = params();
    put(p, "email", email);
    p["act"] = "send_email";
    get(HttpConstant::get_api_userFindPwdWithPhone(), p, std::move(cb));
}

void QBHttpManager::getDoSubscribeWithCid(const V& cid, const V& channelUid, CB cb) {
    V p = params();
    // The room id is sent as channel_id here, not cid.
    put(p, "channel_id", cid);
    put(p, "channel_uid", channelUid);
    putUser(p);
    get(HttpConstant::get_api_doSubscribe(), p, std::move(cb));
}

void QBHttpManager::getLiveRoomRecommendWithCid(const V& cid, const V& gid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    // Neither this request nor the two rank-list requests carry a credential; only refer and the
    // ids are sent.
    put(p, "gid", gid);
    get(HttpConstant::get_api_getRec(), p, std::move(cb));
}

void QBHttpManager::getRankListAllWithCid(const V& cid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    get(HttpConstant::get_api_getRankListAll(), p, std::move(cb));
}

void QBHttpManager::getRankListWeakWithCid(const V& cid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    get(HttpConstant::get_api_getRankListWeek(), p, std::move(cb));
}

void QBHttpManager::getUserAllTaskStatWithCallback(CB cb) {
    V p = params();
    putUser(p);
    get(HttpConstant::get_api_getAllTaskStat(), p, std::move(cb));
}

void QBHttpManager::getUserSignInWithCallback(CB cb) {
    V p = params();
    putUser(p);
    get(HttpConstant::get_api_userSignIn(), p, std::move(cb));
}

void QBHttpManager::getUserTaskFreeBeanWithTaskid(const V& taskId, CB cb) {
    V p = params();
    put(p, "task_id", taskId);
    putUser(p);
    get(HttpConstant::get_api_getTaskFreeBean(), p, std::move(cb));
}

void QBHttpManager::getUserSettingWithNickname(const V& nickname, const std::optional<std::string>& headImg, CB cb) {
    V p = params();
    put(p, "nick_name", nickname);
    putUser(p);
    V f = V::object();
    if (headImg) f["head_img"] = base::base64Encode(*headImg);
    post(HttpConstant::get_api_userSetting(), p, f, std::move(cb));
}

void QBHttpManager::getUserMessageListWithPage(int page, CB cb) {
    V p = params();
    p["page"] = std::to_string(page);
    // page_size is fixed at ten items.
    p["page_size"] = "10";
    putUser(p);
    get(HttpConstant::get_api_messageList(), p, std::move(cb));
}

void QBHttpManager::getUserAnchorWithPage(int /*page: not sent*/, CB cb) {
    V p = params();
    putUser(p);
    get(HttpConstant::get_api_userAnchor(), p, std::move(cb));
}

void QBHttpManager::getUsersSubscribeWithPage(int page, CB cb) {
    V p = params();
    p["page"] = std::to_string(page);
    putUser(p);
    get(HttpConstant::get_api_usersSubscribe(), p, std::move(cb));
}

void QBHttpManager::getUserShowMemberrechargeRecordWithYear(const V& year, const V& month, CB cb) {
    V p = params();
    put(p, "year", year);
    put(p, "month", month);
    putUser(p);
    get(HttpConstant::get_api_showMemberrechargeRecord(), p, std::move(cb));
}

void QBHttpManager::getUserShowMemberpayRecordWithYear(const V& year, const V& month, const V& bizong, CB cb) {
    V p = params();
    put(p, "year", year);
    put(p, "month", month);
    // The bizong argument is sent under the key bizhong.
    put(p, "bizhong", bizong);
    putUser(p);
    get(HttpConstant::get_api_showMemberpayRecord(), p, std::move(cb));
}

void QBHttpManager::getMinTaskGetWithKey(const V& key, const V& cid, CB cb) {
    V p = params();
    put(p, "key", key);
    put(p, "cid", cid);
    // Both flags are fixed at "1" on every call.
    p["min_task_data"] = "1";
    p["post_data"] = "1";
    putUser(p);
    get(HttpConstant::get_api_minTaskGet(), p, std::move(cb));
}

void QBHttpManager::getRecentWatchingWithCids(const V& cids, CB cb) {
    V p = params();
    put(p, "cids", cids);
    get(HttpConstant::get_api_channelIsLive(), p, std::move(cb));
}

void QBHttpManager::getGuanzhuWithPage(int page, CB cb) {
    V p = params();
    p["page"] = std::to_string(page);
    putUser(p);
    get(HttpConstant::get_api_getGuanzhu(), p, std::move(cb));
}

void QBHttpManager::setGuanzhuWithCid(const V& cid, const V& isSend, CB cb) {
    V p = params();
    put(p, "cid", cid);
    put(p, "is_send", isSend);
    putUser(p);
    get(HttpConstant::get_api_setGuanzhu(), p, std::move(cb));
}

void QBHttpManager::getSubmitFeedbackWithContent(const V& content, const V& way, CB cb) {
    V f = params();
    put(f, "content", content);
    put(f, "way", way);
    putUser(f);
    post(HttpConstant::get_api_submitFeedback(), V(), f, std::move(cb));
}

void QBHttpManager::getLiveRemind(CB cb) {
    V p = params();
    putUser(p);
    get(HttpConstant::get_api_liveRemind(), p, std::move(cb));
}

void QBHttpManager::getUserSetFanMedalWithCid(const V& cid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    putUser(p);
    get(HttpConstant::get_api_setFanMedal(), p, std::move(cb));
}

void QBHttpManager::getUserDelFanMedalWithCid(const V& cid, CB cb) {
    V p = params();
    put(p, "cid", cid);
    putUser(p);
    get(HttpConstant::get_api_delFanMedal(), p, std::move(cb));
}

void QBHttpManager::getUserUpdateMobile(const V& mobile, const V& mobileCode, const V& passwd, CB cb) {
    V p = params();
    put(p, "mobile", mobile);
    put(p, "mobile_code", mobileCode);
    // All three values, the password included, go in the GET query that getJSON signs into the
    // URL.
    put(p, "passwd", passwd);
    putUser(p);
    get(HttpConstant::get_api_updateMobile(), p, std::move(cb));
}

void QBHttpManager::getUserThirdLogin(const V& nickName, const V& qqOpenId, CB cb) {
    V f = params();
    put(f, "nickName", nickName);
    // No credential: the third-party login sends only refer, nickName and qq_openid in the form.
    put(f, "qq_openid", qqOpenId);
    post(HttpConstant::get_api_QQLogin(), V(), f, std::move(cb));
}

void QBHttpManager::postBindUserNameAndUid(const V& uid, const V& username, const V& userPwd, const V& confirmPwd,
                                           CB cb) {
    V f = params();
    put(f, "uid", uid);
    put(f, "username", username);
    put(f, "user_pwd", userPwd);
    put(f, "confirm_pwd", confirmPwd);
    // Signed through getTempOpenid with the caller's uid, so the credential matches the uid in the
    // form rather than any stored id.
    f["mp_openid"] = getTempOpenid(uid);
    post(HttpConstant::get_api_bindUserNameAndPwd(), V(), f, std::move(cb));
}

void QBHttpManager::postUpdateUserpwdWithUid(const V& uid, const V& newPwd, const V& confirmPwd, CB cb) {
    V f = params();
    put(f, "uid", uid);
    put(f, "new_pwd", newPwd);
    put(f, "confirm_pwd", confirmPwd);
    // No mp_openid is sent; the form holds only refer, uid and the two passwords.
    post(HttpConstant::get_api_updateUserpwd(), V(), f, std::move(cb));
}

void QBHttpManager::postChatSendMessage(const V& data, const V& cid, CB cb) {
    V f = params();
    f["msg_type"] = "msg";
    f["msg_level"] = "channel";
    put(f, "data", data);
    put(f, "cid", cid);
    // cur_group is the number 1, not text. postJSON turns it into text through textForm, as it
    // does every form value.
    f["cur_group"] = 1;
    putUser(f);
    post(HttpConstant::get_api_sendMsg(), V(), f, std::move(cb));
}
