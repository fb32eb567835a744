#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Sqlite.h"
#include "platform/base/PropertyList.h"
#include "platform/base/StoredFile.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "support/FolderState.h"
#include "support/NoFreeDescriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A home made here is its owner's alone whatever the umask; one found keeps its mode, as it may be a folder
// others share. Library, Documents and tmp are the client's own: made so, and narrowed as soon as the home is
// asked for when an earlier version left them wider, keeping what the owner may do, so nothing it left in them
// is others' to read, loaded or not. Folders above the home are not the client's.
TEST(AppFoldersTest, AHomeMadeHereAndTheClientsOwnFoldersAreTheOwnersAlone) {
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    base::testing::ScopedHome scoped;
    const std::string home = scoped.path() + "/above/home";
    const mode_t previous = ::umask(0);
    AppFolders::setHome(home);
    EXPECT_EQ(AppFolders::caches(), home + "/Library/Caches");
    EXPECT_EQ(AppFolders::documents(), home + "/Documents");
    EXPECT_EQ(AppFolders::tmp(), home + "/tmp");
    ::umask(previous);
    EXPECT_EQ(modeOf(scoped.path() + "/above"), 0777u);
    for (const auto& folder : {home, home + "/Library", home + "/Documents", home + "/tmp"})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    struct Case {
        std::string folder;
        unsigned before, after;
    } cases[] = {{home, 01777, 01777},
                 {home + "/Library", 0555, 0500},
                 {home + "/Documents", 0777, 0700},
                 {home + "/tmp", 0755, 0700}};
    for (const auto& c : cases) ASSERT_EQ(::chmod(c.folder.c_str(), c.before), 0);
    AppFolders::home();
    for (const auto& c : cases) EXPECT_EQ(modeOf(c.folder), c.after) << c.folder;
    ::chmod((home + "/Library").c_str(), 0700);
    AppFolders::setHome(scoped.path());
}

// A home others write in (a sticky folder) where another user made Library, Documents and tmp before the client
// did: as links to folders of theirs, or as folders of theirs. None of those is narrowed, entered or written into
// by the folders or by the stores that write below them, and the client says so; the store runs as on a home that
// keeps nothing.
TEST(AppFoldersTest, OwnFoldersThatAreLinksOrAnotherUsersAreLeftAsTheyWere) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t nobody = 65534;
    base::testing::ScopedHome scoped;
    for (const bool throughLinks : {true, false}) {
        SCOPED_TRACE(throughLinks ? "links to another user's folders" : "another user's folders");
        const fs::path root = fs::path(scoped.path()) / (throughLinks ? "links" : "theirs");
        const fs::path home = root / "home", theirs = throughLinks ? root / "elsewhere" : home;
        fs::create_directories(home);
        ASSERT_EQ(::chmod(home.c_str(), 01777), 0);
        std::vector<fs::path> targets;
        for (const char* own : {"Library", "Documents", "tmp"}) {
            const fs::path folder = theirs / (std::string(own) + (throughLinks ? "-of-theirs" : ""));
            fs::create_directories(folder / "Preferences");
            std::ofstream(folder / "kept.txt") << "theirs";
            for (const fs::path& p : {folder / "kept.txt", folder / "Preferences", folder}) {
                ASSERT_EQ(::chown(p.c_str(), nobody, nobody), 0) << p;
                ASSERT_EQ(::chmod(p.c_str(), fs::is_directory(p) ? 02775 : 0664), 0) << p;
            }
            if (throughLinks) fs::create_symlink(folder, home / own);
            targets.push_back(folder);
        }
        std::vector<std::string> before;
        for (const auto& t : targets) before.push_back(testsupport::folderState(t));

        base::LogCapture log;
        AppFolders::setHome(home.string());
        UserDefaults::resetStandard();
        EXPECT_EQ(AppFolders::home(), home.string());
        UserDefaults::standard().setObject("1001", "kUserID");
        EXPECT_FALSE(UserDefaults::standard().synchronize());
        for (const std::string& folder : {AppFolders::documents(), AppFolders::caches(), AppFolders::tmp()})
            EXPECT_FALSE(base::PropertyList::writeFile(Value{{"k", "v"}}, folder + "/written.plist")) << folder;
        AppFolders::setHome(scoped.path());
        UserDefaults::resetStandard();

        for (size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(testsupport::folderState(targets[i]), before[i]);
        for (const char* own : {"Library", "Documents", "tmp"})
            EXPECT_TRUE(log.contains((home / own).string() + (throughLinks ? " is a link" : " belongs to another user")))
                << log.joined();
    }
}

// A folder of the home that the user moved elsewhere and left a link of their own to, leading to a folder of
// their own, is followed as any folder of theirs: what the stores write reaches it, and it is narrowed as the
// folder would be. A link another user made, or could change on the way (a folder or link of theirs, or a folder
// others write in that is not sticky: a group's counts when the group holds someone else), or that leads to no
// folder, keeps nothing: what it leads to stays as it was, and the log names the folder given and why. Every
// folder of the home the client opens alike.
TEST(AppFoldersTest, OwnLinksToOwnFoldersAreFollowedAndAnyOtherLinkKeepsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder or a link to another user needs root";
    const uid_t nobody = 65534;
    const auto theirs = [&](const fs::path& p) { ASSERT_EQ(::lchown(p.c_str(), nobody, nobody), 0) << p; };
    const auto mode = [](const fs::path& p, mode_t m) { ASSERT_EQ(::chmod(p.c_str(), m), 0) << p; };
    // Groups of this machine: root's own holds root alone (no member, no other account's own group); daemon's own
    // group is another account's, so it holds someone else.
    const gid_t ownGroup = 0;
    const struct passwd* daemon = ::getpwnam("daemon");
    ASSERT_NE(daemon, nullptr);
    const gid_t sharedGroup = daemon->pw_gid;
    const auto groupMode = [](const fs::path& p, gid_t g, mode_t m) {
        ASSERT_EQ(::chown(p.c_str(), uid_t(-1), g), 0) << p;
        ASSERT_EQ(::chmod(p.c_str(), m), 0) << p;
    };
    // `link` is made in the home; `disk` holds `moved`, the user's own folder, and whatever else a case needs.
    using Make = std::function<void(const fs::path& link, const fs::path& disk)>;
    const fs::path moved = "moved";
    const struct Case {
        const char* what;
        Make make;
        const char* said;  // why the folder keeps nothing; null when followed
        bool inHomeOnly = false;
    } cases[] = {
        {"an own link to an own folder", [&](auto& link, auto& disk) { fs::create_symlink(disk / moved, link); },
         nullptr},
        {"a relative own link",
         [&](auto& link, auto& disk) {
             fs::create_symlink((disk / moved).lexically_relative(link.parent_path()), link);
         },
         nullptr},
        {"an own link to an own link",
         [&](auto& link, auto& disk) {
             fs::create_symlink(moved, disk / "again");
             fs::create_symlink(disk / "again", link);
         },
         nullptr},
        {"an own link through a sticky folder others write in",
         [&](auto& link, auto& disk) {
             mode(disk, 01777);
             fs::create_symlink(disk / moved, link);
         },
         nullptr},
        {"a link another user made",
         [&](auto& link, auto& disk) {
             fs::create_symlink(disk / moved, link);
             theirs(link);
         },
         "is a link another user made"},
        {"an own link to another user's folder",
         [&](auto& link, auto& disk) {
             theirs(disk / moved);
             fs::create_symlink(disk / moved, link);
         },
         "is a link to another user's folder"},
        {"an own link through another user's folder",
         [&](auto& link, auto& disk) {
             theirs(disk);
             fs::create_symlink(disk / moved, link);
         },
         "is a link through a folder or link another user can change"},
        {"an own link through a folder others write in",
         [&](auto& link, auto& disk) {
             mode(disk, 0777);
             fs::create_symlink(disk / moved, link);
         },
         "is a link through a folder or link another user can change"},
        // Under a umask of 002 every folder the user makes is their own group's to write in.
        {"an own link through a folder the user's own group writes in",
         [&](auto& link, auto& disk) {
             groupMode(disk, ownGroup, 0775);
             fs::create_symlink(disk / moved, link);
         },
         nullptr},
        {"an own link through a setgid folder the user's own group writes in",
         [&](auto& link, auto& disk) {
             groupMode(disk, ownGroup, 02775);
             fs::create_symlink(disk / moved, link);
         },
         nullptr},
        {"an own link through a folder a shared group writes in",
         [&](auto& link, auto& disk) {
             groupMode(disk, sharedGroup, 0775);
             fs::create_symlink(disk / moved, link);
         },
         "is a link through a folder or link another user can change"},
        {"an own link through another user's link",
         [&](auto& link, auto& disk) {
             fs::create_symlink(moved, disk / "theirs");
             theirs(disk / "theirs");
             fs::create_symlink(disk / "theirs", link);
         },
         "is a link through a folder or link another user can change"},
        // Library's own folders sit in Library, which is the owner's alone.
        {"an own link in a home others write in",
         [&](auto& link, auto& disk) {
             mode(link.parent_path(), 0777);
             fs::create_symlink(disk / moved, link);
         },
         "is a link in a folder other users can write in", true},
        {"an own link in a home the user's own group writes in",
         [&](auto& link, auto& disk) {
             groupMode(link.parent_path(), ownGroup, 0775);
             fs::create_symlink(disk / moved, link);
         },
         nullptr, true},
        {"an own link in a home a shared group writes in",
         [&](auto& link, auto& disk) {
             groupMode(link.parent_path(), sharedGroup, 0775);
             fs::create_symlink(disk / moved, link);
         },
         "is a link in a folder other users can write in", true},
        {"an own link to nothing", [&](auto& link, auto& disk) { fs::create_symlink(disk / "gone", link); },
         "is a link that leads to no folder"},
        {"an own link to itself", [&](auto& link, auto&) { fs::create_symlink(link.filename(), link); },
         "is a link that leads to no folder"},
        {"an own link to a file",
         [&](auto& link, auto& disk) {
             std::ofstream(disk / "file") << "not a folder";
             fs::create_symlink(disk / "file", link);
         },
         "is a link that leads to no folder"},
    };
    const struct {
        const char* name;
        std::string (*get)();
        bool narrowed;
    } folders[] = {{"Library", &AppFolders::library, true},
                   {"Documents", &AppFolders::documents, true},
                   {"tmp", &AppFolders::tmp, true},
                   {"Library/Caches", &AppFolders::caches, false},
                   {"Library/Preferences", &AppFolders::preferences, false}};
    base::testing::ScopedHome scoped;
    int n = 0;
    for (const auto& c : cases) {
        for (const auto& folder : folders) {
            const bool nested = fs::path(folder.name).has_parent_path();
            if (c.inHomeOnly && nested) continue;
            SCOPED_TRACE(std::string(c.what) + ", " + folder.name);
            const fs::path root = fs::path(scoped.path()) / std::to_string(++n);
            const fs::path home = root / "home", disk = root / "disk", link = home / folder.name;
            fs::create_directories(link.parent_path());
            fs::create_directories(disk / moved);
            std::ofstream(disk / moved / "kept.txt") << "the user's";
            mode(disk / moved, 0755);
            c.make(link, disk);
            const std::string before = testsupport::folderState(disk);

            base::LogCapture log;
            AppFolders::setHome(home.string());
            const std::string got = folder.get();
            const bool written = base::PropertyList::writeFile(Value{{"k", "v"}}, got + "/written.plist");
            AppFolders::setHome(scoped.path());

            EXPECT_TRUE(fs::is_symlink(link));
            if (!c.said) {
                EXPECT_EQ(got, link.string());
                EXPECT_TRUE(written);
                EXPECT_EQ(base::PropertyList::readFile((disk / moved / "written.plist").string()), (Value{{"k", "v"}}));
                struct stat st {};
                ASSERT_EQ(::stat((disk / moved).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, folder.narrowed ? 0700u : 0755u);
                EXPECT_FALSE(log.contains(link.string())) << log.joined();
            } else {
                EXPECT_FALSE(written);
                EXPECT_EQ(testsupport::folderState(disk), before);
                EXPECT_TRUE(log.contains(link.string() + " " + c.said)) << log.joined();
                EXPECT_EQ(AppFolders::givenPath(got + "/written.plist"), link.string() + "/written.plist");
                EXPECT_EQ(AppFolders::leftAlone(got + "/written.plist"), link.string() + " " + c.said);
                EXPECT_FALSE(base::SqliteDatabase(got + "/user.db").isOpen());
                EXPECT_TRUE(log.contains("database not opened: " + link.string() + "/user.db: " + link.string() + " " +
                                         c.said + ", and nothing is kept there"))
                    << log.joined();
            }
        }
    }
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

// {"k": "a\0"} and {"a\0": "k"} as binary lists: the text "a\0" is UTF-16 (marker 0x62), which libplist
// reads with an assertion that ends the process.
const std::string kBinaryTrailer = std::string(6, '\0') + std::string("\x01\x01", 2) +
                                   std::string("\0\0\0\0\0\0\0\x03", 8) + std::string(8, '\0') +
                                   std::string("\0\0\0\0\0\0\0\x12", 8);
const std::string kNulInUtf16Text = std::string("bplist00\xd1\x01\x02\x51k\x62\x00\x61\x00\x00\x08\x0b\x0d", 21) +
                                    kBinaryTrailer;
const std::string kNulInUtf16Key = std::string("bplist00\xd1\x02\x01\x51k\x62\x00\x61\x00\x00\x08\x0b\x0d", 21) +
                                   kBinaryTrailer;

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

class UserDefaultsAutosaveTest : public UserDefaultsTest {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
    }
    void TearDown() override { base::RunLoop::main().reset(); }
    static Value onDisk() {
        auto v = base::PropertyList::readFile(UserDefaults::filePath());
        return v ? *v : Value();
    }
    static std::filesystem::file_time_type writtenAt() {
        std::error_code ec;
        return fs::last_write_time(UserDefaults::filePath(), ec);
    }
};

TEST_F(UserDefaultsAutosaveTest, ChangesAreWrittenOnceShortlyAfterwards) {
    d.setObject("1001", "kUserID");
    d.setObject("name", "kUserName");
    d.removeObjectForKey("kUserName");
    EXPECT_TRUE(d.hasUnsavedChanges());
    EXPECT_TRUE(onDisk().is_null()); // nothing yet: the write waits for the run loop
    base::RunLoop::main().advance(UserDefaults::kAutosaveDelay / 2);
    EXPECT_TRUE(onDisk().is_null());
    base::RunLoop::main().advance(UserDefaults::kAutosaveDelay);
    EXPECT_EQ(onDisk(), (Value{{"kUserID", "1001"}}));
    EXPECT_FALSE(d.hasUnsavedChanges());
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);

    // Several changes, one write.
    auto first = writtenAt();
    fs::last_write_time(UserDefaults::filePath(), first - std::chrono::hours(1));
    auto before = writtenAt();
    for (int i = 0; i < 5; ++i) d.setInteger(i, "count");
    EXPECT_EQ(base::RunLoop::main().pendingPerforms(&d), 1u);
    base::RunLoop::main().advance(UserDefaults::kAutosaveDelay * 2);
    EXPECT_NE(writtenAt(), before);
    EXPECT_EQ(base::member(onDisk(), "count"), 4);

    // A removal of a key that is not there changes nothing and writes nothing.
    d.removeObjectForKey("absent");
    EXPECT_FALSE(d.hasUnsavedChanges());
    EXPECT_EQ(base::RunLoop::main().pendingPerforms(&d), 0u);
}

TEST_F(UserDefaultsAutosaveTest, SignOutThenRestartStaysSignedOut) {
    d.setObject("1001", "kUserID");
    ASSERT_TRUE(d.synchronize());
    d.removeObjectForKey("kUserID"); // removals write no file of their own
    EXPECT_TRUE(d.writePendingChanges());
    UserDefaults::resetStandard(); // the next start
    EXPECT_TRUE(d.objectForKey("kUserID").is_null());
}

TEST_F(UserDefaultsAutosaveTest, SynchronizeStillWritesAtOnce) {
    d.setObject("v", "k");
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(base::member(onDisk(), "k"), "v");
    EXPECT_FALSE(d.hasUnsavedChanges());
    base::RunLoop::main().advance(UserDefaults::kAutosaveDelay * 2); // the pending write finds nothing to do
    EXPECT_EQ(base::member(onDisk(), "k"), "v");
}

TEST_F(UserDefaultsAutosaveTest, AChangeFromAnotherThreadIsWrittenByTheRunLoop) {
    std::thread([&] { d.setObject("x", "fromWorker"); }).join();
    base::RunLoop::main().advance(UserDefaults::kAutosaveDelay * 2);
    EXPECT_EQ(base::member(onDisk(), "fromWorker"), "x");
}

// An autosave that finds the file unreadable (no descriptor left) is tried again with a pause that doubles up
// to the longest, and the first try after the file reads again writes.
TEST_F(UserDefaultsAutosaveTest, AFailedAutosaveIsTriedAgainLessAndLessOften) {
    struct Case {
        int failures;
        double nextPause;
    } cases[] = {
        {1, UserDefaults::kAutosaveRetryDelay},
        {2, UserDefaults::kAutosaveRetryDelay * 2},
        {3, UserDefaults::kAutosaveRetryDelay * 4},
        {9, UserDefaults::kAutosaveRetryLongestDelay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        d.setObject("a", "k");
        ASSERT_TRUE(d.synchronize());
        const auto bytes = base::readFileBytes(UserDefaults::filePath());
        UserDefaults::resetStandard(); // the next launch
        double pause = UserDefaults::kAutosaveDelay;
        for (int failed = 0; failed < c.failures; ++failed) {
            testsupport::NoFreeDescriptors none;
            ASSERT_TRUE(none.exhausted());
            if (failed == 0) d.setObject("b", "k");
            base::RunLoop::main().advance(pause);
            pause = failed == 0 ? UserDefaults::kAutosaveRetryDelay
                                : std::min(pause * 2, UserDefaults::kAutosaveRetryLongestDelay);
        }
        EXPECT_EQ(base::readFileBytes(UserDefaults::filePath()), bytes);
        ASSERT_EQ(base::RunLoop::main().pendingPerforms(&d), 1u);
        // Descriptors back; nothing asks the store for anything: the retry alone writes, at its time.
        base::RunLoop::main().advance(c.nextPause - 0.01);
        EXPECT_EQ(base::readFileBytes(UserDefaults::filePath()), bytes);
        base::RunLoop::main().advance(0.02);
        EXPECT_EQ(base::member(onDisk(), "k"), "b");
        EXPECT_EQ(base::RunLoop::main().pendingPerforms(&d), 0u);
    }
}

// Once the file reads again, a retry still far off does not hold a new change back, and a retry that finds the
// changes written by someone else stops there.
TEST_F(UserDefaultsAutosaveTest, APendingRetryGivesWayToANewChangeAndStopsWhenTheWorkIsDone) {
    auto& loop = base::RunLoop::main();
    auto failTwice = [&] {
        d.setObject("a", "k");
        ASSERT_TRUE(d.synchronize());
        UserDefaults::resetStandard(); // the next launch
        {
            testsupport::NoFreeDescriptors none;
            ASSERT_TRUE(none.exhausted());
            d.setObject("b", "k");
            loop.advance(UserDefaults::kAutosaveDelay);
        }
        {
            testsupport::NoFreeDescriptors none;
            loop.advance(UserDefaults::kAutosaveRetryDelay);
        }
        ASSERT_EQ(base::member(onDisk(), "k"), "a");
        ASSERT_EQ(loop.pendingPerforms(&d), 1u); // the next try, twice as far off
    };

    failTwice();
    d.setObject("c", "other");
    loop.advance(UserDefaults::kAutosaveDelay);
    EXPECT_EQ(onDisk(), (Value{{"k", "b"}, {"other", "c"}}));
    EXPECT_EQ(loop.pendingPerforms(&d), 0u);

    failTwice();
    ASSERT_TRUE(d.synchronize());
    loop.advance(UserDefaults::kAutosaveRetryDelay * 2); // the retry finds nothing to do
    EXPECT_EQ(loop.pendingPerforms(&d), 0u);
    d.setObject("d", "other");                           // and the pauses start over
    loop.advance(UserDefaults::kAutosaveDelay);
    EXPECT_EQ(base::member(onDisk(), "other"), "d");
    EXPECT_EQ(loop.pendingPerforms(&d), 0u);
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary list with a NUL in a UTF-16 text", kNulInUtf16Text},
        {"binary list with a NUL in a UTF-16 key", kNulInUtf16Key},
        {"truncated XML", base::PropertyList::serialize(Value{{"kUserID", "1001"}, {"kUserName", "a"}}).substr(0, 80)},
        {"not a property list", "garbage"},
        {"an empty file", ""},
        {"a list that is not a dictionary", base::PropertyList::serialize(Value::array({"a"}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(base::AppFolders::preferences())) fs::remove(e.path());
        std::ofstream(UserDefaults::filePath(), std::ios::binary) << c.bytes;
        UserDefaults::resetStandard();
        base::LogCapture log;
        EXPECT_TRUE(d.dictionaryRepresentation().empty());
        EXPECT_TRUE(log.contains("moved to")) << log.joined();
        EXPECT_FALSE(fs::exists(UserDefaults::filePath()));
        std::vector<fs::path> aside;
        for (auto& e : fs::directory_iterator(base::AppFolders::preferences())) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(aside[0].filename().string().find("unreadable"), std::string::npos);
        EXPECT_TRUE(log.contains(aside[0].string())) << log.joined();
        std::ifstream kept(aside[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes); // kept as it was

        d.setObject("y", "k"); // the application carries on with empty settings
        EXPECT_TRUE(d.synchronize());
        UserDefaults::resetStandard();
        EXPECT_EQ(d.stringForKey("k"), "y");
    }
    // A missing file is simply no settings: nothing to move, nothing logged.
    fs::remove(UserDefaults::filePath());
    UserDefaults::resetStandard();
    base::LogCapture quiet;
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    EXPECT_TRUE(quiet.lines().empty());
}

// Launched with no descriptor left, the settings (the signed-in user among them) cannot be opened: they are
// neither taken as empty nor written over, and what changes meanwhile is laid over them once they read.
TEST_F(UserDefaultsTest, SettingsThatCannotBeOpenedAreNotWrittenOverAndChangesWaitForThem) {
    d.setObject("1001", "kUserID");
    d.setObject("a", "kUserName");
    ASSERT_TRUE(d.synchronize());
    const auto bytes = base::readFileBytes(UserDefaults::filePath());
    UserDefaults::resetStandard(); // the next launch
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        EXPECT_TRUE(d.objectForKey("kUserID").is_null());
        d.setObject("b", "kUserName");
        d.removeObjectForKey("kUserID");
        EXPECT_EQ(d.stringForKey("kUserName"), "b");
        EXPECT_FALSE(d.synchronize());
        EXPECT_TRUE(d.hasUnsavedChanges());
    }
    EXPECT_EQ(base::readFileBytes(UserDefaults::filePath()), bytes);
    EXPECT_TRUE(fs::exists(UserDefaults::filePath()));
    // Descriptors back: the file is read and the changes made meanwhile win.
    EXPECT_EQ(d.stringForKey("kUserName"), "b");
    EXPECT_TRUE(d.objectForKey("kUserID").is_null());
    ASSERT_TRUE(d.synchronize());
    UserDefaults::resetStandard();
    EXPECT_EQ(d.dictionaryRepresentation(), (Value{{"kUserName", "b"}}));
}

// With a single descriptor left, Library behind a link the user made to a folder of theirs cannot be walked to,
// which says nothing of the link: the settings in it still read, and the link is not said to lead nowhere. Nor is
// it said to pass a folder others can change when the user's own group writes in the home or in the folder moved
// to: who else is in that group cannot be read then either.
TEST_F(UserDefaultsTest, SettingsBehindAnOwnLinkReadWithASingleDescriptorLeft) {
    const char* const groupWrites[] = {"", "home", "disk"};
    for (const std::string where : groupWrites) {
        SCOPED_TRACE("the user's own group writes in: " + where);
        const fs::path root = fs::path(home.path()) / ("linked-" + where);
        fs::create_directories(root / "home");
        fs::create_directories(root / "disk/Library");
        fs::create_symlink(root / "disk/Library", root / "home/Library");
        if (!where.empty()) {
            ASSERT_EQ(::chown((root / where).c_str(), uid_t(-1), ::getegid()), 0);
            ASSERT_EQ(::chmod((root / where).c_str(), 0775), 0);
        }
        AppFolders::setHome((root / "home").string());
        UserDefaults::resetStandard();
        d.setObject("1001", "kUserID");
        ASSERT_TRUE(d.synchronize());
        UserDefaults::resetStandard(); // the next launch
        base::LogCapture log;
        std::string signedIn;
        {
            testsupport::NoFreeDescriptors one(1);
            ASSERT_TRUE(one.exhausted());
            signedIn = d.stringForKey("kUserID");
        }
        EXPECT_EQ(signedIn, "1001");
        EXPECT_FALSE(log.contains(" is a link")) << log.joined();
        AppFolders::setHome(home.path());
        UserDefaults::resetStandard();
    }
}

// A change worked out from what is stored, made while the file cannot be opened, is worked out again from the
// file once it reads, in its place among the plain changes made meanwhile.
TEST_F(UserDefaultsTest, AnUpdateWhileTheFileCannotBeOpenedRunsAgainOverTheFile) {
    auto append = [](const char* key, int n) {
        return [key = std::string(key), n](Value& values) { values[key].push_back(n); };
    };
    d.setObject(Value::array({1, 2, 3}), "list");
    d.setObject("a", "k");
    ASSERT_TRUE(d.synchronize());
    EXPECT_TRUE(d.isRead());
    UserDefaults::resetStandard(); // the next launch
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        EXPECT_FALSE(d.isRead());
        d.update(append("list", 4));
        d.setObject(Value::array({9}), "other");
        d.update(append("other", 8));
        d.setObject("b", "k");
        d.setObject("c", "k");
        EXPECT_EQ(d.objectForKey("list"), Value::array({4})); // memory alone has nothing under it yet
    }
    EXPECT_TRUE(d.isRead());
    EXPECT_EQ(d.dictionaryRepresentation(),
              (Value{{"list", {1, 2, 3, 4}}, {"k", "c"}, {"other", {9, 8}}}));
    ASSERT_TRUE(d.synchronize());
    UserDefaults::resetStandard();
    EXPECT_EQ(d.objectForKey("list"), (Value{1, 2, 3, 4}));

    // Read, an update that changes nothing leaves nothing to write.
    d.update([](Value&) {});
    EXPECT_FALSE(d.hasUnsavedChanges());
    EXPECT_EQ(base::RunLoop::main().pendingPerforms(&d), 0u);
}

TEST_F(UserDefaultsTest, TemporariesOfAKilledWriteAreRemovedAtTheNextStart) {
    d.setObject("v", "k");
    ASSERT_TRUE(d.synchronize());
    const std::string leftover = UserDefaults::filePath() + ".tmp-Ab12Cd";
    const std::string foreign = base::AppFolders::preferences() + "/other.plist.tmp-Ab12Cd";
    std::ofstream(leftover) << "<?xml half";
    std::ofstream(foreign) << "not ours";
    UserDefaults::resetStandard();
    EXPECT_EQ(d.stringForKey("k"), "v");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(foreign));
}

// Settings as large as the store writes them read back whole, the user still signed in: libxml2's limits
// refused a value of 12 MiB and values adding up past 10 MB, and the settings were kept aside.
TEST_F(UserDefaultsTest, LargeSettingsReadBackWhole) {
    const struct {
        const char* what;
        size_t values, mebibytes;
    } layouts[] = {{"one value of 12 MiB", 1, 12}, {"twelve values of 1 MiB", 12, 1}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        for (auto& e : fs::directory_iterator(AppFolders::preferences())) fs::remove(e.path());
        UserDefaults::resetStandard();
        d.setObject("10086", "kUserID");
        for (size_t i = 0; i < layout.values; ++i)
            d.setObject(std::string(layout.mebibytes << 20, static_cast<char>('a' + i % 26)), "note" + std::to_string(i));
        const Value written = d.dictionaryRepresentation();
        ASSERT_TRUE(d.synchronize());
        UserDefaults::resetStandard();
        EXPECT_EQ(d.stringForKey("kUserID"), "10086");
        EXPECT_TRUE(d.dictionaryRepresentation() == written);
        for (auto& e : fs::directory_iterator(AppFolders::preferences()))
            EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << e.path();
    }
}

// The settings hold the user's id, name and mobile number: readable by their owner only.
TEST_F(UserDefaultsTest, TheSettingsFileIsReadableByItsOwnerOnly) {
    d.setObject("13800000000", "kMobile");
    ASSERT_TRUE(d.synchronize());
    struct stat st {};
    ASSERT_EQ(::stat(UserDefaults::filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PropertyListNulTest, TextsAndKeysWithANulAreRefusedWithoutEndingTheProcess) {
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>k</key><string>a";
    const std::string xmlTail = "b</string></dict></plist>";
    for (const std::string& bytes : {kNulInUtf16Text, kNulInUtf16Key, xmlHead + std::string(1, '\0') + xmlTail,
                                     std::string("bplist00\xd1\x01\x02\x51k\x52\x61\x00", 13) + std::string("\x08\x0b\x0d", 3) +
                                         kBinaryTrailer.substr(0, 24) + std::string("\0\0\0\0\0\0\0\x10", 8)})
        EXPECT_FALSE(base::PropertyList::parse(bytes));
    // The same lists without the NUL still read.
    std::string fine = kNulInUtf16Text;
    fine[fine.find(std::string("\x61\x00\x00", 3)) + 2] = 'b';
    EXPECT_EQ(base::PropertyList::parse(fine), (Value{{"k", "ab"}})); // the units 0x0061 0x0062
    EXPECT_EQ(base::PropertyList::parse(xmlHead + xmlTail), (Value{{"k", "ab"}}));
    // An "ASCII" text of a binary list holding a byte that is not UTF-8 reads as U+FFFD.
    std::string latin = kNulInUtf16Text;
    const size_t text = latin.find(std::string("\x62\x00\x61\x00\x00", 5));
    latin.replace(text, 5, std::string("\x52\xbc\x61\x20\x20", 5)); // marker 0x52: two bytes, then padding
    auto parsed = base::PropertyList::parse(latin);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (Value{{"k", "\xef\xbf\xbd" "a"}}));
    EXPECT_NO_THROW((void)parsed->dump());
}
