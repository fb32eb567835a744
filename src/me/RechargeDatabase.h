#pragma once
// The pending-receipt store: one archived list in Documents/QBRechargeRecords.plist, rewritten whole
// and atomically on every change, so an unconfirmed purchase reaches the service at the next launch.
#include "me/ModelRechargeRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RechargeDatabase {
public:
    using Records = std::vector<std::shared_ptr<ModelRechargeRecords>>;

    static RechargeDatabase& share();

    // The stored list. A missing file is created holding an empty list (nullopt when that write fails);
    // an unreadable file reads as an empty list and is left as it is.
    std::optional<Records> readAllRechargeRecords();
    // Stores the given list in place of the file's content.
    void insertOneRechargeRecord(const Records& records);
    // Empties the whole store.
    void deleteAllRechargeRecords();

    static std::string path();

private:
    RechargeDatabase() = default;
};
