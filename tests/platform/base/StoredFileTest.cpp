// Stored files: owner-only atomic writes, temporaries of killed writes swept at load (never one being
// written), and the one way an unreadable file is put aside.
#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/StoredFile.h"
#include "platform/base/testing/ScopedHome.h"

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
    EXPECT_EQ(base::readFileBytes(file("store.plist")), "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"other.plist.tmp-Ab12Cd", "store.plist", "store.plist.tmp-Ab12Cd.bak",
                                                 "store.plist.tmp-short"}));
    // A load with no file yet sweeps as well (a first write that was killed).
    std::ofstream(file("new.plist.tmp-Qw12Er")) << "half";
    EXPECT_FALSE(base::readFileBytes(file("new.plist")));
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
        while (!done) base::readFileBytes(path);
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

} // namespace
