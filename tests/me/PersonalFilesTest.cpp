// The files that hold what is the user's own (settings, purchases, searches, channel order, rooms) are
// readable by their owner only, also those an earlier version wrote with the umask's mode: loading one is
// enough, with nothing written.
#include "discovery/DBManager.h"
#include "discovery/JSearchDatabase.h"
#include "discovery/TouchViewModel.h"
#include "me/RechargeDatabase.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/StoreKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// Only the permission bits and the inode are kept; a failed stat gives zeros for both, which fails
// the mode check.
struct FileState {
    unsigned mode = 0;
    ino_t inode = 0;
};

FileState stateOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // Masking with 0777 drops the file type and the setuid, setgid and sticky bits, so the mode
    // compares directly with 0600.
    return {static_cast<unsigned>(st.st_mode & 0777), st.st_ino};
}

class PersonalFilesTest : public ::testing::Test {
protected:
    // The run loop, the settings store and the store script are reset before and after each test,
    // so no queued work, cached defaults or scripted payments cross between tests.
    PersonalFilesTest() {
        base::RunLoop::main().reset();
        base::UserDefaults::resetStandard();
        kits::StoreScript::reset();
    }
    ~PersonalFilesTest() override {
        base::UserDefaults::resetStandard();
        kits::StoreScript::reset();
        base::RunLoop::main().reset();
    }
    base::testing::ScopedHome home;
};

// For each store, write makes the file, chmod widens it to 0644 as an umask-mode file would be,
// and load reads it as a launch or its screen does.
TEST_F(PersonalFilesTest, AFileOthersCouldReadIsMadeOwnerOnlyWhenItsStoreLoadsIt) {
    struct Store {
        const char* name;
        std::function<std::string()> path;
        std::function<void()> write;  // as this version writes it
        std::function<void()> load;   // as a launch or its screen reads it
    } stores[] = {
        {"settings", base::UserDefaults::filePath,
         [] {
             base::UserDefaults::standard().setObject("1001", "kUserID");
             base::UserDefaults::standard().synchronize();
         },
         [] {
             base::UserDefaults::resetStandard();
             base::UserDefaults::standard().objectForKey("kUserID");
         }},
        {"pending receipts", RechargeDatabase::path,
         [] {
             RechargeDatabase::share().insertOneRechargeRecord(
                 {ModelRechargeRecords::initWithOrderid("QB1", "{}", std::string("1001"))});
         },
         [] { RechargeDatabase::share().readAllRechargeRecords(); }},
        {"payment queue", [] { return base::AppFolders::library() + "/StoreKit/transactions.plist"; },
         [] {
             kits::StoreScript::scriptPayments({kits::StoreScript::Outcome::Unfinished});
             kits::SKPaymentQueue::defaultQueue().addPayment({"p1"});
             base::RunLoop::main().drain();
         },
         [] { kits::StoreScript::reset(); }},
        {"search history", JSearchDatabase::historyPath,
         [] { JSearchDatabase::share().insertOneHistoryWithRecord({"英雄联盟"}); },
         [] { JSearchDatabase::share().readAllHistoryRecords(); }},
        {"channels in use", channelfiles::inUsePath,
         [] { channelfiles::write({TouchViewModel::initWithTitle("推荐", "0")}, channelfiles::inUsePath()); },
         [] { channelfiles::read(channelfiles::inUsePath()); }},
        {"other channels", channelfiles::otherPath,
         [] { channelfiles::write({TouchViewModel::initWithTitle("英雄联盟", "1")}, channelfiles::otherPath()); },
         [] { channelfiles::read(channelfiles::otherPath()); }},
        {"room table", DBManager::databasePath, [] { DBManager db; }, [] { DBManager db; }},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        store.write();
        const std::string path = store.path();
        // An ASSERT here stops the test, because without the 0644 file the later checks would
        // prove nothing.
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        const FileState before = stateOf(path);
        store.load();
        const FileState after = stateOf(path);
        EXPECT_EQ(after.mode, 0600u);
        // An unchanged inode shows the mode was changed in place and the file was not replaced by
        // a new one written beside it.
        EXPECT_EQ(after.inode, before.inode) << "made owner-only, not written again";
    }
}

// SQLite creates the file and its journal with the umask's mode unless the file already has a narrower one.
TEST_F(PersonalFilesTest, TheRoomTableAndItsJournalAreCreatedOwnerOnly) {
    // With a zero umask, a created file would take the full mode the code asks for, so 0600 must
    // come from the code itself.
    const mode_t previous = ::umask(0);
    {
        // The block scope destroys the database before the umask is restored.
        DBManager db;
        EXPECT_EQ(stateOf(DBManager::databasePath()).mode, 0600u);
        // The open transaction and the insert make SQLite create the journal, which must also be
        // 0600.
        ASSERT_TRUE(db.database().execute("begin"));
        ASSERT_TRUE(db.database().execute("insert into room(roomid,anchorName,subscribeCount) values(1,'a',2)"));
        const std::string journal = DBManager::databasePath() + "-journal";
        ASSERT_TRUE(std::filesystem::exists(journal));
        EXPECT_EQ(stateOf(journal).mode, 0600u);
        EXPECT_TRUE(db.database().execute("commit"));
    }
    ::umask(previous);
}

} // namespace
