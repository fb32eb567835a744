// The SQLite wrapper: open or create, bound statements, integer and text columns, and a database that
// failed to open.
#include "platform/base/Sqlite.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/base/AppFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SqliteTest : public ::testing::Test {
protected:
    std::string path() const { return base::AppFolders::documents() + "/t.db"; }
    base::testing::ScopedHome home;
};

TEST_F(SqliteTest, CreatesBindsAndReadsBack) {
    base::SqliteDatabase db(path());
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(std::filesystem::exists(path()));
    ASSERT_TRUE(db.execute("create table t(id integer primary key, name text, n integer)"));
    EXPECT_TRUE(db.execute("insert into t(id,name,n) values(?,?,?)", {5LL, std::string("名字 'quoted'"), 42LL}));
    EXPECT_TRUE(db.execute("insert into t(id,name,n) values(?,?,?)", {6LL, nullptr, std::string("17abc")}));
    auto rows = db.query("select id, name, n from t where id >= ? order by id", {5LL});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer("id"), 5);
    EXPECT_EQ(rows[0].text("name"), "名字 'quoted'");
    EXPECT_EQ(rows[0].text(2), "42");
    EXPECT_TRUE(rows[1].isNull(1));
    EXPECT_EQ(rows[1].text("name"), "");
    // A text column read as an integer takes its leading digits.
    EXPECT_EQ(rows[1].integer("n"), 17);
    EXPECT_EQ(rows[1].integer("missing"), 0);
}

TEST_F(SqliteTest, FailuresAreReportedNotThrown) {
    base::SqliteDatabase db(path());
    ASSERT_TRUE(db.execute("create table t(id integer primary key)"));
    EXPECT_TRUE(db.execute("insert into t(id) values(?)", {1LL}));
    EXPECT_FALSE(db.execute("insert into t(id) values(?)", {1LL}));
    EXPECT_FALSE(db.lastError().empty());
    EXPECT_FALSE(db.execute("insert into t(id) values(?)", {}));          // too few parameters
    EXPECT_FALSE(db.execute("not sql at all"));
    EXPECT_TRUE(db.query("select * from nowhere").empty());
    EXPECT_EQ(db.query("select id from t").size(), 1u);
}

TEST_F(SqliteTest, ReopeningKeepsRowsAndAFailedOpenAnswersNothing) {
    {
        base::SqliteDatabase db(path());
        db.execute("create table if not exists t(id integer)");
        db.execute("insert into t(id) values(?)", {3LL});
    }
    base::SqliteDatabase again(path());
    EXPECT_EQ(again.query("select id from t").size(), 1u);

    base::SqliteDatabase broken(base::AppFolders::documents() + "/no/such/folder/x.db");
    EXPECT_FALSE(broken.isOpen());
    EXPECT_FALSE(broken.execute("create table t(id integer)"));
    EXPECT_TRUE(broken.query("select 1").empty());
}

} // namespace
