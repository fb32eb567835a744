// Stored files: owner-only atomic writes, temporaries of killed writes swept at load (never one being
// written), the one way a refused file is put aside, and a file that could not be read left in place.
#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/StoredFile.h"
#include "platform/base/testing/ScopedHome.h"
#include "support/NoFreeDescriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class StoredFileTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return base::AppFolders::documents() + "/" + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(base::AppFolders::documents())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    base::testing::ScopedHome home;
};

TEST_F(StoredFileTest, WritesAreOwnerOnlyWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    for (bool durable : {true, false}) {
        ASSERT_TRUE(base::writeFileAtomically(file("a"), "one", durable));
        EXPECT_EQ(modeOf(file("a")), 0600u);
    }
    // A file left by an earlier version with a wider mode is narrowed by its next write.
    ::chmod(file("a").c_str(), 0644);
    ASSERT_TRUE(base::writeFileAtomically(file("a"), "two"));
    EXPECT_EQ(modeOf(file("a")), 0600u);
    ::umask(previous);
}

TEST_F(StoredFileTest, ALoadSweepsOnlyTheLeftoversOfItsOwnFile) {
    ASSERT_TRUE(base::writeFileAtomically(file("store.plist"), "kept"));
    for (const char* name : {"store.plist.tmp-Ab12Cd", "store.plist.tmp-zz99ZZ", "other.plist.tmp-Ab12Cd",
                             "store.plist.tmp-short", "store.plist.tmp-Ab12Cd.bak"})
        std::ofstream(file(name)) << "half";
    // A plain read is only a read.
    EXPECT_EQ(base::readFileBytes(file("store.plist")), "kept");
    EXPECT_EQ(names().size(), 6u);
    std::string seen;
    EXPECT_EQ(base::loadStoredFile(file("store.plist"), [&](const std::string& b) { seen = b; return true; }),
              base::StoredFileLoad::Read);
    EXPECT_EQ(seen, "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"other.plist.tmp-Ab12Cd", "store.plist", "store.plist.tmp-Ab12Cd.bak",
                                                 "store.plist.tmp-short"}));
    // A load with no file yet sweeps as well (a first write that was killed).
    std::ofstream(file("new.plist.tmp-Qw12Er")) << "half";
    EXPECT_EQ(base::loadStoredFile(file("new.plist"), [](const std::string&) { return true; }),
              base::StoredFileLoad::Missing);
    EXPECT_FALSE(fs::exists(file("new.plist.tmp-Qw12Er")));
    // A cache folder is swept whole.
    EXPECT_EQ(base::removeLeftoverTemporariesIn(base::AppFolders::documents()), 1u);
    EXPECT_FALSE(fs::exists(file("other.plist.tmp-Ab12Cd")));
}

// Loads on one thread while another writes the same file: the reader never takes the writer's temporary
// away, so every write lands.
TEST_F(StoredFileTest, ASweepNeverTakesATemporaryBeingWritten) {
    const std::string path = file("busy.plist");
    const std::string big(1 << 16, 'x');
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) base::loadStoredFile(path, [](const std::string&) { return true; });
    });
    int failed = 0;
    for (int i = 0; i < 200; ++i) failed += !base::writeFileAtomically(path, big + std::to_string(i), false);
    done = true;
    reader.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(base::readFileBytes(path), big + "199");
}

TEST_F(StoredFileTest, AnUnreadableFileIsKeptAsideByteForByteAndSaidOnce) {
    const std::string path = file("store.plist");
    const std::string bytes("\x00\xffnot a list", 12);
    std::vector<std::string> asides;
    for (int round = 0; round < 2; ++round) {
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), 0644);
        base::LogCapture log;
        auto state = base::loadStoredFile(path, [](const std::string&) { return false; });
        EXPECT_EQ(state, base::StoredFileLoad::MovedAside);
        EXPECT_FALSE(fs::exists(path));
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        const std::string aside = line.substr(line.find("moved to ") + 9, line.find(" and started") - line.find("moved to ") - 9);
        EXPECT_EQ(line.find("stored file " + path + " cannot be read"), 0u) << line;
        EXPECT_EQ(aside.rfind(path + ".unreadable-", 0), 0u) << aside;
        EXPECT_EQ(base::readFileBytes(aside), bytes);
        EXPECT_EQ(modeOf(aside), 0600u);
        asides.push_back(aside);
    }
    // Two in the same second do not take each other's place.
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_EQ(base::readFileBytes(asides[0]), bytes);

    // Missing and readable files are left alone, silently.
    base::LogCapture quiet;
    EXPECT_EQ(base::loadStoredFile(path, [](const std::string&) { return false; }), base::StoredFileLoad::Missing);
    ASSERT_TRUE(base::writeFileAtomically(path, "fine"));
    std::string seen;
    EXPECT_EQ(base::loadStoredFile(path, [&](const std::string& b) { seen = b; return true; }), base::StoredFileLoad::Read);
    EXPECT_EQ(seen, "fine");
    EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(StoredFileTest, AFileThatCannotBeMovedIsLeftInPlaceAndSaidOnce) {
    // A name so long that no longer name fits beside it.
    const std::string path = file(std::string(240, 'n'));
    std::ofstream(path) << "garbage";
    base::LogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(base::loadStoredFile(path, [](const std::string&) { return false; }), base::StoredFileLoad::Stuck);
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("cannot be moved aside"));
    EXPECT_EQ(base::readFileBytes(path), "garbage");
}

// Out of descriptors, or a read that fails: the file may be whole, so it is neither moved nor taken as empty,
// and the trouble is said once until a load gets through again.
TEST_F(StoredFileTest, AFileThatCannotBeOpenedStaysWhereItIsAndIsSaidOnce) {
    const std::string path = file("receipts.plist");
    ASSERT_TRUE(base::writeFileAtomically(path, "paid"));
    base::LogCapture log;
    int accepted = 0;
    auto count = [&](const std::string&) { return ++accepted, false; };
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(base::loadStoredFile(path, count), base::StoredFileLoad::Stuck);
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"receipts.plist"}));
    EXPECT_EQ(base::readFileBytes(path), "paid");
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("stored file " + path + " cannot be opened")) << log.joined();
    // Read again once descriptors are back; the next trouble is said again.
    std::string seen;
    EXPECT_EQ(base::loadStoredFile(path, [&](const std::string& b) { seen = b; return true; }), base::StoredFileLoad::Read);
    EXPECT_EQ(seen, "paid");
    {
        testsupport::NoFreeDescriptors none;
        EXPECT_EQ(base::loadStoredFile(path, count), base::StoredFileLoad::Stuck);
    }
    EXPECT_EQ(log.lines().size(), 2u) << log.joined();
}

// Files written by earlier versions with the umask's mode become owner-only as they are loaded, whatever
// the store makes of them, without being written again; what the owner could not do before (write a
// read-only file) it cannot do after.
TEST_F(StoredFileTest, ALoadMakesAFileOthersCouldReadOwnerOnly) {
    struct Case {
        const char* name;
        unsigned mode;
        bool accepted;
        unsigned after;
    } cases[] = {
        {"kept.plist", 0644, true, 0600},
        {"refused.plist", 0644, false, 0600},
        {"read-only.plist", 0444, true, 0400},
        {"read-only-refused.plist", 0444, false, 0400},
        {"mine.plist", 0400, true, 0400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        std::ofstream(path) << "old";
        ::chmod(path.c_str(), c.mode);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        EXPECT_EQ(base::readFileBytes(path), "old");
        EXPECT_EQ(modeOf(path), c.mode) << "a plain read changes nothing";
        auto state = base::loadStoredFile(path, [&](const std::string&) { return c.accepted; });
        EXPECT_EQ(state, c.accepted ? base::StoredFileLoad::Read : base::StoredFileLoad::MovedAside);
        const std::string now = c.accepted ? path : path + ".unreadable-";
        std::string found;
        for (const auto& name : names())
            if ((base::AppFolders::documents() + "/" + name).rfind(now, 0) == 0) found = base::AppFolders::documents() + "/" + name;
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(modeOf(found), c.after);
        struct stat after {};
        ASSERT_EQ(::stat(found.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a copy";
    }
}

// A link to nothing at a store's path may stand for a file that comes back: it stays, and is said once.
TEST_F(StoredFileTest, ALinkToNothingStaysWhereItIsAndIsSaidOnce) {
    const std::string path = file("history.plist");
    fs::create_symlink(file("gone.plist"), path);
    base::LogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(base::loadStoredFile(path, [](const std::string&) { return true; }), base::StoredFileLoad::Stuck);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(names(), (std::vector<std::string>{"history.plist"}));
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("stored file " + path + " cannot be opened")) << log.joined();
}

TEST_F(StoredFileTest, AFileReadInPartIsCopiedAsideByteForByte) {
    const std::string path = file("queue.plist");
    const std::string bytes("entries\0one unknown", 19);
    std::ofstream(path, std::ios::binary) << bytes;
    base::LogCapture log;
    auto copy = base::keepCopyAside(path, bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->rfind(path + ".unreadable-", 0), 0u) << *copy;
    EXPECT_EQ(base::readFileBytes(*copy), bytes);
    EXPECT_EQ(modeOf(*copy), 0600u);
    EXPECT_EQ(base::readFileBytes(path), bytes) << "the file itself is the store's to write";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(*copy)) << log.joined();
    // A second copy in the same second takes a name of its own.
    auto again = base::keepCopyAside(path, bytes);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *copy);
}

// A store that finds its file read in part at every load, and can keep no copy of it, is told so once.
TEST_F(StoredFileTest, ACopyThatCannotBeKeptIsSaidOncePerFile) {
    // Names so long that no longer name fits beside them.
    const std::string first = file(std::string(240, 'q')), second = file(std::string(240, 'r'));
    for (const auto& path : {first, second}) std::ofstream(path) << "entries";
    base::LogCapture log;
    for (int i = 0; i < 3; ++i)
        for (const auto& path : {first, second}) EXPECT_FALSE(base::keepCopyAside(path, "entries"));
    ASSERT_EQ(log.lines().size(), 2u) << log.joined();
    EXPECT_TRUE(log.contains("stored file " + first + " cannot be read whole, and no copy of it can be kept"));
    EXPECT_TRUE(log.contains("stored file " + second + " cannot be read whole, and no copy of it can be kept"));
    EXPECT_EQ(base::readFileBytes(first), "entries");
}

} // namespace
