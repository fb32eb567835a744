#include "chat/QBPlayerLiveBottomChatCellView.h"

#include "platform/base/Format.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using Badge = QBPlayerLiveBottomChatCellView;

QBPlayerLiveBottomChatCellView::QBPlayerLiveBottomChatCellView(Kind kind, const ui::Rect& frame)
    : ui::View(frame), kind_(kind) {
    setBackgroundColor(ui::Color::clear());
}

void QBPlayerLiveBottomChatCellView::addImage(const std::string& name, const ui::Rect& frame) {
    imageView_ = std::make_shared<ui::ImageView>(frame);
    imageView_->setImage(ui::Image::named(name));
    imageView_->setContentMode(ui::ContentMode::ScaleToFill);
    addSubview(imageView_);
}

void QBPlayerLiveBottomChatCellView::addLabel(const std::string& text, const ui::Rect& frame, const ui::Color& color) {
    label_ = std::make_shared<ui::Label>(frame);
    label_->setText(text);
    label_->setFont(ui::Font::system(9));
    label_->setTextColor(color);
    label_->setTextAlignment(ui::TextAlignment::Center);
    imageView_->addSubview(label_);
}

std::shared_ptr<Badge> Badge::initWithFanViewLabel(const std::string& label, const std::string& level) {
    auto v = std::make_shared<Badge>(Kind::Fan, ui::Rect{3, 0, 51, 16});
    v->addImage(base::format("icon_fense__level%@", level), {3, 0, 48, 16});
    v->addLabel(label, {3, 0, 35, 16}, ui::Color::white());
    return v;
}

std::shared_ptr<Badge> Badge::initWithVipViewLabel(const std::string& label, const std::string& level) {
    auto v = std::make_shared<Badge>(Kind::Vip, ui::Rect{3, 0, 51, 16});
    v->addImage(base::format("vip%@", level), {3, 0, 48, 16});
    v->addLabel(label, {12, 0, 28, 16}, ui::Color::rgb(120, 100, 33));
    return v;
}

std::shared_ptr<Badge> Badge::initWithLevelViewLabel(long long level) {
    auto v = std::make_shared<Badge>(Kind::Level, ui::Rect{3, 0, 21, 16});
    v->addImage(base::format("%ld", level), {3, 0, 18, 16});
    return v;
}

std::shared_ptr<Badge> Badge::initWithGMView() {
    auto v = std::make_shared<Badge>(Kind::GM, ui::Rect{3, 0, 31, 16});
    v->addImage("chaoguan", {3, 0, 28, 16});
    return v;
}

std::shared_ptr<Badge> Badge::initWithRoomGMView() {
    auto v = std::make_shared<Badge>(Kind::RoomGM, ui::Rect{3, 0, 31, 16});
    v->addImage("chat_fg", {3, 0, 28, 16});
    return v;
}

std::shared_ptr<Badge> Badge::initWithHostView() {
    auto v = std::make_shared<Badge>(Kind::Host, ui::Rect{3, 0, 31, 16});
    v->addImage("chat_zb", {3, 0, 28, 16});
    return v;
}
