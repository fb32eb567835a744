// The room views' login prompt, the older room-detail record and the no-live placeholder.
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/Controllers.h"
#include "room/LiveRoomAlertView.h"
#include "room/QBNoLivingTipView.h"
#include "room/QBPlayerLiveViewModel.h"

#include <gtest/gtest.h>

namespace {

class LoginPromptTest : public ::testing::Test {
protected:
    // Shows an empty controller in the key window so alerts have somewhere to be presented, and
    // counts each login notification posted.
    LoginPromptTest() {
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
        base::NotificationCenter::defaultCenter().addObserver(this, kPlayerViewLoginNotification,
                                                              [this](const base::Notification&) { ++posts; });
    }
    ~LoginPromptTest() override {
        // The observer's lambda captures this, so it is removed before the fixture is destroyed.
        base::NotificationCenter::defaultCenter().removeObserver(this);
        ui::testing::resetControllers();
        base::RunLoop::main().reset();
    }
    std::shared_ptr<ui::Window> window;
    int posts = 0;
};

TEST_F(LoginPromptTest, ConfirmPostsOnceAndCancelPostsNothing) {
    auto view = ui::View::make();
    // The title is built around the content passed in, and the message is empty.
    auto alert = LiveRoomAlertView::verifyLoginMessageWithContent(*view, "发言");
    EXPECT_EQ(alert->title(), "登录后才能发言");
    EXPECT_EQ(alert->message(), "");
    // Cancel closes the alert without posting.
    ASSERT_TRUE(ui::testing::pressAlertButton("取消"));
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(alert->isVisible());

    LiveRoomAlertView::verifyLoginMessageWithContent(*view, "送礼物");
    // Confirm posts the login notification once and leaves no alert on top.
    ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ui::testing::topAlert(), nullptr);
}

TEST_F(LoginPromptTest, PromptOfAViewThatIsGonePostsNothing) {
    auto view = ui::View::make();
    LiveRoomAlertView::verifyLoginMessageWithContent(*view, "送仙豆");
    // The view is released before confirming, and the prompt then posts nothing.
    view.reset();
    ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
    EXPECT_EQ(posts, 0);
}

TEST(OlderRoomModel, TakesCidFromIdAndStartsWithNoStreams) {
    base::Value reply{{"status", 1},
                      {"data", {{"id", "88"}, {"channel", "房间"}, {"poor", "12"}, {"is_desrc", 1}, {"hasSHStream", 1},
                                {"streamList", base::Value::array({base::Value{{"SD", "rtmp://x"}}})},
                                {"unknown", "ignored"}}}};
    // cid is taken from "id", poor's text "12" becomes 12, and the reply's streamList is ignored,
    // leaving an empty array.
    auto m = QBPlayerLiveViewModel::parsingJsonWithDictionary(reply);
    EXPECT_EQ(m->cid, "88");
    EXPECT_EQ(m->id, "88");
    EXPECT_EQ(m->channel, "房间");
    EXPECT_EQ(m->poor, 12);
    EXPECT_EQ(m->is_desrc, 1);
    EXPECT_TRUE(m->hasSHStream);
    EXPECT_TRUE(m->streamList.is_array());
    EXPECT_TRUE(m->streamList.empty());
    // A reply that is not an object still yields a model, with empty fields.
    auto none = QBPlayerLiveViewModel::parsingJsonWithDictionary(base::Value("not an object"));
    EXPECT_EQ(none->cid, "");
    EXPECT_TRUE(none->streamList.empty());
}

TEST(NoLivingTip, LayoutAndShowing) {
    QBNoLivingTipView tip(ui::Rect{0, 0, 300, 200});
    // The default tip stays hidden until a title is set.
    EXPECT_TRUE(tip.isHidden());
    // The 70-wide image is centred: (300 - 70) / 2 = 115. The label sits below it at y 70.
    EXPECT_EQ(tip.imageV()->frame(), (ui::Rect{115, 0, 70, 70}));
    EXPECT_EQ(tip.imageV()->image().name, "quibra_noLivingImg");
    EXPECT_EQ(tip.tip()->frame(), (ui::Rect{0, 70, 300, 50}));
    tip.tipTitle("主播不在家");
    EXPECT_FALSE(tip.isHidden());
    EXPECT_EQ(tip.tip()->text(), "主播不在家");
    tip.hide();
    EXPECT_TRUE(tip.isHidden());

    // With 0 as the second argument, the image fills the frame, uses another image name and is
    // shown at once.
    QBNoLivingTipView plain(ui::Rect{0, 0, 300, 200}, 0);
    EXPECT_EQ(plain.imageV()->frame(), (ui::Rect{0, 0, 300, 200}));
    EXPECT_EQ(plain.imageV()->image().name, "quibra_nolive");
    EXPECT_FALSE(plain.isHidden());
}

} // namespace
