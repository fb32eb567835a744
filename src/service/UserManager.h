#pragma once
// The signed-in user's session, balances and go-live settings in the user-defaults store.
// Class operations only; every getter reads the store afresh; every setter writes the store out at once.
// A user is signed in exactly when a user id is stored. Text getters give "" for an absent key;
// setting an empty text removes the key.
#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <string>

class QBModelUser;

class UserManager {
public:
    UserManager() = delete;

    static std::string getUid();
    static void setUid(const std::string& uid);
    static std::string getUserCid();
    static void setUserCid(const std::string& cid);
    static std::string getUserName();
    static void setUserName(const std::string& name);
    static std::string getAvatarUrl();
    static void setAvatarUrl(const std::string& url);
    static std::string getMobile();
    static void setMobile(const std::string& mobile);

    // Balances: "%.2f" and "%.f" of the stored decimal (text or number), rounded half up from its
    // decimal digits; "0.00" / "0" when nothing numeric is stored.
    static std::string getMoney_one();
    static void setMoney_one(const base::Value& money);  // null removes
    static std::string getMoney_two();
    static void setMoney_two(const base::Value& money);

    static std::string getUserLiveRemind();
    static void setUserLiveRemind(const std::string& on);
    static std::string getOutLiveStreamUrlType();
    static void setOutLiveStreamUrlType(const std::string& type);
    static std::string getOutLiveFrameRate();
    static void setOutLiveFrameRate(const std::string& fps);
    static std::string getOutLiveBiteRate();
    static void setOutLiveBiteRate(const std::string& quality);
    static std::string getOutLiveScreenType();
    static void setOutLiveScreenType(const std::string& type);
    static std::string getUsernextLVExp();
    static void setUsernextLVExp(const std::string& exp);
    static std::string getUserLeftFreeBean();
    static void setUserLeftFreeBean(const std::string& beans);

    // Stores a fetched user record in one write of the store. A record without a user id is refused
    // (false) and changes nothing: storing it would sign the user out.
    static bool setUserModel(const QBModelUser& user);
    // A user-info reply: stores its record only when `status` is 1, `data` is an object and its `uid`
    // is usable; any other reply leaves the session as it was. True when stored.
    static bool storeUserInfoReply(const base::Value& reply);
    // A login reply that the caller has accepted: stores its top-level `uid` when usable. A uid other than
    // the stored one signs the previous user out in the same write (the record follows with the user-info
    // reply); settings not read yet are weighed once they read. False (and nothing stored) when the uid is
    // not usable.
    static bool storeLoginReply(const base::Value& reply);
    // A user id as the service sends it: a text with something besides white space, or a whole number as
    // its decimal text. Anything else (missing, empty, blank, fractional, flag, object, array) is no user id.
    static std::optional<std::string> usableUid(const base::Value& uid);

    static bool isAnhor();
    static bool isBindMobile();
    // Sign-out: one batch of removals, written by the store's next autosave.
    static void removeUserInfoMation();

    // The stored decimal rounded half up to `decimals` places ("12.345", 2 -> "12.35").
    static std::string formatDecimal(const base::Value& stored, int decimals);
};
