#pragma once
// The gift panel over a room: balances, the gift grid, count and send. Created per opening, removed when
// closed. It reads the room only as (cid, channel_uid).
#include "gifts/QBGiftBottomView.h"
#include "gifts/QBGiftDetailView.h"
#include "gifts/QBGiftTopView.h"
#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
}
class QBGiftImage;

class QBGiftViewDelegate {
public:
    virtual ~QBGiftViewDelegate() = default;
    virtual void gotoRechargeViewController() {}
};

// What the panel reads of a room.
struct QBGiftRoom {
    std::string cid;
    std::string channel_uid;  // empty: not known, the own-room test is skipped
};

class QBGiftView : public ui::View,
                   public QBGiftTopViewDelegate,
                   public QBGiftDetailViewDelegate,
                   public QBGiftBottomViewDelegate {
public:
    QBGiftView(const ui::Rect& frame, bool isHorizontal, bool isOutDoor);
    // Builds the panel and adds it to the superview, still where the frame puts it (below the screen).
    static std::shared_ptr<QBGiftView> initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor,
                                                     const std::shared_ptr<ui::View>& superView);

    // Keeps the room and requests its gift list.
    void getGiftViewDataOfSendingGifts(const QBGiftRoom& room);
    // Any room model with `cid` and `channel_uid` texts.
    template <class M> void getGiftViewDataOfSendingGifts(const M& model) {
        getGiftViewDataOfSendingGifts(QBGiftRoom{model.cid, model.channel_uid});
    }
    void show();
    void hide();

    void setDelegate(ui::Weak<QBGiftViewDelegate> d) { delegate_ = d; }
    QBGiftViewDelegate* delegate() const { return delegate_.get(); }

    // What the panel's bars and grid report.
    void gotoRechargeViewController() override;
    void QBGiftDetailViewDidSelectedItem(QBGiftDetailView& view, ui::Button& button, QBGiftImage& image) override;
    void giftBottomViewDidButtonSend(ui::Button& button, const std::string& giftNum) override;
    void giftBottomViewChangeFrame(const ui::Rect& endFrame, double duration, bool keyBoardIsShow) override;

    // Network operations; the completion runs only on a reply with status 1.
    void getGiftDetailsWithCid(const std::string& cid, std::function<void(const base::Value&)> callback);
    void sendGiftWithCid(const std::string& cid, const std::string& count, const std::string& giftID,
                         std::function<void(const base::Value&)> callback);

    // A successful send reply: toast, stored bean counts, balances.
    void applySendReply(const base::Value& reply);

    bool isHorizontal() const { return isHorizontal_; }
    bool keyBoardIsShow() const { return keyBoardIsShow_; }
    std::shared_ptr<QBGiftTopView> giftTopView() const { return giftTopView_; }
    std::shared_ptr<QBGiftDetailView> giftDetailView() const { return giftDetailView_; }
    std::shared_ptr<QBGiftBottomView> giftBottomView() const { return giftBottomView_; }
    std::shared_ptr<ui::Button> buttonTopView();
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView();
    const QBGiftRoom& infoModel() const { return infoModel_; }
    std::shared_ptr<ui::Button> selectedBtn() const { return selectedBtn_; }
    std::shared_ptr<QBGiftImage> gift() const { return gift_; }

private:
    void getGiftData();

    bool isHorizontal_;
    bool isOutDoor_;
    bool keyBoardIsShow_ = false;
    std::shared_ptr<QBGiftTopView> giftTopView_;
    std::shared_ptr<QBGiftDetailView> giftDetailView_;
    std::shared_ptr<QBGiftBottomView> giftBottomView_;
    std::shared_ptr<ui::Button> buttonTopView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    ui::Weak<QBGiftViewDelegate> delegate_;
    QBGiftRoom infoModel_;
    std::shared_ptr<ui::Button> selectedBtn_;
    std::shared_ptr<QBGiftImage> gift_;
};
