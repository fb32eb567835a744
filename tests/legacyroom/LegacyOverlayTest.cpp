// The earlier overlay on the virtual clock: tap, lock and pan machines, delayed hides, full screen, the
// title bar's buttons (share link, report sheet, subscribe gate, chooser, settings sheet) and comments.
#include "support/SandboxScreenTest.h"

#include "chat/QBDanmu.h"
#include "chat/QBDanmuHolder.h"
#include "chat/SocketMessageVO.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "legacyroom/PlayerView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/SocialKit.h"
#include "platform/ui/Application.h"
#include "room/QBPlayerLiveHalfScreenView.h"
#include "room/ShowVolumeLightView.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

namespace {

using Json = base::Value;
namespace t = ui::testing;

// Each delegate callback is logged by name in calls, so tests can compare order. Both line changes
// go into lines as (line, key) pairs, so HD and SD choices are told apart only by their key.
struct OwnerSpy : ui::Responder, playerViewDelegate {
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> lines;
    void timerLetViewAppearance(bool hide, double s) override { calls.push_back(hide ? "fadeOut" : "fadeIn"); }
    void resignResponse() override { calls.push_back("resign"); }
    void backPlayerAction() override { calls.push_back("back"); }
    void fullScreenPlayerAction() override { calls.push_back("fullScreen"); }
    void changePlayerHD(int line, const std::string& key) override { lines.emplace_back(line, key); }
    void changePlayerSD(int line, const std::string& key) override { lines.emplace_back(line, key); }
    void dingShiXiuMian(int) override { calls.push_back("sleep"); }
    void xianShiTime() override { calls.push_back("boxShown"); }
    void xiaoShiTime() override { calls.push_back("boxHidden"); }
};

// The lock and hidden flags are process-wide, so the constructor resets them to unlocked and
// hidden. The window hosts the overlay, which is why taps at overlay coordinates reach it.
class OverlayTest : public testsupport::SandboxScreenTest {
protected:
    OverlayTest() {
        useVirtualClock();
        isOverlayLocked = false;
        isOverlayHidden = true;
        host = window;
        // The height is 375 * 9 / 16.0 = 210.9375, a 16:9 player placed just below the 20-point
        // strip.
        overlay = PlayerView::initWithFrame({0, 20, 375, 375 * 9 / 16.0}, host);
        overlay->delegate = owner;
        overlay->roomCid = "3001";
        host->addSubview(overlay);
    }
    // The host keeps its subviews, so the overlay is detached before the fixture drops its own
    // reference.
    ~OverlayTest() override {
        if (overlay) overlay->removeFromSuperview();
        overlay.reset();
    }
    // Full screen as the owner sets it.
    void goFullScreen() {
        ui::Screen::mainScreen().setLandscape(true);
        overlay->setIsFullScreen(true);
        overlay->setFrame({0, 0, 667, 375});
        overlay->playerViewIsFullScreen();
    }
    // The title bar's alpha stands in for all the controls: 0 means hidden and 1 means shown.
    double controls() const { return overlay->playTitleView->alpha(); }
    // This taps the overlay's centre in window coordinates, which is what the tap machine
    // receives.
    void tapOverlay() { t::tapPoint({overlay->frame().midX(), overlay->frame().midY()}); }

    std::shared_ptr<ui::View> host;
    std::shared_ptr<OwnerSpy> owner = std::make_shared<OwnerSpy>();
    std::shared_ptr<PlayerView> overlay;
};

// The controls auto-hide after 5 s, so they are still shown at 4.9 s and gone at 5.1 s. A second
// tap 1 s after showing hides them by hand. The 10 s advance then proves the earlier auto-hide
// timer does not bring them back.
TEST_F(OverlayTest, TapsShowAndHideAndAutoHide) {
    EXPECT_EQ(controls(), 0);
    tapOverlay();
    EXPECT_EQ(controls(), 1);
    // A tap first asks the owner to resign the responder, before anything else is logged.
    EXPECT_EQ(owner->calls.front(), "resign");
    advance(4.9);
    EXPECT_EQ(controls(), 1);
    advance(0.2);
    EXPECT_EQ(controls(), 0) << "hidden 5 s after showing";
    tapOverlay();
    advance(1);
    tapOverlay();
    EXPECT_EQ(controls(), 0);
    EXPECT_TRUE(isOverlayHidden);
    advance(10);
    EXPECT_EQ(controls(), 0);
}

// While locked, a tap shows only the lock button and never the controls. The lock fades 5 s after
// each show, which is why the test advances 5.5 s.
TEST_F(OverlayTest, LockMachineInFullScreen) {
    goFullScreen();
    // Entering full screen tells the owner to hide its box.
    EXPECT_EQ(owner->calls.back(), "boxHidden");
    tapOverlay();
    EXPECT_EQ(overlay->lockButton()->alpha(), 1);
    overlay->lockAction(*overlay->lockButton());
    EXPECT_TRUE(isOverlayLocked);
    EXPECT_EQ(controls(), 0);
    EXPECT_EQ(overlay->lockButton()->alpha(), 1) << "the lock stays";
    EXPECT_EQ(overlay->lockButton()->currentImage().name, "lock");
    advance(5.5);
    EXPECT_EQ(overlay->lockButton()->alpha(), 0) << "the lock fades 5 s later";
    tapOverlay();
    EXPECT_EQ(overlay->lockButton()->alpha(), 1);
    EXPECT_EQ(controls(), 0);
    advance(5.5);
    EXPECT_EQ(overlay->lockButton()->alpha(), 0);
    tapOverlay();
    overlay->lockAction(*overlay->lockButton());
    EXPECT_FALSE(isOverlayLocked);
    EXPECT_EQ(controls(), 1);
    EXPECT_EQ(overlay->lockButton()->currentImage().name, "nolock");

    // The overlay is locked again here, so the next step proves that leaving full screen clears
    // the lock and hides the button.
    overlay->lockAction(*overlay->lockButton());
    ui::Screen::mainScreen().setLandscape(false);
    overlay->setIsFullScreen(false);
    overlay->playerViewIsNotFullScreen();
    EXPECT_FALSE(isOverlayLocked) << "leaving full screen unlocks";
    EXPECT_EQ(overlay->lockButton()->alpha(), 0);
}

// A pan at 80% of the width works the volume and one at 20% works the brightness. The first move
// past the slop starts the pan and the next move picks the kind, without changing anything yet.
// After that, each further 10 points changes the value by 0.02.
TEST_F(OverlayTest, PanChangesVolumeAndBrightness) {
    auto slider = overlay->volumeSlider();
    ASSERT_TRUE(slider);
    slider->setValue(0.5);
    double x = overlay->frame().x() + overlay->width() * 0.8, y0 = overlay->frame().y() + 40;
    t::beginPan({x, y0});
    t::movePan({x, y0 + 20});  // beyond the slop: the pan begins
    t::movePan({x, y0 + 30});  // chooses volume only
    EXPECT_EQ(overlay->gestureType(), 1);
    EXPECT_DOUBLE_EQ(slider->value(), 0.5);
    EXPECT_FALSE(overlay->volumeIndicator());
    // The drag goes 10 points down from the choosing move, so 0.5 becomes 0.48. The indicator
    // still shows the pre-step value, 50%.
    t::movePan({x, y0 + 40});
    EXPECT_NEAR(slider->value(), 0.48, 1e-9);
    ASSERT_TRUE(overlay->volumeIndicator());
    EXPECT_EQ(overlay->volumeIndicator()->textLabel->text(), "50%") << "the value before the step";
    t::movePan({x, y0 + 30});
    EXPECT_NEAR(slider->value(), 0.50, 1e-9);
    t::endPan({x, y0 + 30});
    EXPECT_EQ(overlay->gestureType(), 0);
    EXPECT_FALSE(overlay->volumeIndicator());

    double brightness = ui::Screen::mainScreen().brightness();
    double left = overlay->frame().x() + overlay->width() * 0.2;
    // This pan goes upward: 60 to 40 starts it, 40 to 30 chooses, and 30 to 20 is one step.
    // Brightness rises by 0.02.
    t::beginPan({left, y0 + 60});
    t::movePan({left, y0 + 40});
    t::movePan({left, y0 + 30});
    t::movePan({left, y0 + 20});
    EXPECT_NEAR(ui::Screen::mainScreen().brightness(), brightness + 0.02, 1e-9);
    t::endPan({left, y0 + 20});

    double middle = overlay->frame().x() + overlay->width() * 0.5;
    // A pan in the middle moves through the same four steps but changes neither brightness nor
    // volume.
    t::beginPan({middle, y0 + 60});
    for (int i = 1; i < 5; ++i) t::movePan({middle, y0 + 60 - 10.0 * i});
    t::endPan({middle, y0 + 20});
    EXPECT_NEAR(ui::Screen::mainScreen().brightness(), brightness + 0.02, 1e-9);
    EXPECT_NEAR(slider->value(), 0.50, 1e-9);
}

// The viewer button shows 0 when the record has no views. The share text is the channel name
// followed by the live page URL built from roomCid, with no "(null)" from a missing field.
TEST_F(OverlayTest, ShareLinkUsesTheRoomAndTheWebBase) {
    auto model = NewLiveinfoModel::parsingJSonWithData(Json{{"data", {{"channel", "Room title"}}}});
    overlay->getPlayerViewWithInfoModel(model);
    EXPECT_EQ(overlay->buttonPeos()->currentTitle(), "0");
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnShare());
    ASSERT_FALSE(kits::SocialKit::shares().empty());
    const auto& share = kits::SocialKit::shares().back();
    std::string link = QBPlayerLiveHalfScreenView::livePageUrl("3001");
    EXPECT_EQ(share.text, "Room title" + link);
    EXPECT_EQ(share.description, "精彩视频");
    EXPECT_EQ(share.text.find("(null)"), std::string::npos);
    EXPECT_NE(link.find("/live/3001"), std::string::npos);
}

// The report sheet is reused until it is dismissed. The button with tag 3 only closes it.
// Reopening builds a new sheet, and its only tag-0 button is a reason row: choosing it shows the
// thanks and deselects the overlay.
TEST_F(OverlayTest, ReportSheetThanksExceptCancel) {
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnReport());
    auto sheet = overlay->reportSheet();
    ASSERT_TRUE(sheet);
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnReport());
    EXPECT_EQ(overlay->reportSheet(), sheet) << "built once";
    overlay->alertViewDissmiss(*sheet->viewWithTagAs<ui::Button>(3));
    EXPECT_FALSE(overlay->reportSheet());
    EXPECT_FALSE(onScreen(PlayerView::kReportThanks)) << "取消 only closes";
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnReport());
    auto second = overlay->reportSheet();
    auto rows = t::findAll([](ui::View& v) { return v.isKindOf<ui::Button>() && v.tag() == 0; }, {second.get()});
    ASSERT_EQ(rows.size(), 1u);
    overlay->alertViewDissmiss(*static_cast<ui::Control*>(rows[0]));
    EXPECT_TRUE(onScreen(PlayerView::kReportThanks));
    EXPECT_FALSE(overlay->isSelected());
}

// Signed out, subscribing raises a login alert, and 确定 posts the close-player notification exactly
// once. The observer is removed by the same key before the lambda's captured local goes out of
// scope.
TEST_F(OverlayTest, SubscribeGateAndOwnRoom) {
    int posted = 0;
    base::NotificationCenter::defaultCenter().addObserver(&posted, legacyroom::kExistsFullScreenClosePlayViewController,
                                                          [&](const base::Notification&) { ++posted; });
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnSubscribe());
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "登录后才能订阅");
    t::pressAlertButton("确定");
    EXPECT_EQ(posted, 1);
    base::NotificationCenter::defaultCenter().removeObserver(&posted);

    // Here the signed-in uid "77" matches the record's numeric channel_uid 77, so subscribing is
    // refused with a hint.
    UserManager::setUid("77");
    overlay->getPlayerViewWithInfoModel(NewLiveinfoModel::parsingJSonWithData(Json{{"data", {{"channel_uid", 77}}}}));
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnSubscribe());
    EXPECT_TRUE(onScreen("不能订阅自己"));
}

// With no record there is no stream list, so no chooser opens. One line with HD and SD is enough
// to build it.
TEST_F(OverlayTest, ChooserAndSettingsSheet) {
    goFullScreen();
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnChangeLine());
    EXPECT_EQ(window->viewWithTag(legacyroom::kLineChooserTag), nullptr) << "no record, no chooser";
    overlay->getPlayerViewWithInfoModel(NewLiveinfoModel::parsingJSonWithData(
        Json{{"data", {{"views", "88"}, {"streamList", Json::array({Json{{"HD", "h"}, {"SD", "s"}}})}}}}));
    EXPECT_EQ(overlay->buttonPeos()->currentTitle(), "88");
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnChangeLine());
    auto chooser = window->viewWithTagAs<ChangeAlertView>(legacyroom::kLineChooserTag);
    ASSERT_TRUE(chooser);
    chooser->actionAlertView->viewWithTag(0)->viewWithTagAs<ui::Button>(10)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(owner->lines, (std::vector<std::pair<int, std::string>>{{0, "SD"}}));
    EXPECT_EQ(overlay->playTitleView->btnChangeLine()->currentTitle(), "高清");
    overlay->dismissChangeAlertView();
    advance(0.3);
    EXPECT_EQ(window->viewWithTag(legacyroom::kLineChooserTag), nullptr);

    // The settings sheet is put on the window, not the overlay. Cancel hides it after its 0.3 s
    // animation, but keeps it so it can be shown again.
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnSetting());
    auto pop = overlay->popView();
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->superview(), window.get());
    pop->tappedCancel();
    advance(0.3);
    EXPECT_TRUE(pop->isHidden());
    overlay->PlayLiveTitleView_didSelectedButton(*overlay->playTitleView, *overlay->playTitleView->btnSetting());
    EXPECT_EQ(overlay->popView(), pop) << "kept and shown again";
    EXPECT_FALSE(pop->isHidden());
    EXPECT_EQ(pop->frame().x(), 0);

    ui::Screen::mainScreen().setLandscape(false);
    overlay->setIsFullScreen(false);
    overlay->playerViewIsNotFullScreen();
    // Leaving full screen moves the kept sheet one width to the right, out of view, rather than
    // removing it.
    EXPECT_EQ(pop->frame().x(), pop->width()) << "moved off-screen when leaving full screen";
}

TEST_F(OverlayTest, CommentsAreasAndMarks) {
    base::UserDefaults::standard().setObject(Json("1"), FullScreenPopView::kDanmuBoundsKey);
    auto second = PlayerView::initWithFrame({0, 20, 375, 211}, host);
    // Stored bounds "1" give the comment holder the lower half of the 667 x 375 landscape screen:
    // y 187.5, height 187.5.
    EXPECT_EQ(second->danmu->danmuHolder()->frame(), ui::Rect(0, 375 * 0.5, 667, 375 * 0.5));
    second->danMuFrameType(125);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(FullScreenPopView::kDanmuBoundsKey), "2");
    // The value 125 was stored as "2". Passing 99 leaves both the stored value and the overlay's
    // bounds at "2".
    second->danMuFrameType(99);
    EXPECT_EQ(second->danmuBounds(), "2");

    UserManager::setUid("10001");
    auto line = [](const std::string& uid) {
        auto m = std::make_shared<ChatMsgVO>();
        m->uid = uid;
        m->content = "x";
        return m;
    };
    // The test pins down only the counts. The null message adds nothing, and of the three lines,
    // two go to the special list and one to the ordinary list.
    second->initDanmuMessage(nullptr, "3001");
    second->initDanmuMessage(line("3001"), "3001");
    second->initDanmuMessage(line("10001"), "3001");
    second->initDanmuMessage(line("5"), "3001");
    EXPECT_EQ(second->danmu->SpecialDanmuList().size(), 2u);
    EXPECT_EQ(second->danmu->danmuList().size(), 1u);
}

} // namespace
