#pragma once
// The treasure box: a countdown to the next box, "可领取" and an open lid at zero, a tap claims. The
// countdown state lives in the user-defaults store (PlayManager), so it survives rooms and restarts.
#include "platform/base/Value.h"
#include "platform/ui/View.h"
#include "roompanels/QBPlayerLiveBoxTimeModel.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}
class QBPlayerLiveBoxView;

class QBPlayerLiveBoxViewDelegate {
public:
    virtual ~QBPlayerLiveBoxViewDelegate() = default;
    // Claim the box with the stored next_key (null when none is stored).
    virtual void boxView(QBPlayerLiveBoxView& box, const base::Value& key) {}
    // Every box is taken: remove this one.
    virtual void removeBoxView() {}
};

class QBPlayerLiveBoxView : public ui::View, public QBPlayerLiveBoxTimeModelDelegate {
public:
    QBPlayerLiveBoxView();
    static std::shared_ptr<QBPlayerLiveBoxView> init() { return std::make_shared<QBPlayerLiveBoxView>(); }

    void setupFrame(double x, double y);
    void setTimeKeyDictionary();
    void setBoxTimeView();
    void setTimerRunning();
    void setTimerDestroy();
    void setBoxViewOpen();
    void setBoxViewClose();
    void boxTimeRunningDelegate() override;
    void boxTimeDestroyDelegate() override;
    void onClickBoxButton(ui::Button& button);

    // The countdown text of t seconds ("00:45", "5:07", "12:05"); a negative count reads as 0.
    static std::string timeText(int t);

    void setDelegate(ui::Weak<QBPlayerLiveBoxViewDelegate> d) { delegate_ = d; }
    QBPlayerLiveBoxViewDelegate* delegate() const { return delegate_.get(); }
    std::shared_ptr<ui::Label> successLabel();
    std::shared_ptr<ui::Button> boxButton();
    std::shared_ptr<ui::Label> timeLabel();
    int timeCount() const { return timeCount_; }
    const base::Value& timeDict() const { return timeDict_; }
    bool holdsTimer() const { return boxTime_ != nullptr; }

private:
    void writeBack();

    std::shared_ptr<ui::Label> successLabel_;
    std::shared_ptr<ui::Button> boxButton_;
    std::shared_ptr<ui::Label> timeLabel_;
    int timeCount_ = 0;
    QBPlayerLiveBoxTimeModel* boxTime_ = nullptr;
    ui::Weak<QBPlayerLiveBoxViewDelegate> delegate_;
    base::Value timeDict_ = base::Value::object();
};
