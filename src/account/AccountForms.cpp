#include "account/AccountForms.h"

#include "account/Utils.h"
#include "app/NSStringExtension.h"

namespace account {

std::string passwordChangeRefusal(const std::string& oldPwd, const std::string& newPwd, const std::string& repeatPwd) {
    if (NSStringExtension::isBlankString(oldPwd)) return "旧密码不能为空";
    if (NSStringExtension::isBlankString(newPwd)) return "新密码不能为空";
    if (NSStringExtension::isBlankString(repeatPwd)) return "重复密码不能为空";
    // Digits before equality: an all-digit password is refused even when the repetition differs.
    if (Utils::isPureNumandCharacters(newPwd)) return "密码不能为纯数字";
    if (newPwd != repeatPwd) return "两次密码不一样";
    return {};
}

const PhoneScreenTexts& phoneScreenTexts(PhoneScreen screen) {
    static const PhoneScreenTexts registration{false, "手机号不能为空", "手机号码不符合"};
    static const PhoneScreenTexts binding{true, "手机号不能为空", "手机号不存在"};
    static const PhoneScreenTexts recovery{true, "手机号码不能为空", "手机号码不符合"};
    switch (screen) {
    case PhoneScreen::Registration: return registration;
    case PhoneScreen::Binding: return binding;
    case PhoneScreen::Recovery: break;
    }
    return recovery;
}

std::string phoneNumberRefusal(PhoneScreen screen, const std::string& number) {
    const auto& texts = phoneScreenTexts(screen);
    const bool empty = texts.emptyMeansBlank ? NSStringExtension::isBlankString(number) : number.empty();
    if (empty) return texts.emptyNumber;
    if (!Utils::checkTelNumber(number)) return texts.rejectedNumber;
    return {};
}

} // namespace account
