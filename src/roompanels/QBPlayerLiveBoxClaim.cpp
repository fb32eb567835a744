#include "roompanels/QBPlayerLiveBoxClaim.h"

#include "app/ContentManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"
#include "roompanels/QBPlayerLiveBoxView.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

namespace {
// A reply text as a toast; an absent one shows nothing rather than "(null)".
void toast(const base::Value& text) {
    if (text.is_null()) return;
    ContentManager::showHint(base::describe(text), ui::Application::shared().keyWindow());
}
// The free-bean balance from the reply, when it carries one.
void storeBeans(const base::Value& data) {
    const base::Value& ye = base::member(data, "ye");
    if (!ye.is_null()) UserManager::setUserLeftFreeBean(base::describe(ye));
}
void store(const base::Value& key, const base::Value& times) {
    PlayManager::setLivingRoomBoxKey(base::Value{{"next_key", base::describe(key)}, {"next_times", base::describe(times)}});
}
} // namespace

void QBPlayerLiveBoxClaim::claim(const std::shared_ptr<QBPlayerLiveBoxView>& box, const base::Value& key,
                                 const std::string& cid) {
    std::weak_ptr<QBPlayerLiveBoxView> weak = box;
    QBHttpManager::getMinTaskGetWithKey(key, base::Value(cid),
                                        [weak](const base::Value& reply, const std::optional<QBNetError>&) {
        applyReply(weak.lock(), reply);
    });
}

void QBPlayerLiveBoxClaim::applyReply(const std::shared_ptr<QBPlayerLiveBoxView>& box, const base::Value& reply) {
    if (!reply.is_object()) return;
    const base::Value& data = base::member(reply, "data");
    bool hasData = data.is_object();
    std::string k = base::describe(base::member(data, "next_key"));
    long long status = base::intValue(base::member(reply, "status"));
    // The state a reply stores is loaded into the box before it redraws or goes, so the box never
    // writes an older state over it.
    auto reload = [&] {
        if (box) box->setTimeKeyDictionary();
    };
    if (status == 1 && k != "7") {
        if (box) box->setBoxViewClose();
        if (hasData) store(data["next_key"], base::member(data, "next_times"));
        reload();
        storeBeans(data);
        if (box) {
            auto label = box->successLabel();
            label->setAlpha(1);
            label->setText("仙豆+" + base::describe(base::member(data, "money")));
            ui::View::animate(1.0, [&] { label->setAlpha(0); });
        }
    } else if ((status == 1 || status == 0) && k == "7") {
        store(base::Value("7"), base::member(data, "next_times"));
        reload();
        toast(base::member(reply, "message"));
        if (box)
            if (auto d = box->delegate()) d->removeBoxView();
    } else if (status == 0) {
        toast(base::member(reply, "message"));
        if (hasData) {
            store(data["next_key"], base::member(data, "next_times"));
            reload();
            storeBeans(data);
        }
    } else {
        toast(base::member(reply, "msg"));
    }
    // A box its host took off the screen is not made the timer's delegate again.
    if (!box || !box->superview()) return;
    box->setBoxTimeView();
    box->setTimerRunning();
}
