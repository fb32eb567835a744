#pragma once
// What the personal centre does at launch, before the window shows: the scrolling comments switched on,
// the stored user's record reloaded (but not its balance when a credit landed while it was on its way), and
// the pending receipts of that user sent again. A record leaves the store only when the service confirms that
// very receipt; another user's records stay untouched.
#include "me/ModelRechargeRecords.h"

#include <memory>

class MeLaunchRefresh {
public:
    static void run();
    static void reloadUserInfo();
    static void checkAllRechargeRecords();
    static void goSeverForVerityingReceiptData(const std::shared_ptr<ModelRechargeRecords>& record);
};

// Registers the launch refresh (AppHook::LaunchRefresh).
void registerLaunchRefresh();
