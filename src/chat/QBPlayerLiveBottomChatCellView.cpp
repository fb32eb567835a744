/*
 * Builds the badge views of a chat row and lets a Shelf reuse them. build lays out a kind's
 * picture, with a centred 9-point label inside it for fan and VIP kinds, and show then sets the
 * picture and the text. Every init function is build followed by show. The Shelf keeps at most 32
 * detached badges per kind. When asked for one, it restores a kept badge's frame and shows it
 * again, and it builds a fresh badge when none is kept.
 */
#include "chat/QBPlayerLiveBottomChatCellView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <typeinfo>

using Badge = QBPlayerLiveBottomChatCellView;

QBPlayerLiveBottomChatCellView::QBPlayerLiveBottomChatCellView(Kind kind, const ui::Rect& frame)
    : ui::View(frame), kind_(kind) {
    setBackgroundColor(ui::Color::clear());
}

// Fan and VIP badges are 51 wide, level badges 21, and the three title kinds 31. Each picture in
// build starts at x 3 and is 3 points narrower than its badge.
ui::Rect Badge::frameOf(Kind kind) {
    switch (kind) {
    case Kind::Fan:
    case Kind::Vip: return {3, 0, 51, 16};
    case Kind::Level: return {3, 0, 21, 16};
    default: return {3, 0, 31, 16};
    }
}

std::shared_ptr<Badge> Badge::build(Kind kind) {
    auto v = std::make_shared<Badge>(kind, frameOf(kind));
    ui::Rect picture = kind == Kind::Fan || kind == Kind::Vip ? ui::Rect{3, 0, 48, 16}
                       : kind == Kind::Level                  ? ui::Rect{3, 0, 18, 16}
                                                              : ui::Rect{3, 0, 28, 16};
    v->imageView_ = std::make_shared<ui::ImageView>(picture);
    v->imageView_->setContentMode(ui::ContentMode::ScaleToFill);
    v->addSubview(v->imageView_);
    if (kind == Kind::Fan || kind == Kind::Vip) {
        bool fan = kind == Kind::Fan;
        // The fan text lies over the picture's left part in white; the VIP text starts at x 12 in
        // its own colour.
        v->label_ = std::make_shared<ui::Label>(fan ? ui::Rect{3, 0, 35, 16} : ui::Rect{12, 0, 28, 16});
        v->label_->setFont(ui::Font::system(9));
        v->label_->setTextColor(fan ? ui::Color::white() : ui::Color::rgb(120, 100, 33));
        v->label_->setTextAlignment(ui::TextAlignment::Center);
        v->imageView_->addSubview(v->label_);
    }
    return v;
}

void Badge::show(const std::string& label, const std::string& level) {
    // Kept between calls: a fan picture's name is too long to be built without an allocation each time.
    static thread_local std::string image;
    switch (kind_) {
    // Fan and VIP pictures are named by level: a level of "5" gives "icon_fense__level5" or
    // "vip5". A level badge's picture name is the level text itself.
    case Kind::Fan: image.assign("icon_fense__level").append(level); break;
    case Kind::Vip: image.assign("vip").append(level); break;
    case Kind::Level: image.assign(level); break;
    case Kind::GM: image.assign("chaoguan"); break;
    case Kind::RoomGM: image.assign("chat_fg"); break;
    case Kind::Host: image.assign("chat_zb"); break;
    }
    // A badge shown again often shows the same picture (a room's fans share one club level or two).
    if (imageView_->image().name != image || image.empty()) imageView_->setImage(ui::Image::named(image));
    // Only fan and VIP badges have a label, and its text is replaced even by an empty string.
    if (label_) label_->setText(label);
}

std::shared_ptr<Badge> Badge::shown(std::shared_ptr<Badge> badge, const std::string& label, const std::string& level) {
    badge->show(label, level);
    return badge;
}

std::shared_ptr<Badge> Badge::initWithFanViewLabel(const std::string& label, const std::string& level) {
    return shown(build(Kind::Fan), label, level);
}

std::shared_ptr<Badge> Badge::initWithVipViewLabel(const std::string& label, const std::string& level) {
    return shown(build(Kind::Vip), label, level);
}

std::shared_ptr<Badge> Badge::initWithLevelViewLabel(long long level) {
    // The level's decimal text is the picture name: 12 gives "12".
    return shown(build(Kind::Level), {}, std::to_string(level));
}

std::shared_ptr<Badge> Badge::initWithGMView() { return shown(build(Kind::GM), {}, {}); }
std::shared_ptr<Badge> Badge::initWithRoomGMView() { return shown(build(Kind::RoomGM), {}, {}); }
std::shared_ptr<Badge> Badge::initWithHostView() { return shown(build(Kind::Host), {}, {}); }

// --- shelf

void Badge::Shelf::put(const std::shared_ptr<ui::View>& view) {
    // A row's other views (gift pictures) are not badges; the class has no subclasses.
    if (!view) return;
    const ui::View& v = *view;
    // Only a badge of this exact type that is in no view is kept; one still placed in a row is
    // left alone.
    if (typeid(v) != typeid(Badge) || v.superview()) return;
    auto badge = std::static_pointer_cast<Badge>(view);
    // The kind's enumerator, 0 to 5, indexes the six lists.
    auto& kept = kept_[size_t(badge->kind())];
    // Past 32 of a kind, the badge is not kept and lives on only as long as its other owners hold
    // it.
    if (kept.size() < kPerKind) kept.push_back(std::move(badge));
}

std::shared_ptr<Badge> Badge::Shelf::badge(Kind kind, const std::string& label, const std::string& level) {
    auto& kept = kept_[size_t(kind)];
    // With nothing kept, the badge is built and shown just as the init function would do it.
    if (kept.empty()) return shown(build(kind), label, level);
    // The badge put most recently is taken first.
    auto badge = std::move(kept.back());
    kept.pop_back();
    // A row places its badges by moving them; a badge shown again starts from its own frame.
    badge->setFrame(frameOf(kind));
    return shown(std::move(badge), label, level);
}

// Uses the same picture-name rule as initWithLevelViewLabel.
std::shared_ptr<Badge> Badge::Shelf::level(long long level) { return badge(Kind::Level, {}, std::to_string(level)); }
