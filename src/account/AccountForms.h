#pragma once
// What each account form refuses before it sends anything, in the order it checks. An empty result
// means the form may go on; otherwise it is the toast to show.
#include <string>

namespace account {

// The password change form: old, new and repeated password as typed.
std::string passwordChangeRefusal(const std::string& oldPwd, const std::string& newPwd, const std::string& repeatPwd);

// Registration: number, code, nickname, password and its confirmation as typed.
std::string registrationRefusal(const std::string& number, const std::string& code, const std::string& nickname,
                                const std::string& pwd, const std::string& confirmPwd);
// Recovery by phone: the same password rules in another order, with its own mismatch text.
std::string recoveryRefusal(const std::string& number, const std::string& code, const std::string& pwd,
                            const std::string& confirmPwd);
// Binding: the code is tested before the number; nothing else.
std::string bindingRefusal(const std::string& number, const std::string& code);

// The three screens that prove a mobile number differ only in how they test an empty number and in
// the words they use.
enum class PhoneScreen { Registration, Binding, Recovery };

enum class NumberCheck { None, Mobile, BindMobile };

struct PhoneScreenTexts {
    bool emptyMeansBlank;         // spaces and tabs count as empty (else only the empty text does)
    const char* emptyNumber;
    const char* rejectedNumber;
    // How the rest of the flow differs.
    NumberCheck numberCheck;
    bool numberCheckIndicator;    // the screen's indicator runs during the number check
    bool numberCheckNeedsNoError; // a transport error counts as a refusal (else only `status` is read)
    double smsDelay;              // seconds from the verified challenge to the SMS request
    bool smsIndicator;
    const char* smsSuccess;       // null: the reply's message
    const char* smsFailure;       // null: the reply's message
    bool keepRunningCount;        // a second code while counting leaves the count alone
    bool firstTickAtOnce;         // the button shows 60 at once (else after one second)
    bool paintGreyOnTick;         // grey on every tick (else once, from the SMS reply)
    int idleRed, idleGreen, idleBlue;  // the code button's colour before first use
};
const PhoneScreenTexts& phoneScreenTexts(PhoneScreen screen);

// The number test the code button runs before any request.
std::string phoneNumberRefusal(PhoneScreen screen, const std::string& number);

} // namespace account
