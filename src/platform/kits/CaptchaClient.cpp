/*
 * Runs one captcha round on the shared client. configure stores a challenge, and openChallengeView
 * puts a full-window view with one finish button on the key window. The button's tap reports the
 * scripted outcome through the stored handlers or the delegate. Each answer uses up the challenge,
 * the handlers and the scripted outcome, so the next round needs a new configure.
 */
#include "platform/kits/CaptchaClient.h"

#include "platform/base/RunLoop.h"
#include "platform/kits/CaptchaResult.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <cctype>
#include <utility>

namespace kits {

namespace {
// Exactly 32 characters, each a hex digit of either case; the unsigned char keeps isxdigit's
// argument in range.
bool isHexId(const std::string& id) {
    if (id.size() != 32) return false;
    for (unsigned char ch : id)
        if (!std::isxdigit(ch)) return false;
    return true;
}
} // namespace

CaptchaClient& CaptchaClient::shared() {
    static CaptchaClient client;
    return client;
}

bool CaptchaClient::configure(const std::string& serviceId, const std::string& challenge, const base::Value& success) {
    // Cleared first so a refusal leaves no challenge behind; a scripted refusal is used up by this
    // one call.
    challenge_.clear();
    if (std::exchange(refuseNext_, false)) return false;
    // The success flag goes through intValue, so 1, "1" and true all pass.
    if (!isHexId(serviceId) || challenge.empty() || base::intValue(success) != 1) return false;
    challenge_ = challenge;
    return true;
}

bool CaptchaClient::openChallengeView(FinishHandler finish, CloseHandler close, bool) {
    auto window = ui::Application::shared().keyWindow();
    if (challenge_.empty() || !window) return false;
    // A view still open from an earlier call is removed, and its handlers are replaced without
    // being called.
    dismiss();
    finish_ = std::move(finish);
    close_ = std::move(close);

    view_ = std::make_shared<ui::View>(window->bounds());
    view_->setBackgroundColor(background_);
    if (indicator_) indicator_(view_->layer(), {30, 30}, ui::Color::white());
    auto button = std::make_shared<ui::Button>(
        ui::Rect{{40, window->bounds().size.height / 2 - 22}, {window->bounds().size.width - 80, 44}});
    button->setTitle(kFinishTitle);
    // Reported after the tap returns: the view (and the button) go away with the outcome.
    button->addAction([this](ui::Control&) { base::RunLoop::main().post([this] { finishTapped(); }); },
                      ui::ControlEventTouchUpInside);
    view_->addSubview(button);
    window->addSubview(view_);
    return true;
}

void CaptchaClient::finishTapped() {
    if (!view_) return;  // already answered, or reset since the tap
    // Handlers may open a new challenge: take everything out before calling them.
    auto finish = std::move(finish_);
    auto close = std::move(close_);
    const std::string challenge = std::exchange(challenge_, {});
    // The outcome reverts to Solve, so a scripted outcome covers only one round.
    const Outcome outcome = std::exchange(outcome_, Outcome::Solve);
    dismiss();
    switch (outcome) {
    case Outcome::Solve:
        if (finish)
            finish("1",
                   {{"geetest_challenge", challenge},
                    {"geetest_validate", captchaValidateFor(challenge)},
                    {"geetest_seccode", captchaSeccodeFor(challenge)}},
                   "success");
        break;
    case Outcome::Fail:
        if (finish) finish("0", base::Value::object(), "fail");
        break;
    case Outcome::Close:
        if (close) close();
        break;
    // Neither handler is called here; only the delegate hears it.
    case Outcome::NetworkError:
        if (auto* d = delegate_.get())
            d->captchaNetworkError(*this, net::Error{net::ErrorCode::NetworkConnectionLost, "The network connection was lost."});
        break;
    }
}

void CaptchaClient::dismiss() {
    if (view_) view_->removeFromSuperview();
    view_.reset();
}

void CaptchaClient::scriptNextConfigureRefused() { shared().refuseNext_ = true; }
void CaptchaClient::scriptOutcome(Outcome outcome) { shared().outcome_ = outcome; }

void CaptchaClient::reset() {
    auto& c = shared();
    // Dismissed before the reassignment so the view leaves the window; the fresh default client
    // then drops the delegate, settings, handlers and scripting.
    c.dismiss();
    c = CaptchaClient();
}

} // namespace kits
