#include "discovery/JSearchDatabase.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Value.h"

#include <filesystem>

JSearchDatabase& JSearchDatabase::share()
{
    static JSearchDatabase db;
    return db;
}

std::string JSearchDatabase::historyPath() { return base::AppFolders::documents() + "/history.plist"; }

std::vector<std::string> JSearchDatabase::readAllHistoryRecords()
{
    std::string path = historyPath();
    base::log(path);
    std::vector<std::string> records;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        insertOneHistoryWithRecord(records);
        return records;
    }
    auto root = base::PropertyList::readFile(path);
    if (!root || !root->is_array()) return records;
    for (const auto& item : *root) {
        // Only texts are search words; anything else in the array is skipped.
        if (item.is_string()) records.push_back(item.get<std::string>());
    }
    return records;
}

bool JSearchDatabase::insertOneHistoryWithRecord(const std::vector<std::string>& records)
{
    return base::PropertyList::writeTexts(records, historyPath());
}
