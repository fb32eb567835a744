#pragma once
// What each account form refuses before it sends anything, in the order it checks. An empty result
// means the form may go on; otherwise it is the toast to show.
#include <string>

namespace account {

// The password change form: old, new and repeated password as typed.
std::string passwordChangeRefusal(const std::string& oldPwd, const std::string& newPwd, const std::string& repeatPwd);

// The three screens that prove a mobile number differ only in how they test an empty number and in
// the words they use.
enum class PhoneScreen { Registration, Binding, Recovery };

struct PhoneScreenTexts {
    bool emptyMeansBlank;         // spaces and tabs count as empty (else only the empty text does)
    const char* emptyNumber;
    const char* rejectedNumber;
};
const PhoneScreenTexts& phoneScreenTexts(PhoneScreen screen);

// The number test the code button runs before any request.
std::string phoneNumberRefusal(PhoneScreen screen, const std::string& number);

} // namespace account
