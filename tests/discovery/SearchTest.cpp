// Search: the history file and its list, what a search sends and shows, superseded replies, opening.
#include "DiscoveryTestSupport.h"

#include "discovery/JSearchController.h"
#include "discovery/JSearchDatabase.h"
#include "discovery/RoomListEntries.h"
#include "discovery/RoomOpening.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/Button.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "service/QuibraNetClient.h"
#include "support/NoFreeDescriptors.h"

#include <filesystem>
#include <fstream>

namespace {

using V = base::Value;

std::vector<std::string> fileHistory()
{
    std::vector<std::string> out;
    auto root = base::PropertyList::readFile(JSearchDatabase::historyPath());
    if (root && root->is_array())
        for (auto& v : *root) out.push_back(v.get<std::string>());
    return out;
}

class SearchTest : public DiscoveryTest {
protected:
    std::shared_ptr<JSearchController> open() { return show(std::make_shared<JSearchController>()); }
    void submit(const std::shared_ptr<JSearchController>& s, const std::string& text) {
        s->searchBar()->searchTextField->setText(text);
        s->searchBar()->textFieldShouldReturn(*s->searchBar()->searchTextField);
    }
    // Searches the service received for this text (a count of all would take in a late one of an earlier test).
    size_t searchesFor(const std::string& kw) {
        size_t n = 0;
        for (auto& r : sandbox_->requests())
            for (auto& [k, v] : r.form) n += r.path == "/channels/getSearchList" && k == "kw" && v == kw;
        return n;
    }
};

// A history that cannot be opened (no descriptor left) shows no words, and no change made to that list is
// written over the words the file holds, even after another list read them (search screens on two tabs'
// stacks); a list whose read got through is written, whatever reads came after it.
TEST_F(SearchTest, AHistoryThatCannotBeOpenedIsNotWrittenOverByItsList) {
    ASSERT_TRUE(JSearchDatabase::share().insertOneHistoryWithRecord({"英雄联盟", "DOTA2"}));
    auto read = JHistoryTableView::make({0, 0, 375, 400});
    std::shared_ptr<JHistoryTableView> unread;
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        unread = JHistoryTableView::make({0, 0, 375, 400});
    }
    EXPECT_TRUE(unread->historyArray().empty());
    read->addOneHistoryRecordWithString("主播");
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{"主播", "英雄联盟", "DOTA2"}));
    auto later = JHistoryTableView::make({0, 0, 375, 400});
    EXPECT_EQ(later->historyArray(), (std::vector<std::string>{"主播", "英雄联盟", "DOTA2"}));
    unread->addOneHistoryRecordWithString("CS:GO");
    unread->clearAllhistoryDatas();
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{"主播", "英雄联盟", "DOTA2"}));
    later->deleteOneHistoryRecordWithIndex(0);
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{"英雄联盟", "DOTA2"}));
}

TEST_F(SearchTest, FirstVisitCreatesAnEmptyHistoryFile) {
    auto s = open();
    EXPECT_EQ(s->navTitle()->text(), "搜索");
    EXPECT_TRUE(std::filesystem::exists(JSearchDatabase::historyPath()));
    EXPECT_TRUE(fileHistory().empty());
    EXPECT_TRUE(onScreen("无任何历史记录"));
    EXPECT_TRUE(s->resultTableView()->isHidden());
    EXPECT_EQ(s->searchBar()->frame(), (ui::Rect{0, 64, 375, 50}));
    EXPECT_EQ(s->searchBar()->searchTextField->placeholder(), "搜索主播/赛事");
}

// A damaged history is kept aside as it was and said once; the screen starts as on a first visit.
TEST_F(SearchTest, UnreadableFileIsKeptAsideAndTheHistoryStartsEmpty) {
    const std::string folder = std::filesystem::path(JSearchDatabase::historyPath()).parent_path().string();
    std::filesystem::create_directories(folder);
    std::ofstream(JSearchDatabase::historyPath()) << "not a plist";
    base::LogCapture log;
    auto s = open();
    EXPECT_TRUE(s->historyTableView()->historyArray().empty());
    EXPECT_TRUE(onScreen("无任何历史记录"));
    std::string aside;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("history.plist.unreadable-", 0) == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    std::ifstream in(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a plist");
    EXPECT_TRUE(log.contains("cannot be read; moved to " + aside)) << log.joined();
    EXPECT_TRUE(fileHistory().empty());  // a new empty history, as on a first visit
    submit(s, "主播");
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{"主播"}));
    std::ifstream again(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "not a plist");
}

// Histories as long as the store writes them read back whole at the next visit: libxml2's limits refused ten
// searches of 1 MiB, or one of 12 MiB, and the history was kept aside.
TEST_F(SearchTest, LongHistoriesReadBackWhole) {
    const auto searches = [](size_t count, size_t mebibytes) {
        std::vector<std::string> out;
        for (size_t i = 0; i < count; ++i) out.push_back(std::string(mebibytes << 20, static_cast<char>('a' + i % 26)));
        return out;
    };
    const struct {
        const char* what;
        std::vector<std::string> records;
    } layouts[] = {{"ten searches of 1 MiB", searches(10, 1)}, {"one search of 12 MiB", searches(1, 12)},
                   {"forty searches of 1 MiB", searches(40, 1)}};
    const std::filesystem::path folder = std::filesystem::path(JSearchDatabase::historyPath()).parent_path();
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        ASSERT_TRUE(JSearchDatabase::share().insertOneHistoryWithRecord(layout.records));
        const JSearchHistory read = JSearchDatabase::share().readAllHistoryRecords();
        EXPECT_FALSE(read.unread);
        EXPECT_TRUE(read.records == layout.records) << read.records.size() << " searches read";
        for (auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << e.path();
    }
}

// What a killed write of the history left beside it is gone when the screen loads the history.
TEST_F(SearchTest, LeftoversOfKilledWritesGoWhenTheHistoryIsLoaded) {
    base::PropertyList::writeFile(V::array({"a"}), JSearchDatabase::historyPath());
    const std::string leftover = JSearchDatabase::historyPath() + ".tmp-Ab12Cd";
    std::ofstream(leftover) << "half";
    auto s = open();
    EXPECT_EQ(s->historyTableView()->historyArray(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(SearchTest, HistoryMovesToFrontKeepsSpacesAndWritesWhole) {
    base::PropertyList::writeFile(V::array({"a", "b", "主播", "c"}), JSearchDatabase::historyPath());
    auto s = open();
    submit(s, "主播");
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{"主播", "a", "b", "c"}));
    submit(s, " 主播 ");
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{" 主播 ", "主播", "a", "b", "c"}));
    // The bytes are those of the same array written as a property list value.
    auto bytes = base::readFileBytes(JSearchDatabase::historyPath());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, base::PropertyList::serialize(V::array({" 主播 ", "主播", "a", "b", "c"})));
    // Spaces only: nothing sent, nothing recorded.
    submit(s, "   ");
    settle();
    EXPECT_EQ(searchesFor("   "), 0u);
    EXPECT_EQ(fileHistory().size(), 5u);
    s->historyTableView()->deleteOneHistoryRecordWithIndex(2);
    s->historyTableView()->deleteOneHistoryRecordWithIndex(9);
    EXPECT_EQ(fileHistory(), (std::vector<std::string>{" 主播 ", "主播", "b", "c"}));
    s->historyTableView()->clearAllhistoryDatas();
    EXPECT_TRUE(fileHistory().empty());
    EXPECT_TRUE(std::filesystem::exists(JSearchDatabase::historyPath()));
}

TEST_F(SearchTest, ResultsShowAndSpacedTextIsSentAsTyped) {
    auto s = open();
    sandbox_->clearRequests();
    submit(s, " 主播23 ");
    EXPECT_FALSE(s->resultTableView()->isHidden());
    std::string kw;
    ASSERT_TRUE(waitFor([&] {
        for (auto& r : sandbox_->requests())
            for (auto& [k, v] : r.form)
                if (r.path == "/channels/getSearchList" && k == "kw") kw = v;
        return !kw.empty();
    }));
    EXPECT_EQ(kw, " 主播23 ");
    submit(s, "主播23");
    ASSERT_TRUE(waitFor([&] { return s->resultArray().size() == 14; }, 20));
    EXPECT_TRUE(onScreen("搜索成功"));
    // Every result carries its room id from `id`.
    EXPECT_EQ(*s->resultArray().front()->roomId(), "3101");
    // A search that finds nothing shows an empty grid, not "搜索为空".
    submit(s, "没有这个主播");
    ASSERT_TRUE(waitFor([&] { return s->resultArray().empty(); }, 20));
    EXPECT_FALSE(onScreen("搜索为空"));
    // Deleting the last character hides the grid; deleting from a longer text does not.
    s->searchBar()->searchTextField->setText("ab");
    s->searchBar()->shouldChangeCharactersInRange(*s->searchBar()->searchTextField, {1, 1}, "");
    EXPECT_FALSE(s->resultTableView()->isHidden());
    s->searchBar()->searchTextField->setText("a");
    s->searchBar()->shouldChangeCharactersInRange(*s->searchBar()->searchTextField, {0, 1}, "");
    EXPECT_TRUE(s->resultTableView()->isHidden());
    // A Chinese character is one unit as well; an emoji is two.
    for (auto [text, hides] : {std::pair{"主", true}, std::pair{"😀", false}}) {
        s->resultTableView()->setHidden(false);
        s->searchBar()->searchTextField->setText(text);
        s->searchBar()->shouldChangeCharactersInRange(*s->searchBar()->searchTextField, {0, 1}, "");
        EXPECT_EQ(s->resultTableView()->isHidden(), hides) << text;
    }
}

TEST_F(SearchTest, OnlyTheLatestSearchDecides) {
    auto s = open();
    // The service answers the older search last.
    sandbox::scriptFault(sandbox_->state(), "/channels/getSearchList", "hold");
    submit(s, "刀塔");
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }, 20));
    submit(s, "峡谷");
    ASSERT_TRUE(waitFor([&] { return s->resultArray().size() == 8; }, 20));
    EXPECT_FALSE(s->indicatorView()->isAnimating());
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] {
        return sandbox::heldReplies(sandbox_->state()) == 0 && QuibraNetClient::sharedClient().session().pendingCount() == 0;
    }, 20));
    // Its 14 rooms, its toast and its indicator change nothing.
    ASSERT_EQ(s->resultArray().size(), 8u);
    for (auto& r : s->resultArray()) EXPECT_NE(r->channel.get<std::string>().find("峡谷"), std::string::npos);
    EXPECT_FALSE(s->indicatorView()->isAnimating());
    // The same happens the other way round: a newer search that fails shows its own "搜索为空".
    sandbox::scriptFault(sandbox_->state(), "/channels/getSearchList", "hold");
    submit(s, "竞技");
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }, 20));
    sandbox::scriptFault(sandbox_->state(), "/channels/getSearchList", "fail");
    submit(s, "手机直播");
    ASSERT_TRUE(waitFor([&] { return onScreen("搜索为空"); }, 20));
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] {
        return sandbox::heldReplies(sandbox_->state()) == 0 && QuibraNetClient::sharedClient().session().pendingCount() == 0;
    }, 20));
    EXPECT_EQ(s->resultArray().size(), 8u);
}

TEST_F(SearchTest, OpeningAResultAsksWithoutTheFinalStopOnCellular) {
    auto s = open();
    submit(s, "手机直播");
    ASSERT_TRUE(waitFor([&] { return s->resultArray().size() == 2; }));
    isCellularNetwork = true;
    s->didSelectedItemAtIndex(0);
    ASSERT_TRUE(alertShown(roomopening::kCellularMessageSearch));
    ui::testing::pressAlertButton("确定");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, AppScreen::PhoneLiveRoom);
    EXPECT_EQ(opened[0].cid, "3129");
    EXPECT_TRUE(opened[0].landscape);
    s->didSelectedItemAtIndex(7);
    EXPECT_FALSE(ui::AlertView::topAlert() && ui::AlertView::topAlert()->isVisible());
}

} // namespace
