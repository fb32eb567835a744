#pragma once
// The chat input of the phone-live viewer room: a 49-point strip (emoji/keyboard toggle, one-line field,
// send) over five pages of twenty emoji with a delete key each and a page indicator. It sends nothing and
// checks nothing: its owner places it, switches keyboard and emoji, and sends the line.
#include "phonelive/ChatEmojiView.h"
#include "platform/base/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class ChatKeyboardViewDelegate {
public:
    virtual ~ChatKeyboardViewDelegate() = default;
    virtual void sendMessage() {}
    virtual void clickEmojiKeyboard(ui::Button& button) {}
};

class ChatKeyboardView : public ui::View,
                         public ui::TextFieldDelegate,
                         public ui::ScrollViewDelegate,
                         public EmojiViewDelegate {
public:
    static constexpr double kTopHeight = 49;
    static constexpr int kPages = 5;
    static constexpr int kFacesPerPage = 20;

    explicit ChatKeyboardView(const ui::Rect& frame);

    void startEditing();
    using ui::View::endEditing;
    void endEditing();

    // The pages' callback: "删除" is the delete key, anything else a code to append.
    void selectedEmojiView(const std::string& text) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void onCLickButtonSend(ui::Control& sender);
    void onCLickButtonEmoji(ui::Control& sender);
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::Button> btnEmoji;
    std::shared_ptr<ui::TextField> textfield;
    std::shared_ptr<ui::Button> btnSend;
    std::shared_ptr<ui::Button> btnBean;
    std::shared_ptr<ui::ScrollView> scroller;
    std::shared_ptr<ui::PageControl> pageCtrl;
    base::Value headers;
    std::vector<std::string> titleArray;
    ui::Weak<ChatKeyboardViewDelegate> delegate;
};
