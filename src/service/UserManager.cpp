/*
 * Keeps the signed-in user's session in the shared user-defaults store, one key per field; getters
 * read the store on each call and single setters write it out at once. putText only changes the
 * store in memory, so setUserModel batches a whole record into one synchronize. storeLoginReply
 * edits all values inside the store's update, so a change of user and the removal of the old
 * user's keys land in one write. Balances are stored in the form given and formatted by
 * formatDecimal, which rounds the decimal digits as text rather than as a double. Sign-out removes
 * the session keys without calling synchronize.
 */
#include "service/UserManager.h"

#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "service/QBModelUser.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kUserID = "kUserID";
constexpr const char* kUserCid = "kUserCid";
constexpr const char* kUserName = "kUserName";
constexpr const char* kAvatarUrl = "kAvatarUrl";
constexpr const char* kMobileNumber = "kMobileNumber";
constexpr const char* kMoneyOne = "kMoneyOne";
constexpr const char* kMoneyTwo = "kMoneyTwo";
constexpr const char* kUserLiveRemind = "kUserLiveRemind";
constexpr const char* kOutLiveStreamUrlType = "kOutLiveStreamUrlType";
constexpr const char* kUserOutLiveFPS = "kUserOutLiveFPS";
constexpr const char* kUserOutLiveBPS = "kUserOutLiveBPS";
constexpr const char* kOutLiveScreenType = "kOutLiveScreenType";
constexpr const char* kNextLVExp = "nextLVExp";
constexpr const char* kUserLeftFreeBean = "userLeftFreeBean";
// The player settings store's treasure-box state; the session owns its lifetime.
constexpr const char* kLivingRoomBoxTime = "kLivingRoomBoxTime";

// What sign-out removes, in its order.
constexpr const char* kSessionKeys[] = {kUserID,         kUserCid,        kUserName,          kMoneyOne,
                                        kMoneyTwo,       kAvatarUrl,      kMobileNumber,      kUserLiveRemind,
                                        kUserOutLiveBPS, kUserOutLiveFPS, kOutLiveScreenType, kLivingRoomBoxTime};
// The rest of a user record: kept at sign-out, but another user's counts once someone else signs in.
constexpr const char* kRecordOnlyKeys[] = {kUserLeftFreeBean, kNextLVExp};

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

std::string text(const char* key) { return defaults().stringForKey(key); }

// Changes in memory only; callers write the store once for a whole batch.
void putText(const char* key, const std::string& value) {
    // An empty text removes the key rather than storing "", so getters still give "" and isSet
    // sees the key as absent.
    if (value.empty())
        defaults().removeObjectForKey(key);
    else
        defaults().setObject(value, key);
}

void setText(const char* key, const std::string& value) {
    putText(key, value);
    defaults().synchronize();
}

// Balances keep the form they arrive in, text or number, for formatDecimal to read later.
void setValue(const char* key, const base::Value& value) {
    defaults().setObject(value, key);  // null removes
    defaults().synchronize();
}

// Missing, null, empty text and the texts "(null)" and "null" count as unset; any other value
// counts as set, including numbers and false.
bool isSet(const char* key) {
    base::Value v = defaults().objectForKey(key);
    if (v.is_null()) return false;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return !(s.empty() || s == "(null)" || s == "null");
    }
    return true;
}

// Adds one unit in the last place of a digit string; true when it overflowed into a new digit.
bool incrementDigits(std::string& digits) {
    // Walks from the last digit, turning 9s into 0s while the carry goes on: "1299" becomes
    // "1300"; "99" becomes "100" and returns true; "" becomes "1".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    digits.insert(digits.begin(), '1');
    return true;
}

} // namespace

// Parses the text by hand and shifts the point by any exponent, then rounds on the digit strings,
// so binary floating error never enters: "1.005" at 2 places gives "1.01". Values that are neither
// text nor number give "0" or "0.00".
std::string UserManager::formatDecimal(const base::Value& stored, int decimals) {
    std::string s;
    if (stored.is_string())
        s = stored.get_ref<const std::string&>();
    else if (stored.is_number())
        s = base::describe(stored);
    // The leading decimal number of the text: sign, digits, fraction, exponent.
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string intPart, fracPart;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) intPart += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) fracPart += s[i++];
    }
    // A sign with no digits after it leaves the value zero and unsigned.
    if (intPart.empty() && fracPart.empty()) negative = false;
    // An exponent counts only after at least one digit. "1e" with no exponent digits keeps the
    // value 1, and the trailing text is ignored.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') && !(intPart.empty() && fracPart.empty())) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        long exponent = 0;
        bool any = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            any = true;
            // Accumulation stops growing at 1000, so a long exponent cannot overflow; every such
            // value then fails the bound below.
            if (exponent < 1000) exponent = exponent * 10 + (s[j] - '0');
            ++j;
        }
        // "1.5e2" pads the fraction to "50" and moves it into the integer, giving 150. "12e-3"
        // pads the integer to "012" and moves all of it into the fraction, giving 0.012.
        if (any && exponent < 400) {
            if (expNegative) {
                if (static_cast<long>(intPart.size()) < exponent)
                    intPart.insert(0, exponent - intPart.size(), '0');
                fracPart = intPart.substr(intPart.size() - exponent) + fracPart;
                intPart.erase(intPart.size() - exponent);
            } else {
                if (static_cast<long>(fracPart.size()) < exponent) fracPart.append(exponent - fracPart.size(), '0');
                intPart += fracPart.substr(0, exponent);
                fracPart.erase(0, exponent);
            }
        } else if (any) {
            intPart.clear();  // absurd exponents read as zero
            fracPart.clear();
        }
    }
    size_t nz = intPart.find_first_not_of('0');
    // Leading zeros go; an empty integer part becomes "0".
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    // Round half up at `decimals` places.
    bool roundUp = fracPart.size() > static_cast<size_t>(decimals) && fracPart[decimals] >= '5';
    fracPart.resize(decimals, '0');
    if (roundUp) {
        std::string all = intPart + fracPart;
        // The carry can add a digit in front: "9.995" at 2 places gives "999" then "1000", which
        // splits into "10" and "00", so "10.00".
        incrementDigits(all);
        intPart = all.substr(0, all.size() - decimals);
        fracPart = all.substr(all.size() - decimals);
    }
    // A result that rounds to zero drops its sign, so "-0.001" at 2 places gives "0.00".
    bool zero = intPart.find_first_not_of('0') == std::string::npos && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + fracPart;
    return out;
}

std::string UserManager::getUid() { return text(kUserID); }
void UserManager::setUid(const std::string& v) { setText(kUserID, v); }
std::string UserManager::getUserCid() { return text(kUserCid); }
void UserManager::setUserCid(const std::string& v) { setText(kUserCid, v); }
std::string UserManager::getUserName() { return text(kUserName); }
void UserManager::setUserName(const std::string& v) { setText(kUserName, v); }
std::string UserManager::getAvatarUrl() { return text(kAvatarUrl); }
void UserManager::setAvatarUrl(const std::string& v) { setText(kAvatarUrl, v); }
std::string UserManager::getMobile() { return text(kMobileNumber); }
void UserManager::setMobile(const std::string& v) { setText(kMobileNumber, v); }

// Money one is shown with two decimal places; money two is shown as a whole number.
std::string UserManager::getMoney_one() { return formatDecimal(defaults().objectForKey(kMoneyOne), 2); }
void UserManager::setMoney_one(const base::Value& v) { setValue(kMoneyOne, v); }
std::string UserManager::getMoney_two() { return formatDecimal(defaults().objectForKey(kMoneyTwo), 0); }
void UserManager::setMoney_two(const base::Value& v) { setValue(kMoneyTwo, v); }

std::string UserManager::getUserLiveRemind() { return text(kUserLiveRemind); }
void UserManager::setUserLiveRemind(const std::string& v) { setText(kUserLiveRemind, v); }
std::string UserManager::getOutLiveStreamUrlType() { return text(kOutLiveStreamUrlType); }
void UserManager::setOutLiveStreamUrlType(const std::string& v) { setText(kOutLiveStreamUrlType, v); }
std::string UserManager::getOutLiveFrameRate() { return text(kUserOutLiveFPS); }
void UserManager::setOutLiveFrameRate(const std::string& v) { setText(kUserOutLiveFPS, v); }
std::string UserManager::getOutLiveBiteRate() { return text(kUserOutLiveBPS); }
void UserManager::setOutLiveBiteRate(const std::string& v) { setText(kUserOutLiveBPS, v); }
std::string UserManager::getOutLiveScreenType() { return text(kOutLiveScreenType); }
void UserManager::setOutLiveScreenType(const std::string& v) { setText(kOutLiveScreenType, v); }
std::string UserManager::getUsernextLVExp() { return text(kNextLVExp); }
void UserManager::setUsernextLVExp(const std::string& v) { setText(kNextLVExp, v); }
std::string UserManager::getUserLeftFreeBean() { return text(kUserLeftFreeBean); }
void UserManager::setUserLeftFreeBean(const std::string& v) { setText(kUserLeftFreeBean, v); }

std::optional<std::string> UserManager::usableUid(const base::Value& uid) {
    if (uid.is_string()) {
        const std::string& text = uid.get_ref<const std::string&>();
        // Blank text is refused, but any other text is returned untrimmed, spaces and all.
        if (base::trimBlanks(text, true).empty()) return std::nullopt;
        return text;
    }
    // Integers are turned into their decimal text by the value library.
    if (uid.is_number_integer()) return base::describe(uid);
    if (uid.is_number_float()) {
        double d = uid.get<double>();
        // A float counts only when finite, whole and below 9e15 in size, where doubles still hold
        // whole numbers exactly: 42.0 gives "42", while 42.5 or NaN give none.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15) return std::to_string(static_cast<long long>(d));
    }
    return std::nullopt;
}

bool UserManager::setUserModel(const QBModelUser& user) {
    // Checked before any put, so a refused record leaves every key as it was.
    if (user.uid.empty()) return false;
    // One batch, one write: a process killed now leaves either the old record or the new one.
    putText(kUserID, user.uid);
    putText(kUserCid, user.cid);
    putText(kMobileNumber, user.mobile);
    putText(kAvatarUrl, user.avatar);
    putText(kUserName, user.username);
    // An empty balance is stored as the text "0" rather than removed.
    defaults().setObject(user.money_one_get.empty() ? base::Value("0") : base::Value(user.money_one_get), kMoneyOne);
    defaults().setObject(user.money_two_get.empty() ? base::Value("0") : base::Value(user.money_two_get), kMoneyTwo);
    // Every stored record switches the live remind setting back on.
    putText(kUserLiveRemind, "1");
    putText(kUserLeftFreeBean, std::to_string(user.ye));
    putText(kNextLVExp, std::to_string(user.poor));
    // A new record clears any stored treasure-box time.
    defaults().removeObjectForKey(kLivingRoomBoxTime);
    defaults().synchronize();
    return true;
}

bool UserManager::storeUserInfoReply(const base::Value& reply) {
    // status must read as the integer 1, and data must be an object.
    if (!reply.is_object() || base::intValue(base::member(reply, "status")) != 1) return false;
    const base::Value& data = base::member(reply, "data");
    if (!data.is_object()) return false;
    auto uid = usableUid(base::member(data, "uid"));
    if (!uid) return false;
    // The record is parsed from the whole reply, then its uid is replaced by the checked text, so
    // setUserModel's empty-uid test cannot refuse it.
    auto user = QBModelUser::parseJsonWithDictionary(reply);
    user->uid = *uid;
    return setUserModel(*user);
}

bool UserManager::storeLoginReply(const base::Value& reply) {
    // Only the top-level uid counts here, not one inside data.
    auto uid = usableUid(base::member(reply, "uid"));
    if (!uid) return false;
    // Decided by the store against the id it holds: settings that cannot be read yet hold no id, and the same
    // user signing in again would lose the session once they read.
    defaults().update([uid = *uid](base::Value& values) {
        // The same id already stored: nothing changes, and the current session and its record
        // stay.
        if (base::UserDefaults::stringFrom(base::member(values, kUserID)) == uid) return;
        // Another user: the previous one's record goes in the same write as the new id, so a process ended
        // before the new record arrives comes back as the new user without a record, never as a mix of both.
        for (const char* key : kSessionKeys) values.erase(key);
        // The old user's free-bean count and next-level experience go too, although plain sign-out
        // keeps them.
        for (const char* key : kRecordOnlyKeys) values.erase(key);
        values[kUserID] = uid;
    });
    defaults().writePendingChanges();
    return true;
}

// isAnhor is true exactly when kUserCid holds a value that isSet accepts; isBindMobile applies the
// same test to the mobile number.
bool UserManager::isAnhor() { return isSet(kUserCid); }
bool UserManager::isBindMobile() { return isSet(kMobileNumber); }

void UserManager::removeUserInfoMation() {
    // Removes in kSessionKeys order and never calls synchronize; kRecordOnlyKeys stay in the
    // store.
    for (const char* key : kSessionKeys) defaults().removeObjectForKey(key);
}
