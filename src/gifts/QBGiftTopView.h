#pragma once
// The gift panel's top bar: the two balances and the recharge button.
#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
}

class QBGiftTopViewDelegate {
public:
    virtual ~QBGiftTopViewDelegate() = default;
    virtual void gotoRechargeViewController() {}
};

class QBGiftTopView : public ui::View {
public:
    QBGiftTopView(bool isHorizontal, bool isOutDoor);
    static std::shared_ptr<QBGiftTopView> initWithHorizontal(bool isHorizontal, bool isOutDoor);

    // Shows and stores the balances present in the dictionary (money_one_get, money_two_get).
    void getGiftMoneyDictionary(const base::Value& money);
    // Plain colour up to and including the word, the accent colour after it.
    void setAttribute(const std::shared_ptr<ui::Label>& label, const std::string& word);
    void onClickButtonRecharge();

    void setDelegate(ui::Weak<QBGiftTopViewDelegate> d) { delegate_ = d; }
    QBGiftTopViewDelegate* delegate() const { return delegate_.get(); }

    bool isHorizontal() const { return isHorizontal_; }
    bool isOutDoor() const { return isOutDoor_; }
    std::shared_ptr<ui::ImageView> imgClose() const { return imgClose_; }  // null with dark style
    std::shared_ptr<ui::Label> labJB() const { return labJB_; }
    std::shared_ptr<ui::Label> labJP() const { return labJP_; }
    std::shared_ptr<ui::Button> btnRecharge() const { return btnRecharge_; }

    void layoutSubviews() override;

private:
    bool isHorizontal_;
    bool isOutDoor_;
    std::shared_ptr<ui::ImageView> imgClose_;
    std::shared_ptr<ui::Label> labJB_;
    std::shared_ptr<ui::Label> labJP_;
    std::shared_ptr<ui::Button> btnRecharge_;
    ui::Weak<QBGiftTopViewDelegate> delegate_;
};
