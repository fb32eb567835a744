#include "discovery/JSearchDatabase.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Value.h"


JSearchDatabase& JSearchDatabase::share()
{
    static JSearchDatabase db;
    return db;
}

std::string JSearchDatabase::historyPath() { return base::AppFolders::documents() + "/history.plist"; }

JSearchHistory JSearchDatabase::readAllHistoryRecords()
{
    std::string path = historyPath();
    base::log(base::AppFolders::givenPath(path));
    JSearchHistory history;
    auto state = base::loadStoredFile(path, [&](const std::string& bytes) {
        auto root = base::PropertyList::parse(bytes);
        if (!root || !root->is_array()) return false;
        for (const auto& item : *root) {
            // Only texts are search words; anything else in the array is skipped.
            if (item.is_string()) history.records.push_back(item.get<std::string>());
        }
        return true;
    });
    history.unread = state == base::StoredFileLoad::Stuck;
    // No file, or a damaged one now kept aside: a new empty history, as on a first visit.
    if (state == base::StoredFileLoad::Missing || state == base::StoredFileLoad::MovedAside) insertOneHistoryWithRecord(history);
    return history;
}

bool JSearchDatabase::insertOneHistoryWithRecord(const JSearchHistory& history)
{
    return !history.unread && insertOneHistoryWithRecord(history.records);
}

bool JSearchDatabase::insertOneHistoryWithRecord(const std::vector<std::string>& records)
{
    return base::PropertyList::writeTexts(records, historyPath());
}
