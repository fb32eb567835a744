// The quibra executable launched over stores whose lists nest 200,000 levels deep, in markup spelled the ways a
// check on the bytes once read differently from the XML reader, or a million levels deep plainly, past any
// limit libxml2 has of its own: each store keeps its file aside and starts afresh, the client goes on, and the
// next launch is an ordinary one.
#include "support/QuibraLaunch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::keptAside;
using testsupport::launchQuibra;
using testsupport::Launched;

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kDeep = repeated("<array>", 200000) + repeated("</array>", 200000);

const struct Spelling {
    const char* name;
    std::string xml;
} kSpellings[] = {
    {"InASingleQuotedAttribute", "<plist version=\"1.0\"><array q='>" + kDeep + "'></array></plist>"},
    {"InTheSingleQuotedTextOfADoctype", "<!DOCTYPE plist 'x>" + kDeep + "'><plist version=\"1.0\"><array/></plist>"},
    {"AfterAnEmptyInstruction", "<array><?>" + kDeep + "<? ?></array>"},
    {"PlainlyAMillionLevels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
                                  repeated("<array>", 1000000) + repeated("</array>", 1000000) + "</plist>\n"},
};

void PrintTo(const Spelling& spelling, std::ostream* os) { *os << spelling.name; }

// Signed in: the launch sends the ends of lives it remembers.
const std::string kSignedIn = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>kUserID</key><string>10086</string><key>kUserCid</key><string>20086</string>"
                              "</dict></plist>\n";

void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class DeepListLaunchTest : public ::testing::TestWithParam<Spelling> {
protected:
    void SetUp() override { ASSERT_FALSE(temp_.path.empty()); }

    // Launches twice, each time opening the search screen and quitting: the first launch sets each of `stores`
    // aside, byte for byte, and the second finds nothing more to set aside.
    void launchTwice(const std::vector<fs::path>& stores) {
        for (int launch = 1; launch <= 2; ++launch) {
            SCOPED_TRACE("launch " + std::to_string(launch));
            const Launched run = launchQuibra(home_, "tap find_samll\ntree\nquit\n");
            ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
            EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
            EXPECT_NE(run.out.find("无任何历史记录"), std::string::npos) << run.out << run.err;
            for (const fs::path& store : stores) {
                const auto aside = keptAside(store);
                ASSERT_EQ(aside.size(), 1u) << store << "\n" << run.err;
                EXPECT_EQ(fs::file_size(aside[0]), GetParam().xml.size()) << store;
            }
        }
    }

    testsupport::TempHome temp_;
    const fs::path home_ = fs::path(temp_.path) / "home";
};

TEST_P(DeepListLaunchTest, SettingsAreKeptAsideAndTheClientStarts) {
    const fs::path settings = home_ / "Library/Preferences/com.quibra.zeririro.plist";
    put(settings, GetParam().xml);
    launchTwice({settings});
}

// The ends file is read on a signed-in launch, the history when the search screen opens.
TEST_P(DeepListLaunchTest, TheEndsOfLivesAndTheSearchHistoryAreKeptAsideAndTheClientGoesOn) {
    const fs::path ends = home_ / "Library/QBOutLiveEnds.plist", history = home_ / "Documents/history.plist";
    put(home_ / "Library/Preferences/com.quibra.zeririro.plist", kSignedIn);
    put(ends, GetParam().xml);
    put(history, GetParam().xml);
    launchTwice({ends, history});
}

INSTANTIATE_TEST_SUITE_P(Spellings, DeepListLaunchTest, ::testing::ValuesIn(kSpellings),
                         [](const ::testing::TestParamInfo<Spelling>& info) { return std::string(info.param.name); });

} // namespace
