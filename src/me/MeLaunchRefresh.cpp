#include "me/MeLaunchRefresh.h"

#include "app/AppRegistry.h"
#include "me/MeStyle.h"
#include "me/RechargeDatabase.h"
#include "me/RechargeVerification.h"
#include "platform/base/Log.h"
#include "room/PlayManager.h"
#include "service/QBHttpManager.h"
#include "service/QBModelUser.h"
#include "service/UserManager.h"

void MeLaunchRefresh::run()
{
    PlayManager::setSwitch(true);
    reloadUserInfo();
    checkAllRechargeRecords();
}

void MeLaunchRefresh::reloadUserInfo()
{
    std::string uid = UserManager::getUid();
    if (uid.empty()) return;
    QBHttpManager::getUserInfoWithUid(uid, [](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (error) return;
        UserManager::storeUserInfoReply(reply);
    });
}

void MeLaunchRefresh::checkAllRechargeRecords()
{
    auto records = RechargeDatabase::share().readAllRechargeRecords();
    if (!records || records->empty()) return;
    base::log("有漏单情况去服务器验证:" + std::to_string(records->size()) + "单");
    // The verification goes under the signed-in user's id: nobody signed in, nothing can be sent.
    std::string uid = UserManager::getUid();
    if (uid.empty()) return;
    for (const auto& record : *records)
        if (!record->uid || *record->uid == uid) goSeverForVerityingReceiptData(record);
}

void MeLaunchRefresh::goSeverForVerityingReceiptData(const std::shared_ptr<ModelRechargeRecords>& record)
{
    if (!record->orderid || !record->bodyString || record->orderid->empty()) return;
    std::string recordId = record->recordId, buyer = UserManager::getUid();
    QBHttpManager::getApplePayWithOrderID(*record->orderid, *record->bodyString,
                                          [recordId, buyer](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (error || !base::hasMember(reply, "status")) return;
        if (base::intValue(base::member(reply, "status")) != 1) {
            if (base::member(reply, "message").is_string())
                base::log("内购结果返回:" + base::member(reply, "message").get<std::string>());
            return;
        }
        const base::Value& money = base::member(base::member(reply, "data"), "money_one_get");
        if (money.is_null()) return;
        RechargeVerification::settle(buyer, money, recordId);
    });
}

void registerLaunchRefresh()
{
    AppRegistry::setHook(AppHook::LaunchRefresh, [](const base::Value&) { MeLaunchRefresh::run(); });
}
