/*
 * Turns each form's typed fields into the first refusal text, or an empty string when every test
 * passes, testing blank fields before password rules. The forms share the password tests but order
 * them differently, so the same input can draw a different text on each form. phoneScreenTexts
 * keeps one constant record per phone screen, and phoneNumberRefusal reads it to choose the
 * emptiness test and the texts.
 */
#include "account/AccountForms.h"

#include "account/Utils.h"
#include "app/NSStringExtension.h"
#include "platform/base/Utf16.h"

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

namespace {
bool badLength(const std::string& pwd) {
    const size_t units = base::utf16Length(pwd);
    // Both bounds are inclusive, counted in UTF-16 units as base::utf16Length returns them: 8
    // passes, 7 and 15 are refused.
    return units < 8 || units > 14;
}
} // namespace

std::string registrationRefusal(const std::string& number, const std::string& code, const std::string& nickname,
                                const std::string& pwd, const std::string& confirmPwd) {
    if (NSStringExtension::isBlankString(number)) return "手机号不能为空";
    if (NSStringExtension::isBlankString(code)) return "验证码不能为空";
    if (NSStringExtension::isBlankString(nickname)) return "昵称不能为空";
    if (NSStringExtension::isBlankString(pwd)) return "密码不能为空";
    if (NSStringExtension::isBlankString(confirmPwd)) return "确认密码不能为空";
    // Mismatch comes before the digit test here; for "12345678" against "12345679" registration
    // shows its mismatch text, while recovery, testing digits first, shows the all-digits one.
    if (pwd != confirmPwd) return "两次输入的密码不同";
    if (Utils::isPureNumandCharacters(pwd)) return "密码不能为纯数字";
    if (badLength(pwd)) return "密码长度在8~14位之间";
    return {};
}

std::string recoveryRefusal(const std::string& number, const std::string& code, const std::string& pwd,
                            const std::string& confirmPwd) {
    if (NSStringExtension::isBlankString(number)) return "手机号码不能为空";
    if (NSStringExtension::isBlankString(code)) return "验证码不能为空";
    if (NSStringExtension::isBlankString(pwd)) return "密码不能为空";
    if (NSStringExtension::isBlankString(confirmPwd)) return "确认密码不能为空";
    if (badLength(pwd)) return "密码长度在8~14位之间";
    if (Utils::isPureNumandCharacters(pwd)) return "密码不能为纯数字";
    if (pwd != confirmPwd) return "两次输入的密码不相同";
    return {};
}

std::string bindingRefusal(const std::string& number, const std::string& code) {
    if (NSStringExtension::isBlankString(code)) return "手机号验证码不能为空";
    if (NSStringExtension::isBlankString(number)) return "手机号不能为空";
    return {};
}

const PhoneScreenTexts& phoneScreenTexts(PhoneScreen screen) {
    // Built once on first call and returned by reference, so callers may keep the reference.
    static const PhoneScreenTexts registration{false, "手机号不能为空", "手机号码不符合", NumberCheck::Mobile, true, false,
                                               0, true, "发送验证码成功", "发送验证码失败", false, true, false, 1, 157, 216};
    static const PhoneScreenTexts binding{true, "手机号不能为空", "手机号不存在", NumberCheck::BindMobile, false, true,
                                          0, false, nullptr, nullptr, true, false, true, 75, 171, 239};
    static const PhoneScreenTexts recovery{true, "手机号码不能为空", "手机号码不符合", NumberCheck::None, false, false,
                                           0.5, true, "发送验证码成功", nullptr, false, false, false, 75, 171, 239};
    switch (screen) {
    case PhoneScreen::Registration: return registration;
    case PhoneScreen::Binding: return binding;
    // Recovery and any value outside the enum both get the recovery record.
    case PhoneScreen::Recovery: break;
    }
    return recovery;
}

std::string phoneNumberRefusal(PhoneScreen screen, const std::string& number) {
    const auto& texts = phoneScreenTexts(screen);
    // Only Registration uses number.empty(): a number made of spaces passes there and goes on to
    // checkTelNumber.
    const bool empty = texts.emptyMeansBlank ? NSStringExtension::isBlankString(number) : number.empty();
    if (empty) return texts.emptyNumber;
    if (!Utils::checkTelNumber(number)) return texts.rejectedNumber;
    return {};
}

} // namespace account
