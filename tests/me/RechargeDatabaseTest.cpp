#include "me/RechargeDatabase.h"
#include "platform/base/Log.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class RechargeDatabaseTest : public ::testing::Test {
protected:
    base::testing::ScopedHome home;
    RechargeDatabase& store = RechargeDatabase::share();
};

TEST_F(RechargeDatabaseTest, FirstReadCreatesAnEmptyStore)
{
    ASSERT_FALSE(std::filesystem::exists(RechargeDatabase::path()));
    auto records = store.readAllRechargeRecords();
    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(records->empty());
    EXPECT_TRUE(std::filesystem::exists(RechargeDatabase::path()));
}

TEST_F(RechargeDatabaseTest, WrittenListReadsBackInOrder)
{
    base::LogCapture log;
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

TEST_F(RechargeDatabaseTest, UnreadableFileReadsAsEmptyAndIsKept)
{
    std::ofstream(RechargeDatabase::path()) << "not an archive";
    auto records = store.readAllRechargeRecords();
    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(records->empty());
    std::ifstream in(RechargeDatabase::path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "not an archive");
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
