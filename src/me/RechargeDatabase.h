#pragma once
// The pending-receipt store: one archived list in Documents/QBRechargeRecords.plist, rewritten whole
// and atomically on every change, so an unconfirmed purchase reaches the service at the next launch.
// No write drops a record it was not asked to drop: a writer's list is merged with what is stored, and a
// file that cannot be read is moved aside (and logged) rather than written over.
#include "me/ModelRechargeRecords.h"
#include "platform/base/StoredFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RechargeDatabase {
public:
    using Records = std::vector<std::shared_ptr<ModelRechargeRecords>>;

    static RechargeDatabase& share();

    // The stored list. A missing file is created holding an empty list (nullopt when that write fails);
    // an unreadable file is moved aside and reads as an empty list (nullopt when it cannot be moved).
    std::optional<Records> readAllRechargeRecords();
    // Stores the given records first, then every stored record the list does not hold. True when the
    // merged list is on disk.
    bool insertOneRechargeRecord(const Records& records);
    // Removes the records with these ids. True when the store no longer holds them.
    bool deleteRechargeRecords(const std::vector<std::string>& recordIds);
    // Empties the whole store (kept for completeness; no flow calls it).
    void deleteAllRechargeRecords();

    static std::string path();
    // The records of an archive's bytes: nullopt when the bytes are not a readable store, an empty list
    // for an archive without a root. Never throws.
    static std::optional<Records> decode(const std::string& bytes);

private:
    RechargeDatabase() = default;
    base::StoredFileLoad load(Records& records);
    std::optional<Records> readForWrite();
};
