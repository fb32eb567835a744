// QBHomeViewController(Manager): the version check.
#include "app/AppBundle.h"
#include "discovery/QBHomeViewController.h"
#include "platform/base/Log.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

// Calls back only when there is no error, status is 1, data is an object, the reply has a
// top-level version, and data's version text differs from the app's short version. The comparison
// is exact text, so any difference, older or newer, offers an update.
void QBHomeViewController::getVersionUpdateWithCallback(VersionCallback callback)
{
    QBHttpManager::getUpdate([callback](const base::Value& result, const std::optional<QBNetError>& error) {
        if (error) return;
        if (base::intValue(base::member(result, "status")) != 1) return;
        const base::Value& data = base::member(result, "data");
        if (!data.is_object()) return;
        std::string appVersion = AppBundle::shortVersionString();
        if (!base::hasMember(result, "version")) return;
        std::string serviceVersion = base::describe(base::hasMember(data, "version") ? &data["version"] : nullptr);
        if (appVersion == serviceVersion) {
            base::log("ZeririRO已经是最新版本");
            return;
        }
        base::log("ZeririRO有新版本可以更新啦");
        if (callback) callback(data, std::nullopt);
    });
}
