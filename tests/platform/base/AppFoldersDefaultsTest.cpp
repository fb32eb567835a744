#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using base::AppFolders;
using base::UserDefaults;
using base::Value;

TEST(AppFoldersTest, FoldersLiveUnderTheHomeAndAreCreatedOnDemand) {
    base::testing::ScopedHome home;
    ASSERT_FALSE(home.path().empty());
    EXPECT_EQ(AppFolders::home(), home.path());
    EXPECT_EQ(AppFolders::documents(), home.path() + "/Documents");
    EXPECT_EQ(AppFolders::library(), home.path() + "/Library");
    EXPECT_EQ(AppFolders::caches(), home.path() + "/Library/Caches");
    EXPECT_EQ(AppFolders::preferences(), home.path() + "/Library/Preferences");
    EXPECT_EQ(AppFolders::tmp(), home.path() + "/tmp");
    for (auto p : {AppFolders::documents(), AppFolders::caches(), AppFolders::tmp()}) EXPECT_TRUE(fs::is_directory(p));
}

TEST(AppFoldersTest, ScopedHomeRestoresThePreviousHomeAndRemovesItsFolder) {
    base::testing::ScopedHome outer;
    std::string inner;
    {
        base::testing::ScopedHome nested;
        inner = nested.path();
        EXPECT_EQ(AppFolders::home(), inner);
    }
    EXPECT_FALSE(fs::exists(inner));
    EXPECT_EQ(AppFolders::home(), outer.path());
}

TEST(AppFoldersTest, HomeFromEnvironmentWhenNotOverridden) {
    std::string saved = AppFolders::homeOverride();
    AppFolders::setHome({});
    auto dir = fs::temp_directory_path() / ("quibra-env-home-" + std::to_string(::getpid()));
    ::setenv("QUIBRA_HOME", (dir.string() + "/").c_str(), 1);
    EXPECT_EQ(AppFolders::home(), dir.string());
    ::unsetenv("QUIBRA_HOME");
    AppFolders::setHome(saved);
    fs::remove_all(dir);
}

TEST(AppFoldersTest, BundleResourcesStayInsideTheBundle) {
    auto dir = fs::temp_directory_path() / ("quibra-bundle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "expression.plist") << "x";
    ::setenv("QUIBRA_RESOURCES", dir.c_str(), 1);
    EXPECT_EQ(AppFolders::bundlePath(), dir.string());
    EXPECT_EQ(AppFolders::pathForResource("expression.plist"), (dir / "expression.plist").string());
    EXPECT_EQ(AppFolders::pathForResource("missing.plist"), "");
    EXPECT_EQ(AppFolders::pathForResource("../etc/passwd"), "");
    EXPECT_EQ(AppFolders::pathForResource("/etc/passwd"), "");
    ::unsetenv("QUIBRA_RESOURCES");
    fs::remove_all(dir);
}

class UserDefaultsTest : public ::testing::Test {
protected:
    base::testing::ScopedHome home;
    UserDefaults& d = UserDefaults::standard();
};

TEST_F(UserDefaultsTest, AbsentKeysAndPlatformConversions) {
    EXPECT_TRUE(d.objectForKey("none").is_null());
    EXPECT_EQ(d.stringForKey("none"), "");
    EXPECT_EQ(d.integerForKey("none"), 0);
    EXPECT_FALSE(d.boolForKey("none"));

    d.setObject("42abc", "text");
    d.setObject(3.75, "real");
    d.setObject("1", "flag");
    d.setInteger(12, "int");
    EXPECT_EQ(d.integerForKey("text"), 42);
    EXPECT_EQ(d.integerForKey("real"), 3);
    EXPECT_EQ(d.stringForKey("real"), "3.75");
    EXPECT_EQ(d.stringForKey("int"), "12");
    EXPECT_TRUE(d.boolForKey("flag"));
    d.setObject(nullptr, "int");
    EXPECT_TRUE(d.objectForKey("int").is_null());
}

TEST_F(UserDefaultsTest, SynchronizeWritesAPlistThatAFreshLoadReads) {
    d.setObject("1001", "kUserID");
    d.setObject(Value{{"quality", "HD"}, {"list", {1, 2}}}, "settings");
    d.setBool(true, "soft");
    d.removeObjectForKey("soft");
    ASSERT_TRUE(d.synchronize());
    auto onDisk = base::PropertyList::readFile(UserDefaults::filePath());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(base::member(*onDisk, "kUserID"), "1001");

    UserDefaults::resetStandard(); // as after a restart
    EXPECT_EQ(d.stringForKey("kUserID"), "1001");
    EXPECT_EQ(d.objectForKey("settings"), (Value{{"quality", "HD"}, {"list", {1, 2}}}));
    EXPECT_TRUE(d.objectForKey("soft").is_null());
}

TEST_F(UserDefaultsTest, UnsavedChangesAreNotOnDiskAndACorruptFileStartsEmpty) {
    d.setObject("x", "unsaved");
    UserDefaults::resetStandard();
    EXPECT_TRUE(d.objectForKey("unsaved").is_null());

    std::ofstream(UserDefaults::filePath()) << "not a property list";
    UserDefaults::resetStandard();
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    d.setObject("y", "k");
    EXPECT_TRUE(d.synchronize());
    UserDefaults::resetStandard();
    EXPECT_EQ(d.stringForKey("k"), "y");
}

TEST_F(UserDefaultsTest, FailedWriteReportsFalseAndKeepsTheValuesInMemory) {
    // A file where the Preferences folder should be: no write can succeed, even as root.
    fs::create_directories(home.path() + "/Library");
    std::ofstream(home.path() + "/Library/Preferences") << "in the way";
    d.setObject("v", "k");
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(d.stringForKey("k"), "v");
}
