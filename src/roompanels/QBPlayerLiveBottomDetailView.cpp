/*
 * Shows one room's streamer details in a fixed layout and forwards the subscribe button's tap. The
 * constructor places every subview once with placeholder text, and loadDetailViewDataWithModel
 * later overwrites only the fields the model fills, so a room lacking a field keeps the previous
 * room's value. setTextAttribute colours the part after a colon in each "name:value" label. A tap
 * on the button reaches the delegate as type 0 with the button itself, so the receiver can restyle
 * it.
 */
#include "roompanels/QBPlayerLiveBottomDetailView.h"

#include "app/QuibraTools.h"
#include "platform/base/Utf16.h"
#include "room/QBModelLive.h"

namespace {
const ui::Color kAccent = ui::Color::rgb(255, 55, 27);
const ui::Color kSubscribed = ui::Color::rgb(19, 139, 40);
const ui::Color kUnsubscribed = ui::Color::rgb(251, 27, 23);

// Every label on the page is left aligned in the system font at the given size.
std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, const std::string& text, double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::system(size));
    return label;
}
} // namespace

// Rows stack from the 60-point icon at (10,10): three 20-point text rows beside it from y 10 to
// 70, a half-point rule at y 80, then the heading at y 90.5.
QBPlayerLiveBottomDetailView::QBPlayerLiveBottomDetailView(const ui::Rect& frame) : ui::View(frame) {
    double W = frame.width(), H = frame.height();
    userIcon = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 60, 60});
    userIcon->setImage(ui::Image::named("zeririro_user_logo"));
    userIcon->layer().cornerRadius = 5;
    userIcon->setClipsToBounds(true);
    double left = userIcon->frame().maxX() + 10;
    hostName = makeLabel({left, 10, W - 80, 20}, "Zeririro", 16);
    gameType = makeLabel({left, hostName->frame().maxY(), W - 80, 20}, "正在直播:tv", 13);
    beansLabel = makeLabel({left, gameType->frame().maxY(), 60, 20}, "仙能:0", 13);
    beansLabel->setTextColor(ui::Color::lightGray());
    peopleLabel = makeLabel({beansLabel->frame().maxX() + 10, gameType->frame().maxY(), 600, 20}, "人数:0", 13);
    peopleLabel->setTextColor(ui::Color::lightGray());
    lineView = std::make_shared<ui::ImageView>(ui::Rect{10, 80, W - 20, 0.5});
    lineView->setImage(ui::Image::named("line_dym_04"));
    double headingY = lineView->frame().maxY() + 10;
    introduceBar = std::make_shared<ui::View>(ui::Rect{10, headingY, 3, 18});
    introduceBar->setBackgroundColor(ui::Color::red());
    roomIntroduce = makeLabel({introduceBar->frame().maxX() + 10, headingY, 180, 18}, "房间介绍", 15);
    double introLeft = roomIntroduce->frame().x();
    // The width leaves the same margin on both sides as on the left. The height stops 62 points
    // above the bottom: for H 300 the view spans y 113.5 to 243, five points above the button at y
    // 248.
    roomDetailView = std::make_shared<ui::TextView>(ui::Rect{introLeft, roomIntroduce->frame().maxY() + 5, W - 2 * introLeft,
                                                             H - roomIntroduce->frame().maxY() - 62});
    roomDetailView->setEditable(false);
    roomDetailView->setShowsVerticalScrollIndicator(false);
    roomDetailView->setFont(ui::Font::system(15));
    subscriptionButton = std::make_shared<ui::Button>(ui::Rect{20, H - 52, W - 40, 42});
    subscriptionButton->setTitle("未订阅");
    subscriptionButton->setBackgroundColor(kUnsubscribed);
    subscriptionButton->layer().cornerRadius = 10;
    subscriptionButton->setClipsToBounds(true);
    subscriptionButton->titleLabel()->setFont(ui::Font::system(20));
    subscriptionButton->addTarget(this, &QBPlayerLiveBottomDetailView::subscriptionButtonDidSelect, ui::ControlEventTouchUpInside);

    // Later entries are added on top of earlier ones.
    for (const auto& v : std::vector<ui::View::Ptr>{userIcon, hostName, gameType, beansLabel, peopleLabel, lineView,
                                                    introduceBar, roomIntroduce, roomDetailView, subscriptionButton})
        addSubview(v);
}

// The whole text turns light grey, then only what follows the marker's first match turns accent.
// For "仙能:12", the colon is found at 2 with length 1, so the accent covers units 3 to 5, the
// digits.
void QBPlayerLiveBottomDetailView::setTextAttribute(ui::Label& label, const std::string& fromWord) {
    const std::string text = label.text();
    ui::AttributedString rich(text);
    rich.setColor(ui::Color::lightGray());
    auto found = base::utf16Find(text, fromWord);
    if (found.location != base::Range::NotFound) {
        size_t from = found.location + found.length, length = rich.length();
        // A marker at the very end, or no match at all, leaves the text entirely grey.
        if (length > from) rich.setColor(kAccent, {from, length - from});
    }
    label.setAttributedText(rich);
}

void QBPlayerLiveBottomDetailView::loadDetailViewDataWithModel(const std::shared_ptr<QBModelLive>& model) {
    if (!model) return;
    // A field the new room lacks keeps the previous room's text.
    if (!model->username.empty()) hostName->setText(model->username);
    if (!model->gname.empty()) {
        gameType->setText("正在直播:" + model->gname);
        setTextAttribute(*gameType, ":");
    }
    // The experience and viewer labels share the row right below the game line.
    double left = userIcon->frame().maxX() + 10, top = gameType->frame().maxY();
    // Each label is resized to its measured text (13 points, capped at 120 by 20) and recoloured,
    // so the viewer label can follow right after the experience label.
    auto fit = [&](ui::Label& label, const std::string& text, double x) {
        label.setText(text);
        ui::Size size = OMLCustomTools::sizeOfStr(text, ui::Font::system(13), {120, 20});
        label.setFrame({x, top, size.width, 20});
        setTextAttribute(label, ":");
    };
    if (!model->experience.empty()) fit(*beansLabel, "仙能:" + model->experience, left);
    // The x comes from the experience label's current frame, so it must run after that label is
    // fitted, or it uses the last fitted frame when experience is empty.
    if (!model->views.empty()) fit(*peopleLabel, "人数:" + model->views, beansLabel->frame().maxX() + 10);
    if (!model->headimg.empty())
        userIcon->setImageWithUrl(model->headimg, ui::Image::named("zeririro_user_logo"));
    // The value is read as an integer through base::Value. Only 0 and 1 restyle the button; any
    // other value leaves its previous title and colour.
    switch (base::intValue(base::Value(model->is_desrc))) {
    case 0:
        subscriptionButton->setTitle("未订阅");
        subscriptionButton->setBackgroundColor(kUnsubscribed);
        break;
    case 1:
        subscriptionButton->setTitle("已订阅");
        subscriptionButton->setBackgroundColor(kSubscribed);
        break;
    default: break;
    }
    if (!model->content.empty()) roomDetailView->setAttributedText(ui::AttributedString(model->content));
}

// Type 0 is the only type this page sends.
void QBPlayerLiveBottomDetailView::subscriptionButtonDidSelect(ui::Control&) {
    if (auto* d = delegate_.get()) d->bottomDetailView(*this, 0, subscriptionButton);
}
