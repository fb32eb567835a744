/*
 * run takes three steps in order: the play switch, the user-record reload and the resending of
 * stored receipts. Each network callback captures only copied values, so none of them depends on
 * an object outliving the request.
 */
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
    // The receipts are resent beside this request: a credit that lands before the record is newer than the
    // balance the service put in it.
    const auto credits = RechargeVerification::creditsStored();
    QBHttpManager::getUserInfoWithUid(uid, [uid, credits](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (error) return;
        base::Value record = reply;
        // The override is skipped when a different user signed in meanwhile, or when the reply has
        // no data object.
        if (RechargeVerification::creditsStored() != credits && UserManager::getUid() == uid &&
            base::member(reply, "data").is_object())
            record["data"]["money_one_get"] = UserManager::getMoney_one();
        UserManager::storeUserInfoReply(record);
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
    // A record without an order id or receipt body, or with an empty order id, is never sent and
    // stays in the store.
    if (!record->orderid || !record->bodyString || record->orderid->empty()) return;
    // buyer is fixed now, so the credit goes to the user signed in when the request left, even if
    // the session changes before the reply.
    std::string recordId = record->recordId, buyer = UserManager::getUid();
    QBHttpManager::getApplePayWithOrderID(*record->orderid, *record->bodyString,
                                          [recordId, buyer](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (error || !base::hasMember(reply, "status")) return;
        // Any status other than 1 only logs the message; the record remains for the next launch.
        if (base::intValue(base::member(reply, "status")) != 1) {
            if (base::member(reply, "message").is_string())
                base::log("内购结果返回:" + base::member(reply, "message").get<std::string>());
            return;
        }
        const base::Value& money = base::member(base::member(reply, "data"), "money_one_get");
        // A reply without data.money_one_get settles nothing.
        if (money.is_null()) return;
        RechargeVerification::settle(buyer, money, recordId);
    });
}

void registerLaunchRefresh()
{
    AppRegistry::setHook(AppHook::LaunchRefresh, [](const base::Value&) { MeLaunchRefresh::run(); });
}
