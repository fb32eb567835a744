// The streamer's chat list: rows, heights, colours, its own chat connection and its reconnect timer.
#include "GoLiveFixture.h"

#include "phonelive/LiveDMTableCell.h"
#include "phonelive/LiveDMTableView.h"
#include "platform/ui/TextMetrics.h"

#include <thread>

namespace {

// Used where the list paints a row solid red: the sender with uid 37333, the sender named 系统广播,
// and every paid-gift row in StreamerChatPaidGiftNamesTheGift.
const ui::Color kPureRed{255, 0, 0, 1};

// Builds a message of subclass T with only uid, username and content set, so every other field
// keeps its default and each test sets just what it checks.
template <class T>
std::shared_ptr<T> message(const std::string& uid, const std::string& name, const std::string& content) {
    auto m = std::make_shared<T>();
    m->uid = uid;
    m->username = name;
    m->content = content;
    return m;
}

// Expected row heights are built from this measurement: 13-point system font in a box 190 wide, so
// they track the same text metrics the cell uses.
double measured(const std::string& text) {
    return ui::TextMetrics::size(text, ui::Font::system(13), {190, 0}).height;
}

// The colour a position of the row shows (the label's colour where the text carries none).
ui::Color colourAt(const LiveDMTableCell& cell, size_t pos) {
    return cell.labChat->attributedText().attributesAt(pos).color.value_or(cell.labChat->textColor());
}

// Each call builds a new cell and fills it once, so no case sees a row left over from an earlier
// message.
std::shared_ptr<LiveDMTableCell> rowFor(const SocketMessageVO& m) {
    auto cell = std::make_shared<LiveDMTableCell>(ui::TableViewCellStyle::Default, LiveDMTableCell::kReuseIdentifier);
    cell->getLiveTableWithSocketMessageVO(m);
    return cell;
}

} // namespace

TEST_F(GoLiveTest, StreamerChatListKeepsAtMost65RowsAndShowsTheNewest) {
    auto list = std::make_shared<LiveDMTableView>(ui::Rect{10, 300, 200, 300});
    window->addSubview(list);
    EXPECT_EQ(list->connectLabel->text(), "正在连接聊天服务器....");
    EXPECT_EQ(list->tableHeaderView()->frame().height(), 30);
    for (int i = 1; i <= 65; ++i) list->appendMessage(message<ChatMsgVO>("7", "u", "line " + std::to_string(i)));
    EXPECT_EQ(list->numberOfRowsInSection(0), 65);
    list->appendMessage(message<ChatMsgVO>("7", "u", "line 66"));
    ASSERT_EQ(list->messageArray().size(), 51u);
    EXPECT_EQ(list->messageArray().front()->content, "line 16");
    EXPECT_EQ(list->messageArray().back()->content, "line 66");
    // Layout must run before reading row rects and the scroll offset, or they would not yet
    // include the appended rows.
    list->layoutIfNeeded();
    // The last row sits at the bottom of the list.
    auto last = list->rectForRowAtIndexPath({0, 50});
    // Bottom of the last row (index 50) minus the scroll offset equals the list height within half
    // a point, so the list is scrolled to its newest row.
    EXPECT_NEAR(last.maxY() - list->contentOffset().y, list->height(), 0.5);
    // As the reconnect test shows, timeInvalied clears reconnectTimer, so the list leaves no timer
    // running after the test.
    list->timeInvalied();
}

TEST_F(GoLiveTest, StreamerChatRowHeights) {
    struct Case {
        std::shared_ptr<SocketMessageVO> m;
        double height;
    };
    std::string longText(60, 'x');
    // Any text holding an emoji code gets a fixed height of 30 whatever its length; plain chat
    // text gets the measured "name:content" plus 5; gift rows get the measured text plus 3.
    const Case cases[] = {
        {message<ChatMsgVO>("7", "ann", "hi[f:3]"), 30},
        {message<ChatMsgVO>("7", "ann", longText + "[f:3]"), 30},
        {message<ChatMsgVO>("7", "ann", "hello"), measured("ann:hello") + 5},
        {message<ChatMsgVO>("7", "ann", longText), measured("ann:" + longText) + 5},
        {message<GiftMsgVO>("7", "ann", "送给主播仙豆[f:104]x10"), measured("ann:送给主播仙豆[f:104]x10") + 3},
        {message<NewGifMsgVO>("7", "ann", " "), measured("ann: ") + 3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LiveDMTableCell::rowHeight(*c.m), c.height) << c.m->content;
        // The label frame matches rowHeight except for a NewGifMsgVO, whose label shows text built
        // from its gift fields; with all of them left empty that text is "ann:送出爱心 x0".
        EXPECT_DOUBLE_EQ(rowFor(*c.m)->labChat->frame().height(),
                         dynamic_cast<NewGifMsgVO*>(c.m.get()) ? measured("ann:送出爱心 x0") + 3 : c.height)
            << c.m->content;
    }
}

TEST_F(GoLiveTest, StreamerChatRowColours) {
    const ui::Color purple = ui::Color::rgb(207, 89, 221), gold = ui::Color::rgb(255, 192, 41);
    struct Case {
        std::string uid, name;
        long long vip;
        ui::Color nameColour, restColour;
    };
    const Case cases[] = {
        {"10001", "me", 0, ui::Color::rgb(255, 55, 27), ui::Color::white()},  // the signed-in user
        {"7", "ann", 0, ui::Color::white(), ui::Color::white()},
        {"7", "ann", 1, ui::Color::white(), purple},
        {"7", "ann", 2, ui::Color::white(), gold},
        {"7", "ann", 3, ui::Color::white(), ui::Color::white()},
        {"37333", "gm", 1, kPureRed, kPureRed},
        {"8", "系统广播", 0, kPureRed, kPureRed},
    };
    for (const auto& c : cases) {
        // The content carries exactly one code, [f:9], so every row must end with one attachment
        // named a9.png.
        auto m = message<ChatMsgVO>(c.uid, c.name, "hey[f:9]");
        m->is_vip = c.vip;
        auto cell = rowFor(*m);
        // Positions in attributed text count UTF-16 units; nameLength + 1 skips the colon after
        // the name, so for "ann" position 4 is the 'h' of "hey".
        size_t nameLength = base::utf16Length(c.name);
        EXPECT_EQ(colourAt(*cell, 0), c.nameColour) << c.name << c.vip;
        EXPECT_EQ(colourAt(*cell, nameLength + 1), c.restColour) << c.name << c.vip;
        // The emoji became one image character at the end.
        auto atts = cell->labChat->attributedText().attachments();
        ASSERT_EQ(atts.size(), 1u);
        EXPECT_EQ(atts[0].second.image.name, "a9.png");
    }
    // A bean gift takes a blue name colour, and its [f:104] code becomes the a104.png image.
    auto bean = rowFor(*message<GiftMsgVO>("7", "ann", "送给主播仙豆[f:104]x10"));
    EXPECT_EQ(colourAt(*bean, 0), ui::Color::rgb(89, 164, 207));
    EXPECT_EQ(bean->labChat->attributedText().attachments().at(0).second.image.name, "a104.png");
    // The sender with uid 37333 overrides the gift colour with pure red.
    EXPECT_EQ(colourAt(*rowFor(*message<GiftMsgVO>("37333", "gm", "x")), 0), kPureRed);
}

TEST_F(GoLiveTest, StreamerChatPaidGiftNamesTheGift) {
    struct Case {
        std::string giftName, gift, amount, shown;
    };
    // The gift word comes from gift_name when it is set, otherwise from the gift code ("1" gives
    // 仙豆, "7" gives 爱心); the text reads "name:送出<gift> x<amount>" in pure red.
    for (const auto& c : {Case{"", "1", "5", "ann:送出仙豆 x5"}, Case{"", "7", "2", "ann:送出爱心 x2"},
                          Case{"跑车", "1", "1", "ann:送出跑车 x1"}}) {
        auto m = message<NewGifMsgVO>("7", "ann", " ");
        m->gift_name = c.giftName;
        m->gift = c.gift;
        m->amount = c.amount;
        auto cell = rowFor(*m);
        EXPECT_EQ(cell->labChat->text(), c.shown);
        EXPECT_EQ(cell->labChat->textColor(), kPureRed);
    }
    // A message of another kind leaves the row as it was.
    auto cell = rowFor(*message<NewGifMsgVO>("7", "ann", " "));
    // A bare SocketMessageVO is neither chat nor gift, so filling the cell with it changes
    // nothing.
    SocketMessageVO other;
    other.username = "x";
    cell->getLiveTableWithSocketMessageVO(other);
    EXPECT_EQ(cell->labChat->text(), "ann:送出爱心 x0");
}

TEST_F(GoLiveTest, StreamerChatReconnectsEvery10SecondsAfterAnUnexpectedDisconnect) {
    // On the virtual clock, advance() fires due timers at once, so the 10-second wait costs no
    // real time.
    base::RunLoop::main().useVirtualClock(true);
    auto list = std::make_shared<LiveDMTableView>(ui::Rect{0, 0, 200, 300});
    list->connetSocketWithCid("3001");
    EXPECT_EQ(list->cid(), "3001");
    // A disconnect reporting kSocketNeverReachedConnector starts no timer; the code 1 disconnect
    // after it does.
    list->socketOnDisconnected(kSocketNeverReachedConnector, "closed");
    EXPECT_FALSE(list->reconnectTimer);
    list->socketOnDisconnected(1, "reset");
    ASSERT_TRUE(list->reconnectTimer);
    EXPECT_EQ(list->connectLabel->text(), "正在连接聊天服务器....");
    // Ten virtual seconds let the timer fire once, and the reconnect attempt switches the label to
    // "连接聊天服务器....".
    base::RunLoop::main().advance(10);
    EXPECT_EQ(list->connectLabel->text(), "连接聊天服务器....");
    auto first = list->reconnectTimer;
    // A further disconnect replaces the timer; a failed step while one runs leaves it.
    list->socketOnDisconnected(1, "reset");
    EXPECT_NE(list->reconnectTimer, first);
    auto second = list->reconnectTimer;
    list->socketOnError(4, "token");
    EXPECT_EQ(list->reconnectTimer, second);
    // A successful connection drops the timer and shows the success text.
    list->socketOnConnected();
    EXPECT_FALSE(list->reconnectTimer);
    EXPECT_EQ(list->connectLabel->text(), "弹幕连接成功...");
    // A failed step without a timer reconnects like a disconnect.
    list->socketOnError(4, "token");
    EXPECT_TRUE(list->reconnectTimer);
    // timeInvalied drops the timer and sets notConnect; after that, late disconnects and errors
    // start nothing, and the run loop ends with zero active timers.
    list->timeInvalied();
    EXPECT_FALSE(list->reconnectTimer);
    EXPECT_TRUE(list->notConnect);
    list->socketOnDisconnected(1, "late");
    list->socketOnError(4, "late");
    EXPECT_FALSE(list->reconnectTimer);
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
}

TEST_F(GoLiveTest, StreamerChatShowsWhatTheChatPeerPushesWithItsEmojiImages) {
    auto list = std::make_shared<LiveDMTableView>(ui::Rect{10, 300, 200, 300});
    window->addSubview(list);
    list->connetSocketWithCid("3001");
    // Waiting for the success text first means the pushes below go to a list that is already
    // connected.
    ASSERT_TRUE(waitFor([&] { return list->connectLabel->text() == "弹幕连接成功..."; }));
    // A "msg" push becomes a chat row whose [f:12] shows as a12.png; a "beans" push becomes a row
    // showing a104.png, the same image as the bean gift above.
    peer_->push({{"msg_type", "msg"}, {"msg_content", {{"uid", "20002"}, {"username", "fan"}, {"content", "好看[f:12]"}}}},
                "3001");
    peer_->push({{"msg_type", "beans"}, {"msg_content", {{"uid", "20002"}, {"username", "fan"}, {"amount", "1"}}}},
                "3001");
    // The rows keep arrival order: row 0 is the chat line and row 1 the bean row.
    ASSERT_TRUE(waitFor([&] { return list->messageArray().size() == 2; }));
    list->layoutIfNeeded();
    auto chat = std::dynamic_pointer_cast<LiveDMTableCell>(list->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->labChat->attributedText().attachments().at(0).second.image.name, "a12.png");
    auto bean = std::dynamic_pointer_cast<LiveDMTableCell>(list->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
    ASSERT_TRUE(bean);
    EXPECT_EQ(bean->labChat->attributedText().attachments().at(0).second.image.name, "a104.png");
    list->timeInvalied();
}
