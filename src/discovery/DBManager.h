#pragma once
// The local room table: Documents/user.db, rooms with their streamer and subscriber count.
#include "platform/base/Sqlite.h"

#include <memory>
#include <string>
#include <vector>

class SubscribleModel;

class DBManager {
public:
    static constexpr const char* kCreateTable =
        "create table if not exists room(roomid integer primary key,anchorName varchar(60),subscribeCount integer)";
    static constexpr const char* kSelectRoom = "select * from room where roomid = ? order by subscribeCount desc";
    static constexpr const char* kSelectRoomIDs = "select roomid from room";
    static constexpr const char* kInsert = "insert into room(roomid,anchorName,subscribeCount) values(?,?,?)";

    static DBManager& shareManager();
    static std::string databasePath();
    // Opens (or creates) the file at `path` and, when that works, the table.
    explicit DBManager(const std::string& path = databasePath());

    // The stored row of the given room (at most one), as a model.
    std::vector<std::shared_ptr<SubscribleModel>> selectRoom(const std::string& roomID);
    // The given models whose room is stored, in the given order.
    std::vector<std::shared_ptr<SubscribleModel>> selectRoomID(const std::vector<std::shared_ptr<SubscribleModel>>& models);
    // A duplicate room fails without further effect; false then.
    bool insertIntoValue(const SubscribleModel& model);

    base::SqliteDatabase& database() { return db_; }

private:
    base::SqliteDatabase db_;
};
