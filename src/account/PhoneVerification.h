#pragma once
// The phone verification flow the registration, binding and recovery screens share: area list, number
// test, the service's number check, the captcha challenge and its second check, the SMS request and the
// code button's countdown. One implementation, configured by the screen's column of the table in
// AccountForms; each screen offers it under its own method names.
#include "account/AccountForms.h"
#include "account/QBPhoneSelectView.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/CaptchaClient.h"

#include <memory>
#include <string>
#include <vector>

class ButtonImgRight;
class CustomViewController;
namespace ui {
class TextField;
class ViewController;
}

namespace account {

// The areas offered, in order: name shown and code sent.
struct Area {
    const char* name;
    const char* code;
};
const std::vector<Area>& areaTable();

class PhoneVerification : public QBPhoneSelectViewDelegate,
                          public kits::CaptchaClientDelegate,
                          public std::enable_shared_from_this<PhoneVerification> {
public:
    // The host owns the flow; the number field is read whenever the flow needs the number.
    PhoneVerification(PhoneScreen screen, CustomViewController& host, std::shared_ptr<ui::TextField> numberField);
    ~PhoneVerification() override;

    const PhoneScreenTexts& config() const { return config_; }

    std::string selectArea = "86";
    std::shared_ptr<ButtonImgRight> btnPhone;
    std::shared_ptr<QBPhoneSelectView> phoneSelectView;
    std::shared_ptr<ui::Button> btnCode;
    // The running countdown (the run loop owns it; its callback keeps the screen alive).
    std::weak_ptr<base::Timer> timer;
    bool counting() const { return !timer.expired(); }
    int count = 0;

    // Builds the area button, its list (frame from the button's corner) and the code button.
    void build(const ui::Rect& areaButtonFrame, double listWidth, double rowHeight, const ui::Rect& codeButtonFrame);

    const std::vector<std::string>& phoneTitles();
    void onClickButtonPhone();
    void qbPhoneSelectView(QBPhoneSelectView& view, ui::Button& button) override;
    // The code button: number test, number check, then the challenge.
    void codeButtonTapped();
    void JYValidate();
    void seconderyValidate(const std::string& code, const base::Value& result, const std::string& message);
    kits::CaptchaClient& manager();
    static void setupIndicatorAnimationSample2(ui::Layer& layer, ui::Size size, ui::Color tint);
    void captchaNetworkError(kits::CaptchaClient& client, const net::Error& error) override;
    void requestSmsCode();
    // One countdown tick.
    void sendNumber();
    // Code button idle again, countdown stopped.
    void resetBtnCode();
    void hideList();

    // The cookie id the most recent challenge stored.
    static constexpr const char* kCookieKey = "timeStamp";

private:
    void startCountdown();
    std::shared_ptr<ui::ViewController> hostPtr() const;

    PhoneScreen screen_;
    const PhoneScreenTexts& config_;
    CustomViewController& host_;
    std::weak_ptr<ui::ViewController> weakHost_;
    std::shared_ptr<ui::TextField> numberField_;
    std::vector<std::string> titles_;
    bool managerReady_ = false;
};

} // namespace account
