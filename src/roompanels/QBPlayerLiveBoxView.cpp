/*
 * Builds the box's three subviews lazily and keeps its countdown in timeCount_, which
 * setTimeKeyDictionary seeds from the stored state. Each tick of the shared timer lowers the count
 * and redraws through setBoxTimeView, which also writes the count back under the stored next_key.
 * At zero the lid opens and the shared timer is destroyed. A tap removes the box when the stored
 * key is 7, refuses while time remains, or else asks the delegate to claim with the stored key.
 */
#include "roompanels/QBPlayerLiveBoxView.h"

#include "app/ContentManager.h"
#include "app/QuibraTools.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"

#include <cstdio>

QBPlayerLiveBoxView::QBPlayerLiveBoxView() = default;

std::shared_ptr<ui::Label> QBPlayerLiveBoxView::successLabel() {
    if (!successLabel_) {
        successLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 55, 18});
        successLabel_->setFont(ui::Font::boldSystem(11));
        successLabel_->setTextAlignment(ui::TextAlignment::Center);
        successLabel_->setTextColor(ui::Color::rgb(255, 53, 28));
        successLabel_->setAdjustsFontSizeToFitWidth(true);
        successLabel_->setAlpha(0);
    }
    return successLabel_;
}

std::shared_ptr<ui::Button> QBPlayerLiveBoxView::boxButton() {
    if (!boxButton_) {
        boxButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{8, 20, 38, 38});
        boxButton_->setImage(ui::Image::named("box_close"));
        boxButton_->setAccessibilityIdentifier("box");
        // this is captured raw, so the action checks the weak life token and skips
        // onClickBoxButton once that token has expired.
        boxButton_->addAction([this, alive = std::weak_ptr<void>(lifeToken())](ui::Control& c) {
        if (!alive.expired()) onClickBoxButton(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    }
    return boxButton_;
}

std::shared_ptr<ui::Label> QBPlayerLiveBoxView::timeLabel() {
    if (!timeLabel_) {
        timeLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 60, 35, 15});
        timeLabel_->setTextAlignment(ui::TextAlignment::Center);
        timeLabel_->setTextColor(ui::Color::white());
        timeLabel_->setFont(ui::Font::system(10));
        timeLabel_->setBackgroundColor(OMLCustomTools::getColor("#ff351c"));
        timeLabel_->layer().cornerRadius = 5;
        timeLabel_->setClipsToBounds(true);
    }
    return timeLabel_;
}

void QBPlayerLiveBoxView::setupFrame(double x, double y) {
    // setupFrame starts from an empty dictionary, so writeBack stores nothing until
    // setTimeKeyDictionary has loaded a state that has next_key.
    timeDict_ = base::Value::object();
    setFrame({x, y, 55, 75});
    addSubview(successLabel());
    addSubview(boxButton());
    addSubview(timeLabel());
}

void QBPlayerLiveBoxView::setTimeKeyDictionary() {
    base::Value stored = PlayManager::getLivingRoomBoxKey();
    // A missing or non-object stored state leaves both the dictionary and the count as they were.
    if (!stored.is_object()) return;
    timeDict_ = stored;
    timeCount_ = static_cast<int>(base::intValue(base::member(stored, "next_times")));
}

std::string QBPlayerLiveBoxView::timeText(int t) {
    if (t < 0) t = 0;
    // There is no hour field: 3725 gives m 62 and s 5, shown as "62:05". 600 gives "10:00", and 9
    // gives "00:09".
    int m = t / 60, s = t - 60 * m;
    char buf[32];
    if (t >= 60) std::snprintf(buf, sizeof buf, s >= 10 ? "%d:%d" : "%d:0%d", m, s);
    else std::snprintf(buf, sizeof buf, s >= 10 ? "0%d:%d" : "0%d:0%d", m, s);
    return buf;
}

void QBPlayerLiveBoxView::writeBack() {
    // The count is written only together with a stored next_key, and it is stored as a string.
    if (!timeDict_.is_object() || !timeDict_.contains("next_key")) return;
    PlayManager::setLivingRoomBoxKey(
        base::Value{{"next_times", std::to_string(timeCount_)}, {"next_key", timeDict_["next_key"]}});
}

void QBPlayerLiveBoxView::setBoxTimeView() {
    // A negative count, stored or served, is an open box.
    if (timeCount_ < 0) timeCount_ = 0;
    if (timeCount_ == 0) {
        timeLabel()->setText("可领取");
        setBoxViewOpen();
        // Stopping the shared timer here triggers boxTimeDestroyDelegate, which writes the count
        // back. The writeBack below then writes it once more.
        setTimerDestroy();
    } else {
        setBoxViewClose();
        timeLabel()->setText(timeText(timeCount_));
    }
    writeBack();
}

void QBPlayerLiveBoxView::setTimerRunning() {
    // A zero or negative count starts nothing, so an open box never takes the shared timer's
    // delegate.
    if (timeCount_ <= 0) return;
    boxTime_ = &QBPlayerLiveBoxTimeModel::sharedInstance();
    // The shared model holds one delegate, so this box replaces any other box that was counting.
    boxTime_->setDelegate(this);
    boxTime_->setupTimeRunning();
}

void QBPlayerLiveBoxView::setTimerDestroy() {
    // Only a box that once started the shared timer can stop it. A box that never started it
    // leaves it running.
    if (boxTime_) boxTime_->setupTimeDestroy();
}

void QBPlayerLiveBoxView::setBoxViewOpen() { boxButton()->setImage(ui::Image::named("box_open")); }
void QBPlayerLiveBoxView::setBoxViewClose() { boxButton()->setImage(ui::Image::named("box_close")); }

void QBPlayerLiveBoxView::boxTimeRunningDelegate() {
    --timeCount_;
    setBoxTimeView();
}

void QBPlayerLiveBoxView::boxTimeDestroyDelegate() {
    if (timeCount_ < 1) timeCount_ = 0;
    writeBack();
}

void QBPlayerLiveBoxView::onClickBoxButton(ui::Button&) {
    base::Value stored = PlayManager::getLivingRoomBoxKey();
    const base::Value& key = base::member(stored, "next_key");
    auto window = ui::Application::shared().keyWindow();
    // Key 7 is checked before the countdown, so the box is removed even while time remains.
    if (!key.is_null() && base::intValue(key) == 7) {
        ContentManager::showHint(std::string("宝箱领取完成"), window);
        if (auto d = delegate_.get()) d->removeBoxView();
        return;
    }
    if (timeCount_ != 0) {
        ContentManager::showHint(std::string("未到领取时间"), window);
        return;
    }
    // When nothing is stored the key is null, and the delegate receives it as null.
    if (auto d = delegate_.get()) d->boxView(*this, key);
}
