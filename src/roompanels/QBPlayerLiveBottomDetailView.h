#pragma once
// Page "详情" of the room's lower half: the streamer, the game, experience and viewers, the room's
// introduction and the subscribe button. It only shows data and passes the button tap on.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QBModelLive;
class QBPlayerLiveBottomDetailView;

class QBPlayerLiveBottomDetailViewDelegate {
public:
    virtual ~QBPlayerLiveBottomDetailViewDelegate() = default;
    // Type 0: the subscribe button (controls) was tapped.
    virtual void bottomDetailView(QBPlayerLiveBottomDetailView& view, int type, const std::shared_ptr<ui::Button>& controls) {}
};

class QBPlayerLiveBottomDetailView : public ui::View {
public:
    explicit QBPlayerLiveBottomDetailView(const ui::Rect& frame = {});
    static std::shared_ptr<QBPlayerLiveBottomDetailView> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<QBPlayerLiveBottomDetailView>(frame);
    }

    // Applies the fields the model has; a missing one keeps the previous room's text. Null changes nothing.
    void loadDetailViewDataWithModel(const std::shared_ptr<QBModelLive>& model);
    // Light grey text, the part after the marker's first occurrence in the accent colour.
    static void setTextAttribute(ui::Label& label, const std::string& fromWord);
    void subscriptionButtonDidSelect(ui::Control& sender);

    void setDelegate(ui::Weak<QBPlayerLiveBottomDetailViewDelegate> d) { delegate_ = d; }
    QBPlayerLiveBottomDetailViewDelegate* delegate() const { return delegate_.get(); }

    std::shared_ptr<ui::ImageView> userIcon;
    std::shared_ptr<ui::Label> hostName;
    std::shared_ptr<ui::Label> gameType;
    std::shared_ptr<ui::Label> beansLabel;
    std::shared_ptr<ui::Label> peopleLabel;
    std::shared_ptr<ui::ImageView> lineView;
    std::shared_ptr<ui::View> introduceBar;
    std::shared_ptr<ui::Label> roomIntroduce;
    std::shared_ptr<ui::TextView> roomDetailView;
    std::shared_ptr<ui::Button> subscriptionButton;

private:
    ui::Weak<QBPlayerLiveBottomDetailViewDelegate> delegate_;
};
