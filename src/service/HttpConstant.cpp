/*
 * Builds each endpoint address as the service base plus a fixed path plus "?". The trailing "?"
 * lets the signer append its first parameter without a separator. Each builder calls
 * service::apiBase() again on every call, and nothing is cached here. Two pairs of builders give
 * the same address, and paths are written exactly as the service expects them, letter case
 * included.
 */
#include "service/HttpConstant.h"

#include "service/ServiceSettings.h"

namespace {
// Example: with base B, url("/user/liveRemind") gives B + "/user/liveRemind?". getEncryptedURL
// then sees the final "?" and writes "time=" directly after it.
std::string url(const char* path) { return service::apiBase() + path + "?"; }

} // namespace

// The bare base, without any path or "?". Unlike the builders below, it is not ready for signing
// as it is.
std::string HttpConstant::baseURL() { return service::apiBase(); }

// The channel-related endpoints below share the "/channels/" prefix. User endpoints use "/user/"
// or "/User/", and login endpoints use "/userlogin/".
std::string HttpConstant::get_api_getUpdate() { return url("/channels/getUpdate"); }
std::string HttpConstant::get_api_getBanner() { return url("/channels/getBanner"); }
std::string HttpConstant::get_api_getRecmmend() { return url("/channels/getRecmmend"); }
std::string HttpConstant::get_api_get_rec_games() { return url("/channels/get_rec_games"); }
std::string HttpConstant::get_api_channelpage() { return url("/channels/channelpage"); }
// Same address as get_api_channelpage. Any difference between the two lies only in the parameters
// the caller signs.
std::string HttpConstant::get_api_channelPageWithCid() { return url("/channels/channelpage"); }
std::string HttpConstant::get_api_searchList() { return url("/channels/getSearchList"); }
std::string HttpConstant::get_api_getUserInfo() { return url("/user/getUserinfo"); }
std::string HttpConstant::get_api_getGameList() { return url("/channels/getGameList"); }
// The "/User/" prefix with a capital letter is sent as written, and differs from the "/user/"
// paths around it.
std::string HttpConstant::get_api_get_games() { return url("/User/get_games"); }
std::string HttpConstant::get_api_setSubGame() { return url("/User/setSubGame"); }
// Login, registration and password endpoints live under "/userlogin/".
std::string HttpConstant::get_api_getUserLogin() { return url("/userlogin/user_login"); }
std::string HttpConstant::get_api_QQLogin() { return url("/userlogin/qqconnectCallback"); }
std::string HttpConstant::get_api_user_reg() { return url("/userlogin/user_reg"); }
// Both geet builders address paths under "/channels/", not "/userlogin/".
std::string HttpConstant::get_api_geet_response_str() { return url("/channels/geet_response_str"); }
std::string HttpConstant::get_api_geet_success_validate() { return url("/channels/geet_success_validate"); }
std::string HttpConstant::get_api_checkSingleField() { return url("/userlogin/checkSingleField"); }
std::string HttpConstant::get_api_mobilePostApi() { return url("/userlogin/mobilePostApi"); }
std::string HttpConstant::get_api_channelDetail() { return url("/channels/channelDetail"); }
std::string HttpConstant::get_api_getToken() { return url("/user/getToken"); }
std::string HttpConstant::get_api_sendMsg() { return url("/user/sendmsg"); }
std::string HttpConstant::get_api_getGiftInfo() { return url("/channels/getGiftInfo"); }
std::string HttpConstant::get_api_sendGift() { return url("/user/sendGift"); }
std::string HttpConstant::get_api_sendFreeBean() { return url("/user/sendFreeBean"); }
std::string HttpConstant::get_api_editRoomInfo() { return url("/user/editRoomInfo"); }
std::string HttpConstant::get_api_userSetting() { return url("/user/userSetting"); }
std::string HttpConstant::get_api_userChecknickname() { return url("/user/checknickname"); }
std::string HttpConstant::get_api_userUploadMobileImg() { return url("/user/uploadMobileImg"); }
std::string HttpConstant::get_api_updateOutdoorLive() { return url("/user/updateOutdoorLive"); }
// The two payment notification paths use their own prefixes, "/memberpayIOS/" and "/Notifypay/",
// each with its own letter case.
std::string HttpConstant::get_api_generateAppleOrder() { return url("/memberpayIOS/generateAppleOrder"); }
std::string HttpConstant::get_api_notifyApplePay() { return url("/Notifypay/notifyApplePay"); }
std::string HttpConstant::get_api_exchangePay() { return url("/user/exchangePay"); }
// This builder and the next return the same address, so which form of the request is meant depends
// only on the parameters.
std::string HttpConstant::get_api_userFindPwdWithPhone() { return url("/userlogin/findPwd"); }
std::string HttpConstant::get_api_userFindPwdWithEmail() { return url("/userlogin/findPwd"); }
std::string HttpConstant::get_api_doSubscribe() { return url("/user/doSubscribe"); }
std::string HttpConstant::get_api_getRec() { return url("/channels/getRec"); }
// The task endpoints (this one, the next and minTaskGet) share the "/task/" prefix.
std::string HttpConstant::get_api_getAllTaskStat() { return url("/task/getAllTaskStat"); }
std::string HttpConstant::get_api_getTaskFreeBean() { return url("/task/getTaskFreeBean"); }
std::string HttpConstant::get_api_userSignIn() { return url("/user/userSignIn"); }
std::string HttpConstant::get_api_userAnchor() { return url("/user/anchor"); }
std::string HttpConstant::get_api_usersSubscribe() { return url("/user/getUsersSubscribe"); }
std::string HttpConstant::get_api_showMemberrechargeRecord() { return url("/user/showMemberrechargeRecord"); }
std::string HttpConstant::get_api_messageList() { return url("/user/getMessageList"); }
std::string HttpConstant::get_api_showMemberpayRecord() { return url("/user/showMemberpayRecord"); }
std::string HttpConstant::get_api_minTaskGet() { return url("/task/minTaskGet"); }
std::string HttpConstant::get_api_editPassword() { return url("/user/edit_passwd"); }
std::string HttpConstant::get_api_channelIsLive() { return url("/channels/getChannelIsLive"); }
std::string HttpConstant::get_api_getGuanzhu() { return url("/user/getGuanzhu"); }
std::string HttpConstant::get_api_setGuanzhu() { return url("/user/setGuanzhu"); }
std::string HttpConstant::get_api_submitFeedback() { return url("/user/submitFeedback"); }
// The live-reminder address, whose reply SubscribleModel::parseJsonWithDictionary reads.
std::string HttpConstant::get_api_liveRemind() { return url("/user/liveRemind"); }
std::string HttpConstant::get_api_getRankListAll() { return url("/channels/getRankListAll"); }
std::string HttpConstant::get_api_getRankListWeek() { return url("/channels/getRankListWeek"); }
std::string HttpConstant::get_api_setFanMedal() { return url("/user/setFanMedal"); }
std::string HttpConstant::get_api_delFanMedal() { return url("/user/delFanMedal"); }
std::string HttpConstant::get_api_updateMobile() { return url("/user/updateMobile"); }
std::string HttpConstant::get_api_bindUserNameAndPwd() { return url("/userlogin/bindUserNameAndPwd"); }
// Like every builder here, this returns a new string each time and takes no arguments.
std::string HttpConstant::get_api_updateUserpwd() { return url("/userlogin/updateUserpwd"); }

