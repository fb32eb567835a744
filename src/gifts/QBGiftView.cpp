/*
 * Runs the gift panel. The constructor stacks the top bar, the grid and the bottom bar under a
 * transparent outside button, and the panel acts as the delegate of all three.
 * getGiftViewDataOfSendingGifts stores the room and loads gifts and balances. A grid selection
 * frames the chosen tile's button. A send press checks the selection and the own-room rule, then
 * posts the gift and applies the reply. Keyboard changes move the bars, and hide first dismisses
 * the keyboard before it slides the panel off and removes it.
 */
#include "gifts/QBGiftView.h"

#include "app/ContentManager.h"
#include "gifts/ModelGiftData.h"
#include "platform/base/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

namespace {
void toast(const std::optional<std::string>& text) {
    ContentManager::showHint(text, ui::Application::shared().keyWindow());
}
// The reply's `message` when it is a text.
std::optional<std::string> messageText(const base::Value& reply) {
    // A missing or non-text message gives nullopt.
    const base::Value& m = base::member(reply, "message");
    if (m.is_string()) return m.get<std::string>();
    return std::nullopt;
}
} // namespace

QBGiftView::QBGiftView(const ui::Rect& frame, bool isHorizontal, bool isOutDoor)
    : ui::View(frame), isHorizontal_(isHorizontal), isOutDoor_(isOutDoor) {
    setBackgroundColor(ui::Color::clear());
    ui::Color style = isOutDoor_ ? ui::Color::rgb(0, 0, 0, 0.7) : ui::Color::rgb(250, 250, 250);
    double w = frame.size.width, h = frame.size.height;
    giftTopView_ = QBGiftTopView::initWithHorizontal(isHorizontal_, isOutDoor_);
    giftTopView_->setDelegate(this);
    giftBottomView_ = QBGiftBottomView::initWithHorizontal(isHorizontal_, isOutDoor_);
    giftBottomView_->setDelegate(this);
    auto top = buttonTopView();
    // Landscape with w=667 and h=375: the outside button spans 206.25 and the grid 124.75 below
    // it. The two bars then share the row at y=331, half the width each.
    if (isHorizontal_) {
        top->setFrame({0, 0, w, 0.55 * h});
        giftDetailView_ = QBGiftDetailView::initWithFrame({0, 0.55 * h, w, h - 0.55 * h - 44}, true, isOutDoor_);
        giftTopView_->setFrame({0, giftDetailView_->frame().maxY(), w / 2, 44});
        giftBottomView_->setFrame({w / 2, giftDetailView_->frame().maxY(), w / 2, 44});
    } else {
        // Portrait with w=375 and h=667: the grid is 255 tall and the outside button 324. The top
        // bar spans 324 to 368, the grid 368 to 623 and the bottom bar 623 to 667.
        top->setFrame({0, 0, w, h - 88 - 0.68 * w});
        giftTopView_->setFrame({0, top->frame().maxY(), w, 44});
        giftDetailView_ = QBGiftDetailView::initWithFrame({0, giftTopView_->frame().maxY(), w, 0.68 * w}, false, isOutDoor_);
        giftBottomView_->setFrame({0, giftDetailView_->frame().maxY(), w, 44});
    }
    giftDetailView_->setGiftDetailDelegate(this);
    giftTopView_->setBackgroundColor(style);
    giftDetailView_->setBackgroundColor(style);
    giftBottomView_->setBackgroundColor(style);
    addSubview(top);
    addSubview(giftDetailView_);
    addSubview(giftBottomView_);
    // The top bar is added last so its close image, drawn above its bounds, is not covered by the
    // outside button.
    addSubview(giftTopView_);
}

std::shared_ptr<QBGiftView> QBGiftView::initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor,
                                                      const std::shared_ptr<ui::View>& superView) {
    auto panel = std::make_shared<QBGiftView>(frame, isHorizontal, isOutDoor);
    // A null superview leaves the panel unattached. The indicator is centred on the grid either
    // way.
    if (superView) superView->addSubview(panel);
    auto indicator = panel->indicatorView();
    panel->addSubview(indicator);
    indicator->setCenter(panel->giftDetailView_->center());
    return panel;
}

std::shared_ptr<ui::Button> QBGiftView::buttonTopView() {
    if (!buttonTopView_) {
        buttonTopView_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        buttonTopView_->setBackgroundColor(ui::Color::clear());
        buttonTopView_->setAccessibilityIdentifier("giftPanelOutside");
        // A tap on the transparent area above the bars calls hide.
        buttonTopView_->addTarget(this, &QBGiftView::hide, ui::ControlEventTouchUpInside);
    }
    return buttonTopView_;
}

std::shared_ptr<ui::ActivityIndicatorView> QBGiftView::indicatorView() {
    if (!indicatorView_) {
        indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        indicatorView_->setFrame({0, 0, 44, 44});
        indicatorView_->setColor(ui::Color::rgb(255, 55, 27));
        indicatorView_->setHidesWhenStopped(true);
    }
    return indicatorView_;
}

void QBGiftView::getGiftViewDataOfSendingGifts(const QBGiftRoom& room) {
    infoModel_ = room;
    getGiftData();
}

void QBGiftView::getGiftData() {
    auto self = std::static_pointer_cast<QBGiftView>(shared_from_this());
    // Capturing self keeps the panel alive until the reply. Balances and tiles are applied only
    // when the reply has them.
    getGiftDetailsWithCid(infoModel_.cid, [self](const base::Value& reply) {
        auto model = ModelGiftData::parsingJSonWithGiftData(reply);
        if (model->money.is_object()) self->giftTopView_->getGiftMoneyDictionary(model->money);
        if (!model->data.empty()) self->giftDetailView_->getGiftDetails(model->data);
    });
}

void QBGiftView::getGiftDetailsWithCid(const std::string& cid, std::function<void(const base::Value&)> callback) {
    // Stops on every reply, success or not.
    indicatorView()->startAnimating();
    auto self = std::static_pointer_cast<QBGiftView>(shared_from_this());
    // An empty cid is sent as a null value, not as an empty string.
    QBHttpManager::getGiftInfoWithCid(cid.empty() ? base::Value() : base::Value(cid),
                                      [self, callback](const base::Value& reply, const std::optional<QBNetError>& error) {
        self->indicatorView()->stopAnimating();
        // Success means no error and a status of 1. Anything else shows the reply's message
        // instead of calling back.
        if (!error && base::intValue(base::member(reply, "status")) == 1) {
            if (callback) callback(reply);
            return;
        }
        toast(messageText(reply));
    });
}

void QBGiftView::sendGiftWithCid(const std::string& cid, const std::string& count, const std::string& giftID,
                                 std::function<void(const base::Value&)> callback) {
    // The request holds the panel until its answer: a reply after closing still stores the counts.
    auto self = std::static_pointer_cast<QBGiftView>(shared_from_this());
    QBHttpManager::sendGiftWithCid(base::Value(cid), base::Value(giftID), base::Value(count),
                                   [self, callback](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (!error && base::intValue(base::member(reply, "status")) == 1) {
            if (callback) callback(reply);
            return;
        }
        toast(messageText(reply));
    });
}

void QBGiftView::applySendReply(const base::Value& reply) {
    // Balances follow a successful send whether or not it carries a message.
    toast(messageText(reply));
    const base::Value& money = base::member(reply, "money");
    if (!money.is_object()) return;
    UserManager::setUserLeftFreeBean(std::to_string(base::intValue(base::member(money, "ye"))));
    UserManager::setUsernextLVExp(std::to_string(base::intValue(base::member(reply, "poor"))));
    giftTopView_->getGiftMoneyDictionary(money);
}

void QBGiftView::QBGiftDetailViewDidSelectedItem(QBGiftDetailView&, ui::Button& button, QBGiftImage& image) {
    // Tapping the selected tile again changes nothing.
    if (selectedBtn_.get() == &button) return;
    button.setImage(ui::Image::named("giftKuang"));
    // The frame image moves from the old button to the new one. The strong references keep both
    // alive after the grid lets go.
    if (selectedBtn_) selectedBtn_->setImage(ui::Image());
    selectedBtn_ = std::static_pointer_cast<ui::Button>(button.self());
    gift_ = std::static_pointer_cast<QBGiftImage>(image.self());
    base::log("选择的礼物是:" + image.giftName()->text() + ",礼物ID:" + image.giftID());
}

void QBGiftView::giftBottomViewDidButtonSend(ui::Button&, const std::string& giftNum) {
    // Nothing is sent without a selection.
    if (!gift_) return toast(std::string("请选择礼物"));
    // Compared as integers, so "007" and "7" match. An empty channel_uid skips the check.
    if (!infoModel_.channel_uid.empty() &&
        base::intValue(base::Value(infoModel_.channel_uid)) == base::intValue(base::Value(UserManager::getUid())))
        return toast(std::string("不能给自己送礼物"));
    auto self = std::static_pointer_cast<QBGiftView>(shared_from_this());
    sendGiftWithCid(infoModel_.cid, giftNum, gift_->giftID(), [self](const base::Value& reply) { self->applySendReply(reply); });
}

void QBGiftView::gotoRechargeViewController() {
    // Landscape shows a hint instead of asking the delegate.
    if (isHorizontal_) return toast(std::string("请前往个人中心->我要充值页面充值"));
    if (auto d = delegate_.get()) d->gotoRechargeViewController();
}

void QBGiftView::giftBottomViewChangeFrame(const ui::Rect& endFrame, double, bool keyBoardIsShow) {
    double w = width(), h = height();
    double gridBottom = giftDetailView_->frame().maxY();
    if (isHorizontal_) {
        // Example with h=375 and a 162-tall keyboard: both bars move to y=169. When the keyboard
        // hides, they return to the grid's bottom edge.
        double y = keyBoardIsShow ? h - endFrame.size.height - 44 : gridBottom;
        giftTopView_->setFrame({0, y, w / 2, 44});
        giftBottomView_->setFrame({giftTopView_->frame().maxX(), y, w / 2, 44});
    } else {
        // Portrait moves only the bottom bar, to 44 above the keyboard's top.
        giftBottomView_->setFrame({0, keyBoardIsShow ? endFrame.y() - 44 : gridBottom, w, 44});
    }
    // hide reads this to decide between dismissing the keyboard and closing.
    keyBoardIsShow_ = keyBoardIsShow;
}

void QBGiftView::show() {
    double w = width(), h = height();
    // Slides the panel to the origin of its superview.
    ui::View::animate(0.3, [&] { setFrame({0, 0, w, h}); });
}

void QBGiftView::hide() {
    // The first outside tap only ends editing, which dismisses the keyboard; a second tap closes
    // the panel.
    if (keyBoardIsShow_) {
        endEditing(true);
        return;
    }
    double w = width(), h = height();
    auto self = shared_from_this();
    // The panel slides down by its own height, then removes itself. Capturing self keeps it alive
    // until the completion runs.
    ui::View::animate(0.3, [&] { setFrame({0, h, w, h}); },
                      [self](bool) { std::static_pointer_cast<QBGiftView>(self)->removeFromSuperview(); });
}
