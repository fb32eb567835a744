#pragma once
// Social login and sharing: registration of the application key and channels, open-URL hand-back,
// a share sheet, and QQ authorisation. Nothing reaches the outside services: every call is recorded
// and outcomes are scripted by tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/Responder.h"

namespace ui { class View; }

namespace kits {

enum class ShareState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

class SocialKit {
public:
    struct Channel {
        std::string name;  // "sinaweibo", "wechat_session", "wechat_timeline", "qq", "qzone"
        std::string appKey, appSecret, redirectUri;
    };
    struct Share {
        std::string text, url, title, description;
        ui::View* anchor = nullptr;
    };
    using ShareHandler = std::function<void(ShareState state, const std::string& error)>;

    static void registerApp(const std::string& appKey);
    static void connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                                 const std::string& redirectUri);
    static void connectWeChatSession(const std::string& appId, const std::string& appSecret);
    static void connectWeChatTimeline(const std::string& appId, const std::string& appSecret);
    static void connectQQ(const std::string& appId);
    static void connectQZone(const std::string& appKey, const std::string& appSecret);

    // A URL handed back by another application: true when its scheme belongs to a registered channel
    // ("wb<key>", "wx<id>", "tencent<id>"). `wxDelegate` is only recorded.
    static bool handleOpenURL(const std::string& url, const void* wxDelegate = nullptr);
    static bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                              const base::Value& annotation, const void* wxDelegate = nullptr);

    // The share sheet with the kit's default channel list. The handler hears nothing until a test
    // finishes the share.
    static void showShareActionSheet(ui::View* anchor, const std::string& text, const std::string& url,
                                     const std::string& title, const std::string& description,
                                     ShareHandler handler = {});
    static bool finishShare(ShareState state, const std::string& error = "");

    static const std::string& appKey();
    static const std::vector<Channel>& channels();
    static const Channel* channel(const std::string& name);
    static const std::vector<std::string>& handledURLs();
    static const std::vector<Share>& shares();
    static void reset();
};

class QQAuth;

// What the QQ open interface reports to its delegate.
class QQAuthDelegate {
public:
    virtual ~QQAuthDelegate() = default;
    virtual void qqDidLogin(QQAuth&) {}
    virtual void qqDidNotLogin(QQAuth&, bool cancelled) {}
    virtual void qqDidNotNetWork(QQAuth&) {}
    // The profile reply: a JSON object ("nickname", ...).
    virtual void getUserInfoResponse(QQAuth&, const base::Value& reply) {}
};

class QQAuth : public std::enable_shared_from_this<QQAuth> {
public:
    QQAuth(std::string appId, ui::Weak<QQAuthDelegate> delegate);
    ~QQAuth();
    static std::shared_ptr<QQAuth> make(std::string appId, ui::Weak<QQAuthDelegate> delegate);

    // Starts authorisation; the scripted outcome is reported on the run loop.
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);
    // Asks for the user's profile; the scripted reply is reported on the run loop.
    bool getUserInfo();

    const std::string& appId() const { return appId_; }
    const std::string& accessToken() const { return accessToken_; }
    const std::string& openId() const { return openId_; }
    const std::vector<std::string>& permissions() const { return permissions_; }
    bool authorizedInSafari() const { return inSafari_; }

    // Test scripts for the next authorisations / profile requests (whoever asks).
    enum class Outcome { Success, Cancelled, Failed, NoNetwork };
    static void scriptLogin(Outcome outcome, std::string openId = "", std::string accessToken = "");
    static void scriptUserInfo(base::Value reply);
    // The most recent authorisation object asked to authorize (tests drive it).
    static std::shared_ptr<QQAuth> latest();
    static void reset();

private:
    std::string appId_, accessToken_, openId_;
    std::vector<std::string> permissions_;
    bool inSafari_ = false;
    ui::Weak<QQAuthDelegate> delegate_;
};

} // namespace kits
