/*
 * Keeps the local room table in a single SQLite file shared through one process-wide manager. The
 * constructor opens the file and creates the table. The two selects read rows back as
 * SubscribleModel objects, and insertIntoValue writes one.
 */
#include "discovery/DBManager.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Value.h"
#include "roompanels/SubscribleModel.h"

#include <set>

DBManager& DBManager::shareManager()
{
    // A function-local static: it is created on first use, with the default path under Documents.
    static DBManager manager;
    return manager;
}

std::string DBManager::databasePath() { return base::AppFolders::documents() + "/user.db"; }

DBManager::DBManager(const std::string& path) : db_(path)
{
    // The table is created only when the file opened.
    if (db_.isOpen()) db_.execute(kCreateTable);
}

std::vector<std::shared_ptr<SubscribleModel>> DBManager::selectRoom(const std::string& roomID)
{
    std::vector<std::shared_ptr<SubscribleModel>> out;
    // The room given, bound as a parameter (never spliced into the statement).
    for (const auto& row : db_.query(kSelectRoom, {base::intValue(base::Value(roomID))})) {
        auto m = std::make_shared<SubscribleModel>();
        m->roomID = std::to_string(row.integer("roomid"));
        m->anchorName = row.text("anchorName");
        m->subscribeCount = std::to_string(row.integer("subscribeCount"));
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<std::shared_ptr<SubscribleModel>> DBManager::selectRoomID(const std::vector<std::shared_ptr<SubscribleModel>>& models)
{
    std::vector<std::shared_ptr<SubscribleModel>> out;
    // An empty list returns without touching the database.
    if (models.empty()) return out;
    std::set<long long> stored;
    // Every stored id is read into a set once, so each model costs one lookup rather than one
    // query.
    for (const auto& row : db_.query(kSelectRoomIDs)) stored.insert(row.integer(0));
    for (const auto& m : models)
        if (m && stored.count(base::intValue(base::Value(m->roomID)))) out.push_back(m);
    return out;
}

bool DBManager::insertIntoValue(const SubscribleModel& model)
{
    return db_.execute(kInsert, {base::intValue(base::Value(model.roomID)), model.anchorName,
                                 base::intValue(base::Value(model.subscribeCount))});
}
