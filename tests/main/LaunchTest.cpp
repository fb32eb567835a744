// The quibra executable launched over a home an earlier version left: what that home holds of the client's
// becomes its owner's alone, and stored documents nested too deep for the XML library are kept aside, not the
// end of the client. A home that others share keeps its mode and their files.
#include "support/FolderState.h"
#include "support/QuibraLaunch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;
using testsupport::Launched;

std::string nestedArrays(size_t levels) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    xml.reserve(xml.size() + levels * 15 + 16);
    for (size_t i = 0; i < levels; ++i) xml += "<array>";
    for (size_t i = 0; i < levels; ++i) xml += "</array>";
    return xml + "\n</plist>\n";
}

void put(const fs::path& path, const std::string& bytes, unsigned mode) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

const char* const kOwnFolders[] = {"Library", "Documents", "tmp"};

// What of the client's own group or others could read: the entry readable by them, through folders they may
// pass.
std::vector<std::string> readableByOthers(const fs::path& home) {
    std::vector<std::string> found;
    const auto reach = [&](const fs::path& p, unsigned classBits) {
        for (fs::path at = p.parent_path();; at = at.parent_path()) {
            if ((modeOf(at) & classBits & 0111) == 0) return false;
            if (at == home) return true;
        }
    };
    const auto check = [&](const fs::path& p) {
        if (((modeOf(p) & 0040) && reach(p, 0070)) || ((modeOf(p) & 0004) && reach(p, 0007))) found.push_back(p.string());
    };
    for (const char* own : kOwnFolders) {
        if (!fs::exists(home / own)) continue;
        check(home / own);
        for (auto it = fs::recursive_directory_iterator(home / own); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path p = it->path();
            if (p == home / "Library/Caches") {
                it.disable_recursion_pending();
                continue;
            }
            check(p);
        }
    }
    return found;
}

using testsupport::keptAside;

Launched launch(const fs::path& home, const std::string& commands) { return testsupport::launchQuibra(home, commands); }

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(temp_.path.empty()); }
    testsupport::TempHome temp_;
    const fs::path root_ = temp_.path, home_ = root_ / "home";
};

// An earlier version's home: every store's file 0644 in 0755 folders, the settings and the search history
// each a valid list 200,000 levels deep (the settings stopped every launch before the first command, the
// history the search screen), one file the owner made read-only, and the camera recording of a live show.
// The home itself keeps its mode: it may be the user's own folder.
TEST_F(LaunchTest, WhatAnEarlierVersionLeftBecomesTheOwnersAloneAndDocumentsNestedTooDeepAreKeptAside) {
    const std::string deep = nestedArrays(200000);
    const fs::path settings = home_ / "Library/Preferences/com.quibra.zeririro.plist";
    const fs::path history = home_ / "Documents/history.plist";
    const fs::path readOnly = home_ / "Library/modelArray0.swh"; // the channels in use, loaded at launch
    put(settings, deep, 0644);
    put(history, deep, 0644);
    put(home_ / "Documents/QBRechargeRecords.plist", "receipts", 0644);
    put(home_ / "Documents/user.db", "", 0644);
    put(home_ / "Library/StoreKit/transactions.plist", "payments", 0644);
    put(home_ / "Library/modelArray1.swh", "channels", 0644);
    put(readOnly, "channels", 0444);
    const ino_t readOnlyFile = inodeOf(readOnly);
    put(home_ / "Library/Caches/image", "cached", 0644);
    put(home_ / "tmp/tmp1.mov", "recording", 0644);
    for (const fs::path& folder : {home_, home_ / "Library", home_ / "Library/Preferences", home_ / "Library/StoreKit",
                                   home_ / "Library/Caches", home_ / "Documents", home_ / "tmp"})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

    const Launched run = launch(home_, "tap find_samll\ntree\nquit\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.out.find("无任何历史记录"), std::string::npos) << run.out << run.err;

    for (const fs::path& path : {settings, history}) {
        SCOPED_TRACE(path.string());
        const auto aside = keptAside(path);
        ASSERT_EQ(aside.size(), 1u) << run.err;
        EXPECT_EQ(fs::file_size(aside[0]), deep.size());
    }
    EXPECT_EQ(readableByOthers(home_), std::vector<std::string>{});
    EXPECT_EQ(modeOf(home_), 0755u);
    for (const char* own : kOwnFolders) EXPECT_EQ(modeOf(home_ / own), 0700u) << own;
    // Wherever the store put it, the owner still may not write it.
    unsigned readOnlyMode = 0;
    for (auto& e : fs::directory_iterator(home_ / "Library"))
        if (inodeOf(e.path()) == readOnlyFile) readOnlyMode = modeOf(e.path());
    EXPECT_EQ(readOnlyMode, 0400u);
}

// A home that is not the client's alone (a sticky folder everyone writes in, a group's folder, the user's own,
// a link to a sticky folder) keeps its mode through a launch, and a file of someone else's in it stays as it
// was; the client's own folders in it, with what an earlier launch left there, are the owner's alone.
TEST_F(LaunchTest, AHomeOthersShareKeepsItsModeAndTheirFiles) {
    struct Case {
        const char* what;
        unsigned mode;
        bool throughLink;
    } cases[] = {
        {"sticky", 01777, false},
        {"group", 02775, false},
        {"user", 0755, false},
        {"linked-sticky", 01777, true},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root_ / c.what;
        fs::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        // Someone else's: another user's when the test may give it one, else a mode the client would never make.
        const fs::path theirs = folder / "theirs.txt";
        put(theirs, "not the client's", 0664);
        if (root) ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        struct stat before {};
        ASSERT_EQ(::lstat(theirs.c_str(), &before), 0);
        put(folder / "tmp/tmp1.mov", "recording", 0644);
        put(folder / "Documents/history.plist", "", 0644);
        for (const char* own : {"tmp", "Documents"}) ASSERT_EQ(::chmod((folder / own).c_str(), 0755), 0);
        fs::path home = folder;
        if (c.throughLink) {
            home = root_ / (std::string(c.what) + "-link");
            fs::create_symlink(folder, home);
        }

        const Launched run = launch(home, "quit\n");
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;

        EXPECT_EQ(modeOf(folder), c.mode);
        if (c.throughLink) EXPECT_TRUE(fs::is_symlink(home));
        struct stat after {};
        ASSERT_EQ(::lstat(theirs.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        for (const char* own : kOwnFolders) EXPECT_EQ(modeOf(folder / own), 0700u) << own;
        EXPECT_EQ(readableByOthers(folder), std::vector<std::string>{});
    }
}

// A sticky home everyone writes in, where another user made Library, Documents and tmp first, as links to folders
// of theirs (set-group-id, group-writable, with a file in each): a launch that searches and quits leaves
// them as they were, says so, and runs as on a home that keeps nothing.
TEST_F(LaunchTest, OwnFoldersThatAreLinksToAnotherUsersFoldersAreLeftAsTheyWere) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t nobody = 65534;
    fs::create_directories(home_);
    ASSERT_EQ(::chmod(home_.c_str(), 01777), 0);
    std::vector<fs::path> targets;
    for (const char* own : kOwnFolders) {
        const fs::path folder = root_ / "elsewhere" / own;
        put(folder / "kept.txt", "theirs", 0664);
        for (const fs::path& p : {folder / "kept.txt", folder}) ASSERT_EQ(::chown(p.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
        fs::create_symlink(folder, home_ / own);
        targets.push_back(folder);
    }
    std::vector<std::string> before;
    for (const auto& t : targets) before.push_back(testsupport::folderState(t));

    const Launched run = launch(home_, "tap find_samll\ntap 搜索主播/赛事\ntype 天\nreturn\ntree\nquit\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    for (size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(testsupport::folderState(targets[i]), before[i]);
    for (const char* own : kOwnFolders) {
        EXPECT_TRUE(fs::is_symlink(home_ / own)) << own;
        EXPECT_NE(run.err.find((home_ / own).string() + " is a link"), std::string::npos) << run.err;
    }
    EXPECT_EQ(modeOf(home_), 01777u);
}

} // namespace
