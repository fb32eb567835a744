/*
 * Keeps every piece of the kit's state in one shared record: registered channels, URLs handed
 * back, recorded shares with a single pending share handler, and queues of scripted QQ logins and
 * profile replies. handleOpenURL matches a URL's scheme against each channel's key. QQAuth's
 * authorize and getUserInfo take the front of their script queue and report to the delegate later
 * on the main run loop. The queued callbacks hold only a weak reference, so a destroyed QQAuth
 * hears nothing. SocialKit::reset clears all of it, including the QQ scripts.
 */
#include "platform/kits/SocialKit.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "platform/base/RunLoop.h"

namespace kits {

namespace {
struct State {
    std::string appKey;
    std::vector<SocialKit::Channel> channels;
    std::vector<std::string> handled;
    std::vector<SocialKit::Share> shares;
    SocialKit::ShareHandler pendingShare;
    struct Login {
        QQAuth::Outcome outcome;
        std::string openId, token;
    };
    // Scripted logins, taken front first by whichever QQAuth authorizes next, whatever its app id.
    std::deque<Login> logins;
    std::deque<base::Value> userInfos;
    // Weak, so latest() does not keep an authorisation object alive and yields null once it is
    // gone.
    std::weak_ptr<QQAuth> latest;
};
// Built on first use and shared by every call in the process.
State& state() {
    static State s;
    return s;
}

void addChannel(SocialKit::Channel c) {
    auto& list = state().channels;
    // Keeps one entry per name: connecting "qq" twice keeps only the second, now last in the list.
    std::erase_if(list, [&](const SocialKit::Channel& x) { return x.name == c.name; });
    list.push_back(std::move(c));
}

std::string lower(std::string s) {
    // The unsigned char parameter keeps std::tolower away from negative char values, which it does
    // not accept.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

void SocialKit::registerApp(const std::string& appKey) { state().appKey = appKey; }

void SocialKit::connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                                 const std::string& redirectUri) {
    addChannel({"sinaweibo", appKey, appSecret, redirectUri});
}
void SocialKit::connectWeChatSession(const std::string& appId, const std::string& appSecret) {
    addChannel({"wechat_session", appId, appSecret, ""});
}
void SocialKit::connectWeChatTimeline(const std::string& appId, const std::string& appSecret) {
    addChannel({"wechat_timeline", appId, appSecret, ""});
}
void SocialKit::connectQQ(const std::string& appId) { addChannel({"qq", appId, "", ""}); }
void SocialKit::connectQZone(const std::string& appKey, const std::string& appSecret) {
    addChannel({"qzone", appKey, appSecret, ""});
}

bool SocialKit::handleOpenURL(const std::string& url, const void*) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = lower(url.substr(0, colon));
    for (auto& c : state().channels) {
        if (c.appKey.empty()) continue;
        std::string key = lower(c.appKey);
        // rfind(…, 0) == 0 is a prefix test. Both WeChat channels accept their key either bare or
        // after "wx".
        bool mine = (c.name == "sinaweibo" && scheme == "wb" + key) ||
                    (c.name.rfind("wechat", 0) == 0 && scheme == key) ||
                    (c.name.rfind("wechat", 0) == 0 && scheme == "wx" + key) ||
                    ((c.name == "qq" || c.name == "qzone") && scheme == "tencent" + key);
        if (mine) {
            // Only the first matching channel counts, and the URL is recorded once.
            state().handled.push_back(url);
            return true;
        }
    }
    return false;
}

// The source application and annotation are ignored.
bool SocialKit::handleOpenURL(const std::string& url, const std::string&, const base::Value&, const void* d) {
    return handleOpenURL(url, d);
}

void SocialKit::showShareActionSheet(ui::View* anchor, const std::string& text, const std::string& url,
                                     const std::string& title, const std::string& description,
                                     ShareHandler handler) {
    state().shares.push_back({text, url, title, description, anchor});
    state().pendingShare = std::move(handler);
}

bool SocialKit::finishShare(ShareState s, const std::string& error) {
    // The slot is explicitly emptied after the move, so a second finishShare returns false. A
    // handler that opens a new share keeps that new handler.
    auto h = std::move(state().pendingShare);
    state().pendingShare = nullptr;
    if (!h) return false;
    h(s, error);
    return true;
}

const std::string& SocialKit::appKey() { return state().appKey; }
const std::vector<SocialKit::Channel>& SocialKit::channels() { return state().channels; }

const SocialKit::Channel* SocialKit::channel(const std::string& name) {
    for (auto& c : state().channels)
        if (c.name == name) return &c;
    return nullptr;
}

const std::vector<std::string>& SocialKit::handledURLs() { return state().handled; }
const std::vector<SocialKit::Share>& SocialKit::shares() { return state().shares; }

void SocialKit::reset() {
    auto& s = state();
    s.appKey.clear();
    s.channels.clear();
    s.handled.clear();
    s.shares.clear();
    s.pendingShare = nullptr;
    // Also drops scripted QQ logins, profile replies and the latest authorisation object.
    QQAuth::reset();
}

QQAuth::QQAuth(std::string appId, ui::Weak<QQAuthDelegate> delegate)
    : appId_(std::move(appId)), delegate_(delegate) {}

// Drops any report still queued for this object.
QQAuth::~QQAuth() { base::RunLoop::main().cancelAllPerforms(this); }

std::shared_ptr<QQAuth> QQAuth::make(std::string appId, ui::Weak<QQAuthDelegate> delegate) {
    return std::make_shared<QQAuth>(std::move(appId), delegate);
}

bool QQAuth::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    permissions_ = permissions;
    inSafari_ = inSafari;
    state().latest = weak_from_this();
    // Nothing is reported for this call. A login scripted later waits for the next authorize.
    if (state().logins.empty()) return true;  // the user has not answered yet
    auto login = state().logins.front();
    state().logins.pop_front();
    std::weak_ptr<QQAuth> weak = weak_from_this();
    // A zero delay still reports only after authorize has returned. The weak capture skips the
    // report if the object is destroyed first.
    base::RunLoop::main().performAfterDelay(this, "authorize", 0, [weak, login] {
        auto self = weak.lock();
        if (!self) return;
        auto* d = self->delegate_.get();
        switch (login.outcome) {
        case Outcome::Success:
            // Only a successful login stores the open id and token. getUserInfo refuses while the
            // token is empty.
            self->openId_ = login.openId;
            self->accessToken_ = login.token;
            if (d) d->qqDidLogin(*self);
            break;
        case Outcome::Cancelled:
            if (d) d->qqDidNotLogin(*self, true);
            break;
        case Outcome::Failed:
            if (d) d->qqDidNotLogin(*self, false);
            break;
        case Outcome::NoNetwork:
            if (d) d->qqDidNotNetWork(*self);
            break;
        }
    });
    return true;
}

bool QQAuth::getUserInfo() {
    // Without a token nothing is consumed and false is returned.
    if (accessToken_.empty()) return false;
    if (state().userInfos.empty()) return true;
    base::Value reply = state().userInfos.front();
    state().userInfos.pop_front();
    std::weak_ptr<QQAuth> weak = weak_from_this();
    base::RunLoop::main().performAfterDelay(this, "userInfo", 0, [weak, reply] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* d = self->delegate_.get()) d->getUserInfoResponse(*self, reply);
    });
    return true;
}

void QQAuth::scriptLogin(Outcome outcome, std::string openId, std::string accessToken) {
    state().logins.push_back({outcome, std::move(openId), std::move(accessToken)});
}

void QQAuth::scriptUserInfo(base::Value reply) { state().userInfos.push_back(std::move(reply)); }

std::shared_ptr<QQAuth> QQAuth::latest() { return state().latest.lock(); }

void QQAuth::reset() {
    state().logins.clear();
    state().userInfos.clear();
    state().latest.reset();
}

} // namespace kits
