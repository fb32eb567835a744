/*
 * Declares the chat input bar, its delegate interface and its three looks. The owner sets
 * toolbarDelegate, uid and the gift data fields after construction. The bar holds the delegate
 * weakly and reports sends, board show and hide, and the gift sheet's forward back through it.
 */
#pragma once
// The chat input bar under the earlier chat list: emoji button, chat field, gift button and the bean
// button that turns into send while a keyboard is up, with a five-page emoji keyboard below it. It gates
// typing and gifts behind the login and the chat connection and reports to its owner.
#include "chat/FacialView.h"
#include "legacyroom/giftView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

// Receives the bar's outgoing events. sendAction passes the text with the bean flag, the bar
// reports the board shown or hidden as it moves, and goChongZhiViewController passes on the gift
// sheet's request.
class FaceToolBarDelegate {
public:
    virtual ~FaceToolBarDelegate() = default;
    virtual void sendTextAction(const std::string& text, bool isBeans) = 0;
    virtual void faceboardisShow() = 0;
    virtual void faceboardisHidden() = 0;
    virtual void giftViewGotoChongZhiController() = 0;
};

class FaceToolbar : public ui::View,
                    public ui::TextFieldDelegate,
                    public ui::ScrollViewDelegate,
                    public facialViewDelegate,
                    public giftViewProtocal,
                    public ui::AlertViewDelegate {
public:
    // Resting shows the bean image on the right button. Typing and Emoji show chat_delete there,
    // and Emoji also swaps the face icon for a keyboard icon.
    enum class Look { Resting, Typing, Emoji };

    FaceToolbar(const ui::Rect& frame, const std::shared_ptr<ui::View>& superView);
    ~FaceToolbar() override;

    void dismissKeyBoard();
    void faceChange();
    void initGift();
    void sendAction();
    void showAlertWithNoLogin();

    bool textFieldShouldBeginEditing(ui::TextField& f) override;
    bool textFieldShouldReturn(ui::TextField& f) override;
    void selectedFacialView(const std::string& text) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
    void goChongZhiViewController() override;
    void alertView(ui::AlertView& alert, long buttonIndex) override;
    void keyboardWillShow(const base::Notification& n);
    void keyboardWillHide(const base::Notification& n);

    Look look() const { return look_; }
    bool faceKeyboardIsHidden() const { return faceKeyboardIsHidden_; }
    bool sendIsBeans() const { return sendisBeans_; }

    ui::Weak<FaceToolBarDelegate> toolbarDelegate;
    // When set, both keyboard handlers return at once and the bar does not move.
    bool isFullScreen = false;
    std::string uid;
    std::shared_ptr<ui::TextField> textView;
    std::shared_ptr<ui::Button> faceButton;
    std::shared_ptr<ui::Button> giftBtn;
    std::shared_ptr<ui::Button> sendGift;
    std::shared_ptr<ui::ScrollView> scroller;
    std::shared_ptr<ui::PageControl> pageCtrl;
    // headers feeds the emoji pages; titleArray holds the codes derived from it, used when
    // deleting backward.
    base::Value headers = base::Value::array();
    std::vector<std::string> titleArray;
    // These three are handed to a new gift sheet on each gift tap.
    base::Value allAry = base::Value::array();
    base::Value moneyDic = base::Value::object();
    base::Value imgArray = base::Value::array();
    std::weak_ptr<ui::View> theSuperView;

private:
    void setLook(Look look);
    void moveTo(double barY, double boardY, double duration, std::function<void()> done = {});
    Look look_ = Look::Resting;
    bool faceKeyboardIsHidden_ = true;
    bool sendisBeans_ = true;
    // The superview's size, taken at construction, used as the bar's resting reference.
    double height_ = 0, width_ = 0;
    ui::Rect keyBoardFrame_;
};
