// A gift sent from the panel comes back through the chat peer as the room's paid-gift push; its banner counts
// up to the combo's total, holds and slides out, and leaves nothing of the combo behind.
#include "GiftTestSupport.h"
#include "support/ChatPeer.h"

#include "ChatRoutes.h"
#include "chat/SocketChatModel.h"
#include "gifts/QBGiftView.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace {

// The room's side of the chat, as the stream room wires it: a paid-gift push with a count goes to the combo
// queue.
struct ChatRoom : SocketChatDelegate {
    explicit ChatRoom(TestRoom& r) : room(r) {}
    TestRoom& room;
    bool connected = false;
    std::vector<std::shared_ptr<NewGifMsgVO>> gifts;
    void socketOnConnected() override { connected = true; }
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> m) override {
        gifts.push_back(m);
        if (m && base::intValue(base::Value(m->send_gift_now_num)) > 0) room.giftAni(m, true);
    }
};

class GiftRoundTripTest : public GiftTest {
protected:
    static void SetUpTestSuite() {
        GiftTest::SetUpTestSuite();
        peer_ = new quibra::testing::ChatPeer();
    }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
        GiftTest::TearDownTestSuite();
    }
    GiftRoundTripTest() { sandbox::setChatPeer("127.0.0.1", peer_->controlPort()); }
    ~GiftRoundTripTest() override {
        if (model) model->dispose();
        model.reset();
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
    }
    static inline quibra::testing::ChatPeer* peer_ = nullptr;
    std::shared_ptr<SocketChatModel> model;
};

TEST_F(GiftRoundTripTest, SentGiftComesBackAsABannerThatCountsHoldsAndGoes) {
    UserManager::setUid("10001");
    TestRoom room;
    room.initGiftAnimation();
    auto chat = std::make_shared<ChatRoom>(room);
    model = SocketChatModel::initWithDelegate(chat);
    model->connect("3002");
    ASSERT_TRUE(waitFor([&] { return chat->connected; }, 10));

    auto root = window->rootViewController()->view();
    auto& screen = ui::Screen::mainScreen();
    auto panel = QBGiftView::initWithFrame({0, screen.height(), screen.width(), screen.height()}, false, false, root);
    panel->getGiftViewDataOfSendingGifts(QBGiftRoom{"3002", "20002"});
    panel->show();
    ASSERT_TRUE(waitFor([&] { return !panel->giftDetailView()->tiles().empty(); }));
    base::RunLoop::main().runUntil([] { return false; }, 0.35);  // the panel takes touches once it rests
    auto tile = panel->giftDetailView()->tiles()[0];
    ASSERT_TRUE(ui::testing::tap(tile->imgSelectBtn().get()));
    panel->giftBottomView()->tfNum()->setText("3");
    ASSERT_TRUE(ui::testing::tap(panel->giftBottomView()->btnSend().get()));

    // The push names the sender and the gift and carries the combo's counts.
    ASSERT_TRUE(waitFor([&] { return !chat->gifts.empty(); }, 10));
    const auto& push = *chat->gifts.front();
    EXPECT_EQ(push.uid, "10001");
    EXPECT_EQ(push.gift, tile->giftID());
    EXPECT_EQ(push.send_gift_bef_num, "0");
    EXPECT_EQ(push.send_gift_now_num, "3");

    // One banner: it counts one step at a time to 3, never past it, holds, then goes with its entries.
    ASSERT_EQ(room.banners().size(), 1u);
    GiftAnimation* banner = room.banners().front();
    std::weak_ptr<void> alive = std::static_pointer_cast<ui::View>(banner->weak_from_this().lock());
    auto& loop = base::RunLoop::main();
    std::vector<int> counts{banner->upNum()};
    double reached = 0;
    EXPECT_TRUE(waitFor([&] {
        if (alive.expired() || room.banners().empty()) return true;
        if (banner->upNum() != counts.back()) counts.push_back(banner->upNum());
        if (counts.back() == 3 && reached == 0) reached = loop.now();
        return false;
    }, 10));
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_GE(loop.now() - reached, 2.0);
    EXPECT_TRUE(room.banners().empty());
    EXPECT_TRUE(comboDictionaries()->comboSlots.empty());
    EXPECT_TRUE(comboDictionaries()->comboMessages.empty());
    EXPECT_TRUE(room.giftArray().empty());
}

} // namespace
