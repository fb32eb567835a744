/*
 * Keeps the kit's application key and its channels in one process-wide state, and matches open-URL
 * schemes against those channels. Registering a channel only appends to the list, so the same name
 * can be listed twice. reset replaces the whole state at once.
 */
#include "app/AppSocialKit.h"

namespace {

struct State {
    std::string appKey;
    std::vector<AppSocialKit::Channel> channels;
};

State& state()
{
    static State s;
    return s;
}

// The expected scheme for each channel name, for id "42": weibo gives "wb42", any name that starts
// with "wechat" gives the bare "42", and qq or qzone give "tencent42". Any other name gives no
// scheme.
std::string schemeOf(const AppSocialKit::Channel& c)
{
    if (c.name == "weibo") return "wb" + c.appId;
    if (c.name.rfind("wechat", 0) == 0) return c.appId;
    if (c.name == "qq" || c.name == "qzone") return "tencent" + c.appId;
    return {};
}

} // namespace

void AppSocialKit::registerApp(const std::string& appKey) { state().appKey = appKey; }
void AppSocialKit::connectChannel(const Channel& channel) { state().channels.push_back(channel); }

bool AppSocialKit::handleOpenURL(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (const auto& c : state().channels) {
        auto expected = schemeOf(c);
        // The id check keeps a channel with an empty id from matching a bare prefix, for example a
        // weibo channel with no id would otherwise claim "wb:".
        if (!expected.empty() && !c.appId.empty() && scheme == expected) return true;
    }
    return false;
}

const std::string& AppSocialKit::appKey() { return state().appKey; }
const std::vector<AppSocialKit::Channel>& AppSocialKit::channels() { return state().channels; }
void AppSocialKit::reset() { state() = State(); }
