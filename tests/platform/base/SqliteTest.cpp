// The SQLite wrapper: open or create, bound statements, integer and text columns, and a database that
// failed to open.
#include "platform/base/Sqlite.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// SQLite opens any file; one that is not a database is found at the open, kept aside as it was, and a new
// database takes its place, so statements work again.
TEST_F(SqliteTest, AFileThatIsNotADatabaseIsKeptAsideAndReplaced) {
    std::string header;
    {
        base::SqliteDatabase db(path());
        db.execute("create table t(id integer)");
    }
    header = base::readFileBytes(path())->substr(0, 200);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "this is not a database"},
        {"a database cut after its header", header},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : std::filesystem::directory_iterator(base::AppFolders::documents())) std::filesystem::remove(e.path());
        std::ofstream(path(), std::ios::binary) << c.bytes;
        base::LogCapture log;
        base::SqliteDatabase db(path());
        ASSERT_TRUE(db.isOpen());
        EXPECT_TRUE(db.execute("create table t(id integer)")) << db.lastError();
        EXPECT_TRUE(db.execute("insert into t(id) values(?)", {1LL}));
        EXPECT_EQ(db.query("select id from t").size(), 1u);
        std::string aside;
        for (auto& e : std::filesystem::directory_iterator(base::AppFolders::documents()))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos) aside = e.path().string();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(base::readFileBytes(aside), c.bytes);
        EXPECT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(log.contains("moved to " + aside));
    }
}

} // namespace
