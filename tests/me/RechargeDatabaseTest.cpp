/*
 * Exercises the shared RechargeDatabase, which keeps pending recharge records in one archive file
 * at RechargeDatabase::path(). Each fixture test gets a new home, so the file starts absent, while
 * store refers to the single shared instance. Reads create the file when it is missing, move an
 * unreadable file aside and remove temporaries left by killed writes. Inserts merge the given list
 * with what is stored, keyed by recordId, and deletes take everything or chosen ids. The decode
 * cases and log messages show what is treated as empty, what as unreadable and how failures are
 * reported.
 */
#include "me/RechargeDatabase.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class RechargeDatabaseTest : public ::testing::Test {
protected:
    // home is declared before store, so the new home exists before share() is called.
    base::testing::ScopedHome home;
    RechargeDatabase& store = RechargeDatabase::share();
};

TEST_F(RechargeDatabaseTest, FirstReadCreatesAnEmptyStore)
{
    // The new home must not hold the file yet, or the test would not show creation on the first
    // read.
    ASSERT_FALSE(std::filesystem::exists(RechargeDatabase::path()));
    auto records = store.readAllRechargeRecords();
    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(records->empty());
    EXPECT_TRUE(std::filesystem::exists(RechargeDatabase::path()));
}

TEST_F(RechargeDatabaseTest, WrittenListReadsBackInOrder)
{
    base::LogCapture log;
    // The three records include one without an orderid; the read must return all three in the
    // order given, texts unchanged.
    store.insertOneRechargeRecord({ModelRechargeRecords::initWithOrderid("o3", "{\"receipt-data\":\"c\"}"),
                                   ModelRechargeRecords::initWithOrderid(std::nullopt, "b"),
                                   ModelRechargeRecords::initWithOrderid("o1", "a")});
    EXPECT_TRUE(log.contains("充值订单插入数据库成功"));
    auto records = store.readAllRechargeRecords();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0]->orderid, "o3");
    EXPECT_EQ((*records)[0]->bodyString, "{\"receipt-data\":\"c\"}");
    EXPECT_EQ((*records)[1]->orderid, std::nullopt);
    EXPECT_EQ((*records)[1]->bodyString, "b");
    EXPECT_EQ((*records)[2]->orderid, "o1");
}

TEST_F(RechargeDatabaseTest, DeleteEmptiesTheWholeStore)
{
    store.insertOneRechargeRecord({ModelRechargeRecords::initWithOrderid("o1", "a"),
                                   ModelRechargeRecords::initWithOrderid("o2", "b")});
    base::LogCapture log;
    store.deleteAllRechargeRecords();
    EXPECT_TRUE(log.contains("充值订单记录删除成功"));
    EXPECT_TRUE(store.readAllRechargeRecords()->empty());
}

TEST_F(RechargeDatabaseTest, DeleteWithoutFileLeavesAnEmptyStore)
{
    store.deleteAllRechargeRecords();
    auto records = store.readAllRechargeRecords();
    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(records->empty());
}

TEST_F(RechargeDatabaseTest, UnreadableFileIsMovedAsideAndNeverWrittenOver)
{
    // Text that is not an archive stands for a damaged file.
    std::ofstream(RechargeDatabase::path()) << "not an archive";
    base::LogCapture log;
    auto records = store.readAllRechargeRecords();
    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(records->empty());
    EXPECT_TRUE(log.contains("cannot be read; moved to")) << log.joined();
    std::string aside;
    // The moved file is found by the ".unreadable-" in its name within the store's folder;
    // unchanged content shows it was moved, not rewritten.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(RechargeDatabase::path()).parent_path()))
        if (entry.path().filename().string().find(".unreadable-") != std::string::npos) aside = entry.path().string();
    ASSERT_FALSE(aside.empty());
    std::ifstream in(aside);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "not an archive");
    // The store goes on beside it.
    EXPECT_TRUE(store.insertOneRechargeRecord({ModelRechargeRecords::initWithOrderid("o1", "a", "10001")}));
    EXPECT_EQ(store.readAllRechargeRecords()->size(), 1u);
}

// The pending receipts are the user's purchases: readable by their owner only, and what a killed write left
// beside the file is gone at the next launch's read.
TEST_F(RechargeDatabaseTest, TheFileIsOwnerOnlyAndLeftoversOfKilledWritesGoAtLaunch)
{
    ASSERT_TRUE(store.insertOneRechargeRecord({ModelRechargeRecords::initWithOrderid("o1", "a", "10001")}));
    struct stat st {};
    ASSERT_EQ(::stat(RechargeDatabase::path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file beside the store with a temporary suffix stands for one a killed write left; the read
    // must delete it and still return the one stored record.
    const std::string leftover = RechargeDatabase::path() + ".tmp-Ab12Cd";
    std::ofstream(leftover) << "half an archive";
    EXPECT_EQ(store.readAllRechargeRecords()->size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(RechargeDatabaseTest, AWriterListIsMergedWithWhatIsStored)
{
    auto a = ModelRechargeRecords::initWithOrderid("oA", "a", "10001");
    auto b = ModelRechargeRecords::initWithOrderid("oB", "b", "10002");
    ASSERT_TRUE(store.insertOneRechargeRecord({a}));
    // Another screen writes only its own list: the first record is kept after it.
    auto c = ModelRechargeRecords::initWithOrderid("oC", "c", "10001");
    // The new list comes first in the order given, c then b, and a stored record missing from it,
    // a, is kept after them, giving oC, oB, oA.
    ASSERT_TRUE(store.insertOneRechargeRecord({c, b}));
    auto records = *store.readAllRechargeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->orderid, "oC");
    EXPECT_EQ(records[1]->uid, "10002");
    EXPECT_EQ(records[2]->recordId, a->recordId);
    // Writing a list again does not double its records.
    ASSERT_TRUE(store.insertOneRechargeRecord({c}));
    EXPECT_EQ(store.readAllRechargeRecords()->size(), 3u);
}

TEST_F(RechargeDatabaseTest, DeletingByIdTakesOnlyThoseRecords)
{
    // Two records with the same texts are two entries.
    auto a = ModelRechargeRecords::initWithOrderid("o1", "same");
    // Identical texts still give two recordIds, so deleting b's id leaves a.
    auto b = ModelRechargeRecords::initWithOrderid("o1", "same");
    ASSERT_TRUE(store.insertOneRechargeRecord({a, b}));
    ASSERT_TRUE(store.deleteRechargeRecords({b->recordId}));
    auto records = *store.readAllRechargeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->recordId, a->recordId);
    // Deleting an id that is not stored still reports success and leaves the store as it was.
    EXPECT_TRUE(store.deleteRechargeRecords({"not there"}));
    EXPECT_EQ(store.readAllRechargeRecords()->size(), 1u);
}

TEST_F(RechargeDatabaseTest, AFileWithoutIdsOrUidsStillReadsAndKeepsItsIdsOnceWritten)
{
    // The archive lacks recordId and uid, as a store without them would have it.
    base::Value old = base::Value::array({base::Value{{"orderid", "o1"}, {"bodyString", "a"}},
                                          base::Value{{"bodyString", "b"}}});
    ASSERT_TRUE(base::PropertyList::archiveRootObjectToFile(old, "ModelRechargeRecords", RechargeDatabase::path()));
    auto first = *store.readAllRechargeRecords();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FALSE(first[0]->uid.has_value());
    // Two reads give the first entry the same recordId, so ids are stable before anything is
    // written.
    EXPECT_EQ(first[0]->recordId, store.readAllRechargeRecords()->at(0)->recordId);
    ASSERT_TRUE(store.insertOneRechargeRecord({ModelRechargeRecords::initWithOrderid("o2", "c")}));
    // Trace: the stored [o1, b] becomes [o2, o1, b] after the insert, then [o2, o1] once b's id is
    // deleted, so o1 is second and keeps its id.
    ASSERT_TRUE(store.deleteRechargeRecords({first[1]->recordId}));
    auto left = *store.readAllRechargeRecords();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1]->recordId, first[0]->recordId);
}

TEST(RechargeDatabaseDecodeTest, WrongShapesReadAsNothingAndNeverCrash)
{
    std::string wrongTag = base::PropertyList::archiveObject(base::Value::array(), "Other");
    std::string rootless = base::PropertyList::serialize(
        base::Value{{"$archiver", "QuibraKeyedArchiver"}, {"$class", "ModelRechargeRecords"}}, base::PropertyList::Format::Binary);
    std::string numbers = base::PropertyList::archiveObject(
        base::Value::array({base::Value{{"orderid", 5}, {"bodyString", base::Value::array()}}}), "ModelRechargeRecords");
    EXPECT_FALSE(RechargeDatabase::decode("garbage"));
    EXPECT_FALSE(RechargeDatabase::decode(wrongTag));
    // An archive with no root is accepted and not treated as unreadable.
    EXPECT_TRUE(RechargeDatabase::decode(rootless).has_value());
    // An empty string decodes to an empty list rather than to nothing, so it is dereferenced
    // directly.
    EXPECT_TRUE(RechargeDatabase::decode("")->empty());
    auto odd = RechargeDatabase::decode(numbers);
    ASSERT_TRUE(odd.has_value());
    ASSERT_EQ(odd->size(), 1u);
    // Wrong-typed fields give a record without an orderid instead of a failed decode.
    EXPECT_FALSE((*odd)[0]->orderid.has_value());
}

TEST_F(RechargeDatabaseTest, FailedWriteIsLogged)
{
    // A folder standing where the file should be makes every write fail.
    std::filesystem::create_directories(RechargeDatabase::path() + "/x");
    base::LogCapture log;
    store.insertOneRechargeRecord({ModelRechargeRecords::initWithOrderid("o1", "a")});
    EXPECT_TRUE(log.contains("充值订单插入数据库失败"));
    store.deleteAllRechargeRecords();
    EXPECT_TRUE(log.contains("充值订单记录删除失败"));
}

} // namespace
