/*
 * Declares one static builder per service endpoint. Each returns a complete address ending in "?",
 * except baseURL, which returns the bare base. The class holds no state, so the builders can be
 * called in any order and at any time. The names of the builders follow the service paths defined
 * in the matching source, including their odd spellings.
 */
#pragma once
// The service endpoints: one builder per endpoint, each returning base URL + path + "?",
// ready for the signer to append its query. Nothing else builds an endpoint address.
#include <string>

// Only static members: the class is used by name and never instantiated.
class HttpConstant {
public:
    // The service base URL (QUIBRA_API_BASE), no trailing slash.
    static std::string baseURL();

    // The declarations run in the same order as their definitions in the source, which makes each
    // path easy to find.
    static std::string get_api_getUpdate();
    static std::string get_api_getBanner();
    static std::string get_api_getRecmmend();
    static std::string get_api_get_rec_games();
    static std::string get_api_channelpage();
    // Returns the same address as get_api_channelpage.
    static std::string get_api_channelPageWithCid();
    static std::string get_api_searchList();
    static std::string get_api_getUserInfo();
    static std::string get_api_getGameList();
    static std::string get_api_get_games();
    static std::string get_api_setSubGame();
    static std::string get_api_getUserLogin();
    static std::string get_api_QQLogin();
    static std::string get_api_user_reg();
    static std::string get_api_geet_response_str();
    static std::string get_api_geet_success_validate();
    static std::string get_api_checkSingleField();
    static std::string get_api_mobilePostApi();
    static std::string get_api_channelDetail();
    static std::string get_api_getToken();
    static std::string get_api_sendMsg();
    static std::string get_api_getGiftInfo();
    static std::string get_api_sendGift();
    static std::string get_api_sendFreeBean();
    static std::string get_api_editRoomInfo();
    static std::string get_api_userSetting();
    static std::string get_api_userChecknickname();
    static std::string get_api_userUploadMobileImg();
    static std::string get_api_updateOutdoorLive();
    static std::string get_api_generateAppleOrder();
    static std::string get_api_notifyApplePay();
    static std::string get_api_exchangePay();
    // Shares its address with get_api_userFindPwdWithEmail. Only the signed parameters tell the
    // two requests apart.
    static std::string get_api_userFindPwdWithPhone();
    static std::string get_api_userFindPwdWithEmail();
    static std::string get_api_doSubscribe();
    static std::string get_api_getRec();
    static std::string get_api_getAllTaskStat();
    static std::string get_api_getTaskFreeBean();
    static std::string get_api_userSignIn();
    static std::string get_api_userAnchor();
    static std::string get_api_usersSubscribe();
    static std::string get_api_showMemberrechargeRecord();
    static std::string get_api_messageList();
    static std::string get_api_showMemberpayRecord();
    static std::string get_api_minTaskGet();
    static std::string get_api_editPassword();
    static std::string get_api_channelIsLive();
    static std::string get_api_getGuanzhu();
    static std::string get_api_setGuanzhu();
    static std::string get_api_submitFeedback();
    // Its reply is parsed by SubscribleModel::parseJsonWithDictionary.
    static std::string get_api_liveRemind();
    static std::string get_api_getRankListAll();
    static std::string get_api_getRankListWeek();
    static std::string get_api_setFanMedal();
    static std::string get_api_delFanMedal();
    static std::string get_api_updateMobile();
    static std::string get_api_bindUserNameAndPwd();
    // Adding an endpoint takes a declaration here and a one-line definition using the url helper
    // in the source.
    static std::string get_api_updateUserpwd();
};
