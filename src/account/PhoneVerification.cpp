/*
 * Runs the phone verification steps in order: the local number test, an optional service number
 * check, a captcha challenge through the shared CaptchaClient, its second check on the service,
 * the SMS request, and a one-second countdown on the code button. The screen's PhoneScreenTexts
 * entry decides which check and SMS endpoint are used and how the indicator, toasts and countdown
 * behave. Replies capture the flow and the host screen, so both live until the reply arrives.
 * weakHost_ is set in build, which must run before any request.
 */
#include "account/PhoneVerification.h"

#include "account/AccountReplies.h"
#include "app/Buttons.h"
#include "app/CustomViewController.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "service/QBHttpManager.h"
#include "service/ServiceSettings.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace account {

namespace {

const ui::Color kAccent = ui::Color::rgb(255, 55, 27);
const ui::Color kIdleBlue = ui::Color::rgb(75, 171, 239);
const ui::Color kCounting = ui::Color::lightGray();

// Through the main queue, as the alerts of the flow are.
void alertLater(const std::string& title, const std::string& message, const std::string& button) {
    base::RunLoop::main().post([title, message, button] { ui::AlertView::make(title, message, nullptr, button)->show(); });
}

// LANGUAGE is read first, then LANG, with "zh-hans" when both are unset or empty. The value is cut
// at the first '.', ':' or '@', lowercased, and underscores become hyphens. For example,
// "en_US.UTF-8" gives "en-us", and "fr:en" gives "fr".
std::string preferredLanguage() {
    const char* env = std::getenv("LANGUAGE");
    if (!env || !*env) env = std::getenv("LANG");
    std::string lang = env && *env ? env : "zh-hans";
    lang = lang.substr(0, lang.find_first_of(".:@"));
    for (char& c : lang) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lang;
}

} // namespace

// The order here is the order of the drop-down rows. A row's index is its button's tag, which
// qbPhoneSelectView uses to find the area again.
const std::vector<Area>& areaTable() {
    static const std::vector<Area> areas{{"大陆", "86"}, {"台湾", "866"}, {"香港", "852"}, {"澳门", "853"}};
    return areas;
}

PhoneVerification::PhoneVerification(PhoneScreen screen, CustomViewController& host,
                                     std::shared_ptr<ui::TextField> numberField)
    : screen_(screen), config_(phoneScreenTexts(screen)), host_(host), numberField_(std::move(numberField)) {}

// A running countdown's callback owns the screen, so the flow only goes once no countdown runs.
PhoneVerification::~PhoneVerification() = default;

std::shared_ptr<ui::ViewController> PhoneVerification::hostPtr() const { return weakHost_.lock(); }

// Takes the host's weak pointer here instead of in the constructor, and registers this flow as the
// list's delegate. Both need the flow and the host to already be held by shared pointers.
void PhoneVerification::build(const ui::Rect& areaFrame, double listWidth, double rowHeight, const ui::Rect& codeFrame) {
    weakHost_ = host_.self();
    btnPhone = ui::View::make<ButtonImgRight>(areaFrame);
    btnPhone->setTitle(phoneTitles().front(), ui::ControlStateNormal);
    btnPhone->setImage(ui::Image::named("arrow_down"), ui::ControlStateNormal);
    btnPhone->setTitleColor(ui::Color::darkGray(), ui::ControlStateNormal);
    btnPhone->setTitleColor(kAccent, ui::ControlStateHighlighted);
    btnPhone->setBackgroundColor(ui::Color::white());
    btnPhone->layer().borderWidth = 0.5;
    btnPhone->layer().borderColor = ui::Color::lightGray();
    btnPhone->layer().cornerRadius = 5;
    btnPhone->addTarget(this, &PhoneVerification::onClickButtonPhone, ui::ControlEventTouchUpInside);

    const auto& titles = phoneTitles();
    // The list opens at the area button's corner and is one row per area tall. With the binding
    // screen's 40-point rows and four areas, it is 160 tall.
    phoneSelectView = ui::View::make<QBPhoneSelectView>(
        ui::Rect(areaFrame.origin.x, areaFrame.origin.y, listWidth, rowHeight * static_cast<double>(titles.size())), titles);
    phoneSelectView->delegate = shared_from_this();

    btnCode = ui::Button::withType(ui::ButtonType::Custom);
    btnCode->setFrame(codeFrame);
    btnCode->setTitle("获取验证码", ui::ControlStateNormal);
    btnCode->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    btnCode->setBackgroundColor(ui::Color::rgb(config_.idleRed, config_.idleGreen, config_.idleBlue));
    btnCode->addTarget(this, &PhoneVerification::codeButtonTapped, ui::ControlEventTouchUpInside);
}

// Filled once from areaTable on first use. Later calls return the same cached vector.
const std::vector<std::string>& PhoneVerification::phoneTitles() {
    if (titles_.empty())
        for (const auto& area : areaTable()) titles_.emplace_back(area.name);
    return titles_;
}

void PhoneVerification::onClickButtonPhone() { phoneSelectView->show(); }

void PhoneVerification::hideList() {
    if (phoneSelectView) phoneSelectView->hide();
}

void PhoneVerification::qbPhoneSelectView(QBPhoneSelectView& view, ui::Button& button) {
    view.hide();
    const auto& titles = phoneTitles();
    // A tag outside the list is ignored, so the title and selectArea stay as they were.
    if (button.tag() < 0 || static_cast<size_t>(button.tag()) >= titles.size()) return;
    const std::string& name = titles[static_cast<size_t>(button.tag())];
    btnPhone->setTitle(name, ui::ControlStateNormal);
    // The tapped row's name is looked up again to find its code. For example, tag 2 is the third
    // area, which sets selectArea to "852".
    for (const auto& area : areaTable())
        if (name == area.name) selectArea = area.code;
}

void PhoneVerification::codeButtonTapped() {
    host_.view()->endEditing(false);
    const std::string number = numberField_->text();
    const std::string refusal = phoneNumberRefusal(screen_, number);
    if (!refusal.empty()) return toast(refusal);
    // Screens with no number check go straight to the captcha challenge.
    if (config_.numberCheck == NumberCheck::None) return JYValidate();

    if (config_.numberCheckIndicator) host_.showIndicatorView();
    auto self = shared_from_this();
    auto host = hostPtr();
    auto answer = [self, host](const base::Value& reply, const auto& error) {
        if (self->config_.numberCheckIndicator) self->host_.hideIndicatorView();
        // numberCheckNeedsNoError chooses between two tests: succeeded, which also looks at the
        // transport error, or only the reply's status field being 1.
        const bool ok = self->config_.numberCheckNeedsNoError ? succeeded(reply, error) : statusIsOne(reply);
        if (ok)
            self->JYValidate();
        else
            toast(messageOf(reply));
    };
    // Mobile uses the plain field check. Any other check kind uses the validate-mobile check. Both
    // send the selected area code.
    if (config_.numberCheck == NumberCheck::Mobile)
        QBHttpManager::getCheckSingleFieldWithMobile(base::Value(number), base::Value(selectArea), answer);
    else
        QBHttpManager::getCheckSingleFieldWithValidateMobile(base::Value(number), base::Value(selectArea), answer);
}

void PhoneVerification::JYValidate() {
    // The run loop's time is truncated to whole seconds, so 123.9 becomes the cookie "123". The
    // cookie is stored so that seconderyValidate can send the same value later.
    const auto seconds = static_cast<uint32_t>(static_cast<long long>(base::RunLoop::main().unixTime()));
    const std::string cookie = std::to_string(static_cast<int>(seconds));
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject(base::Value(cookie), kCookieKey);
    defaults.synchronize();

    std::weak_ptr<PhoneVerification> weak = shared_from_this();
    std::weak_ptr<ui::ViewController> host = weakHost_;
    QBHttpManager::getGeetResponseStrWithCookied(base::Value(cookie), [weak, host](const base::Value& reply, const auto&) {
        auto self = weak.lock();
        // If the flow or its screen has closed, the challenge is dropped without opening the
        // captcha view.
        if (!self || !host.lock()) return;
        const base::Value& data = base::member(reply, "data");
        if (base::intValue(base::member(data, "success")) != 1) {
            alertLater("Warning", "网络错误，请重新获取验证码", "OK");
            base::log("captcha challenge refused");
            return;
        }
        const std::string gt = base::describe(base::member(data, "gt"));
        // A challenge id that is not exactly 32 UTF-16 units long is dropped with only a log
        // entry. The user sees no alert.
        if (base::utf16Length(gt) != 32) {
            base::log("captcha challenge with an unusable id");
            return;
        }
        auto& client = self->manager();
        const base::Value success(base::intValue(base::member(data, "success")));
        // If configuring the shared client fails, the challenge view does not open.
        if (!client.configure(service::kCaptchaServiceId, base::describe(base::member(data, "challenge")), success)) return;
        client.openChallengeView(
            [weak](const std::string& code, const base::Value& result, const std::string& message) {
                auto flow = weak.lock();
                if (!flow || !flow->hostPtr()) return;
                // Only the result code "1" goes on to the second check. Any other code is logged
                // and nothing more happens.
                if (code == "1")
                    flow->seconderyValidate(code, result, message);
                else
                    base::log("captcha not passed: " + code + " " + message);
            },
            [] { base::log("captcha closed"); }, true);
    });
}

void PhoneVerification::seconderyValidate(const std::string& code, const base::Value& result, const std::string&) {
    // Also guards callers other than the challenge view: a failed code or a null result does
    // nothing.
    if (code != "1" || result.is_null()) return;
    const base::Value cookie(base::UserDefaults::standard().stringForKey(kCookieKey));
    auto self = shared_from_this();
    auto host = hostPtr();
    QBHttpManager::getGeetSecondCheckingWithGeetest_challenge(
        base::member(result, "geetest_challenge"), base::member(result, "geetest_validate"),
        base::member(result, "geetest_seccode"), cookie, [self, host](const base::Value& reply, const auto&) {
            if (!statusIsOne(reply)) return toast("验证失败");
            toast("验证成功");
            // A zero or negative smsDelay requests the SMS at once. Otherwise the request waits
            // smsDelay seconds and runs only if both the flow and its screen still exist by then.
            if (self->config_.smsDelay <= 0) return self->requestSmsCode();
            std::weak_ptr<PhoneVerification> weak = self;
            std::weak_ptr<ui::ViewController> weakHost = host;
            base::RunLoop::main().performAfterDelay(self.get(), "requestSmsCode", self->config_.smsDelay, [weak, weakHost] {
                auto flow = weak.lock();
                if (flow && weakHost.lock()) flow->requestSmsCode();
            });
        });
}

kits::CaptchaClient& PhoneVerification::manager() {
    auto& client = kits::CaptchaClient::shared();
    // The one-time settings go on the process-wide client only on this flow's first call. A second
    // flow applies them again, because the flag belongs to each flow.
    if (!managerReady_) {
        managerReady_ = true;
        client.setDebugMode(false);
        client.setSecurityAuthentication(true);
        client.setLanguage(preferredLanguage());
        client.setCustomIndicatorAnimation(&PhoneVerification::setupIndicatorAnimationSample2);
        client.setCornerViewShadow(false);
        client.setBackgroundColor(ui::Color::black().withAlpha(0.2));
    }
    // The shared client answers the screen in front.
    client.setDelegate(shared_from_this());
    return client;
}

void PhoneVerification::setupIndicatorAnimationSample2(ui::Layer& layer, ui::Size, ui::Color) {
    // Four grey rings that grow from nothing and fade, each 0.2 s after the one before, for ever. The
    // platform layer has no sublayers: each ring is a pair of animations on the given layer.
    for (int i = 0; i < 4; ++i) {
        // For example, ring 3's scale and opacity animations start 0.6 s after ring 0's. The keys
        // are prefixed per ring so that the offset loop shifts only the pair just added.
        const std::string ring = "ring" + std::to_string(i);
        ui::LayerAnimation grow;
        grow.keyPath = "transform.scale";
        grow.duration = 1.2;
        grow.repeatCount = HUGE_VAL;
        grow.fromValue = 0;
        grow.toValue = 1;
        grow.timingFunction = "easeOut";
        grow.removedOnCompletion = false;
        // The fade copies the grow animation's duration, repeat, timing and removal setting, then
        // changes only what it animates and its range.
        ui::LayerAnimation fade = grow;
        fade.keyPath = "opacity";
        fade.fromValue = 0.7;
        fade.toValue = 0;
        layer.addAnimation(grow, ring + ".scale");
        layer.addAnimation(fade, ring + ".opacity");
        for (auto& [key, animation] : layer.animations)
            if (key.rfind(ring + ".", 0) == 0) animation.beginTime += 0.2 * i;
    }
}

void PhoneVerification::captchaNetworkError(kits::CaptchaClient&, const net::Error& error) {
    base::log("captcha network error: " + error.message);
    alertLater("There's a trouble", error.message, "Ok");
}

void PhoneVerification::requestSmsCode() {
    const base::Value number(numberField_->text());
    const base::Value area(selectArea);
    if (config_.smsIndicator) host_.showIndicatorView();
    auto self = shared_from_this();
    auto host = hostPtr();
    auto answer = [self, host](const base::Value& reply, const auto& error) {
        const auto& c = self->config_;
        if (c.smsIndicator) self->host_.hideIndicatorView();
        // The SMS reply is judged by the same choice as the number check. A custom success or
        // failure text from the configuration, when set, replaces the reply's message.
        const bool ok = c.numberCheckNeedsNoError ? succeeded(reply, error) : statusIsOne(reply);
        if (ok)
            toast(c.smsSuccess ? std::optional<std::string>(c.smsSuccess) : messageOf(reply));
        else
            toast(c.smsFailure ? std::optional<std::string>(c.smsFailure) : messageOf(reply));
        // The countdown starts only after a successful SMS request.
        if (ok) self->startCountdown();
    };
    // The check kind also chooses the SMS endpoint: Mobile uses the number endpoint, BindMobile
    // uses the bind endpoint, and None uses the password-recovery endpoint.
    switch (config_.numberCheck) {
    case NumberCheck::Mobile: QBHttpManager::getMobileCodeWithNumber(number, area, answer); break;
    case NumberCheck::BindMobile: QBHttpManager::getMobileCodeWithBindMobile(number, area, answer); break;
    case NumberCheck::None: QBHttpManager::getMobileCodeWithGetBackPwd(number, area, answer); break;
    }
}

void PhoneVerification::startCountdown() {
    // With keepRunningCount, a countdown already running is left alone. Otherwise a second start
    // keeps the same timer and sets the count back to 60.
    if (config_.keepRunningCount && counting()) return;
    // When grey is not painted on each tick, the button turns grey and disabled once, here.
    if (!config_.paintGreyOnTick) {
        btnCode->setBackgroundColor(kCounting);
        btnCode->setEnabled(false);
    }
    if (!counting()) {
        // The running countdown keeps its screen alive; it lets go when the countdown ends or stops.
        auto host = hostPtr();
        PhoneVerification* flow = this;
        // The callback holds the host screen, which owns this flow, so the raw flow pointer stays
        // usable while the timer runs.
        timer = base::Timer::scheduled(1.0, true, [host, flow](base::Timer&) { flow->sendNumber(); });
    }
    count = 60;
    // With firstTickAtOnce, "60秒" shows immediately. Otherwise it first shows one second later.
    if (config_.firstTickAtOnce) sendNumber();
}

void PhoneVerification::sendNumber() {
    if (config_.paintGreyOnTick) btnCode->setBackgroundColor(kCounting);
    // The count reaching 0 resets the button and stops the timer. Counting from 60, the countdown
    // shows 60 down to 1, then resets on the next tick, after which count is -1.
    if (count < 1) {
        resetBtnCode();
    } else {
        btnCode->setTitle(base::format("%d秒", count), ui::ControlStateNormal);
        btnCode->setEnabled(false);
    }
    --count;
}

void PhoneVerification::resetBtnCode() {
    btnCode->setTitle("获取验证码", ui::ControlStateNormal);
    btnCode->setBackgroundColor(kIdleBlue);
    btnCode->setEnabled(true);
    // The timer is kept alive by running, and the weak member is cleared before invalidate.
    // Invalidating can drop the last hold on the screen, and with it this flow, so no member is
    // touched afterwards.
    if (auto running = timer.lock()) {
        timer.reset();
        running->invalidate();
    }
}

} // namespace account
