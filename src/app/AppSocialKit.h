#pragma once
// The social login and sharing kit as the application registers with it: the kit's application key
// and the microblog, messenger (chat and timeline) and QQ (and QQ-space) channels. Open-URL hand-offs
// are answered for the schemes of registered channels.
#include <string>
#include <vector>

class AppSocialKit {
public:
    struct Channel {
        std::string name;  // "weibo", "wechat-session", "wechat-timeline", "qq", "qzone"
        std::string appId;
        std::string secret;
        std::string redirect;
    };
    static void registerApp(const std::string& appKey);
    static void connectChannel(const Channel& channel);
    // True when the URL belongs to a registered channel (the kit takes it).
    static bool handleOpenURL(const std::string& url);

    static const std::string& appKey();
    static const std::vector<Channel>& channels();
    static void reset();
};
