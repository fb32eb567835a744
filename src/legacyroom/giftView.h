#pragma once
// The earlier gift sheet over the application window: gift tiles with names and prices, the two balances
// with a recharge button, and a bottom bar with quick counts, a count field and a send button. A portrait
// form (from the chat bar) and a full-screen form (from the room controller). Tag 666.
#include "platform/base/NotificationCenter.h"
#include "platform/base/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class giftViewProtocal {
public:
    virtual ~giftViewProtocal() = default;
    virtual void goChongZhiViewController() = 0;
};

class giftView : public ui::View, public ui::TextFieldDelegate {
public:
    enum class Form { Large, Compact, FullScreen };
    static constexpr int kViewTag = 666;
    static constexpr long long kNoGift = 888;

    giftView(Form form, const base::Value& gifts, const base::Value& money, const base::Value& images);
    ~giftView() override;
    static std::shared_ptr<giftView> initWithSmallScreen(const base::Value& gifts, const base::Value& money,
                                                         const base::Value& images);
    static std::shared_ptr<giftView> initWithFullScreen(const base::Value& gifts, const base::Value& money,
                                                        const base::Value& images);

    void setUid(const std::string& u) { uid = u; }
    void showInView();
    void tappedCancel();
    void sendGift(ui::Control& tile);
    void num(ui::Control& button);
    void sendGiftTo() {}
    void chongZhi();
    void readyLiveKeyboardWillShow(const base::Notification& n);
    void readyLiveKeyboardWillHide(const base::Notification& n);
    bool textFieldShouldBeginEditing(ui::TextField& f) override;
    bool shouldChangeCharactersInRange(ui::TextField& f, base::Range range, const std::string& replacement) override;

    // A balance as shown: "0" when missing or empty; long texts cut to their integer, then to 万.
    static std::string balanceText(const base::Value& dictionary, const std::string& key);
    // The price line of gift i in a form.
    static std::string priceText(const base::Value& gift, size_t index, Form form);

    Form form() const { return form_; }
    std::vector<std::shared_ptr<ui::Button>> tiles;
    std::vector<std::shared_ptr<ui::Label>> priceLabels;
    std::vector<std::shared_ptr<ui::Button>> quickCounts;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Button> rechargeButton;

    base::Value allAry;
    base::Value dictionary;
    long long tag = kNoGift;
    long aryTag = -1;
    std::shared_ptr<ui::Button> shbtn;
    std::shared_ptr<ui::ImageView> btnImage;
    std::shared_ptr<ui::Button> shangBtn;
    std::shared_ptr<ui::TextField> textField;
    bool keyboard = false;
    ui::Weak<giftViewProtocal> delegate;
    std::string uid;
    std::shared_ptr<ui::View> actionSheetView;
    std::shared_ptr<ui::View> upView;

private:
    void build(const base::Value& images);
    void plain(const std::shared_ptr<ui::Button>& b);
    Form form_;
};
