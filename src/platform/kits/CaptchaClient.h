#pragma once
// The slide-captcha kit: one shared client that is configured with a challenge issued by the
// service, shows the challenge over the key window and hands back a result the service can verify.
// Nothing leaves the process; what the user does in the view (solve, give up, fail, lose the
// network) is scripted by tests.
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Value.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace kits {

class CaptchaClient;

class CaptchaClientDelegate {
public:
    virtual ~CaptchaClientDelegate() = default;
    // The challenge could not reach its service.
    virtual void captchaNetworkError(CaptchaClient&, const net::Error& error) {}
};

class CaptchaClient {
public:
    // code "1" with the result {geetest_challenge, geetest_validate, geetest_seccode} when solved.
    using FinishHandler =
        std::function<void(const std::string& code, const base::Value& result, const std::string& message)>;
    using CloseHandler = std::function<void()>;
    // Draws the loading animation into the layer (layer, size, tint colour).
    using IndicatorAnimation = std::function<void(ui::Layer& layer, ui::Size size, ui::Color tint)>;

    static constexpr const char* kFinishTitle = "完成验证";

    static CaptchaClient& shared();

    void setDelegate(ui::Weak<CaptchaClientDelegate> delegate) { delegate_ = std::move(delegate); }
    void setDebugMode(bool on) { debugMode_ = on; }
    bool debugMode() const { return debugMode_; }
    void setSecurityAuthentication(bool on) { securityAuthentication_ = on; }
    bool securityAuthentication() const { return securityAuthentication_; }
    void setLanguage(std::string language) { language_ = std::move(language); }
    const std::string& language() const { return language_; }
    void setCustomIndicatorAnimation(IndicatorAnimation animation) { indicator_ = std::move(animation); }
    void setCornerViewShadow(bool on) { cornerShadow_ = on; }
    bool cornerViewShadow() const { return cornerShadow_; }
    void setBackgroundColor(ui::Color color) { background_ = color; }
    ui::Color backgroundColor() const { return background_; }

    // Takes a challenge: the service id must be 32 hex digits, the challenge non-empty and the
    // success flag 1. False (and nothing kept) otherwise, or when a test scripted a refusal.
    bool configure(const std::string& serviceId, const std::string& challenge, const base::Value& success);
    const std::string& challenge() const { return challenge_; }

    // Shows the challenge view over the key window; false when nothing is configured. Exactly one of
    // the handlers (or the delegate's network error) hears the outcome when the user finishes.
    bool openChallengeView(FinishHandler finish, CloseHandler close, bool animated = true);
    // The view on screen, or null.
    std::shared_ptr<ui::View> challengeView() const { return view_; }

    // What the user does on the next challenge.
    enum class Outcome { Solve, Close, Fail, NetworkError };
    static void scriptNextConfigureRefused();
    static void scriptOutcome(Outcome outcome);
    static void reset();

private:
    void finishTapped();
    void dismiss();

    ui::Weak<CaptchaClientDelegate> delegate_;
    bool debugMode_ = true;
    bool securityAuthentication_ = false;
    std::string language_;
    IndicatorAnimation indicator_;
    bool cornerShadow_ = true;
    ui::Color background_ = ui::Color::clear();
    std::string challenge_;
    FinishHandler finish_;
    CloseHandler close_;
    std::shared_ptr<ui::View> view_;
    bool refuseNext_ = false;
    Outcome outcome_ = Outcome::Solve;
};

} // namespace kits
