/*
 * Builds the tab bar as equal-width buttons laid over a background image, one for each entry of
 * titleArray. Each button's tag is 100 plus its index, which buttonWithTag and the page view use
 * to map tabs to pages. Taps only reach the delegate; selection state is left to the receiver.
 */
#include "roompanels/QBPlayerLiveBottomSliderView.h"

#include "platform/ui/Screen.h"

QBPlayerLiveBottomSliderView::QBPlayerLiveBottomSliderView(const ui::Rect& frame) : ui::View(frame) {
    // The order of these entries sets each tab's index, and so its tag and page.
    titleArray = base::Value::array({
        {{"title", "详情"}, {"image", "live_detail"}, {"selectedImage", "live_detailSe"}},
        {{"title", "聊天"}, {"image", "live_chat"}, {"selectedImage", "live_chatSe"}},
        {{"title", "排行榜"}, {"image", "live_paiHang"}, {"selectedImage", "live_paiHangSe"}},
    });
    imageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, frame.width(), frame.height()});
    imageView->setImage(ui::Image::named("playRoomBottom"));
    // The buttons are added to this image view, so it must take touches for them.
    imageView->setUserInteractionEnabled(true);
    addSubview(imageView);
    initWithSliderToolBar();
}

void QBPlayerLiveBottomSliderView::initWithSliderToolBar() {
    double count = double(titleArray.size());
    // The screen width is split evenly among the tabs: a 375-point screen gives three buttons 125
    // points wide.
    double width = ui::Screen::mainScreen().width() / count;
    for (size_t i = 0; i < titleArray.size(); ++i) {
        const base::Value& entry = titleArray[i];
        auto button = std::make_shared<ui::Button>(ui::Rect{double(i) * width, 0, width, height()});
        button->setTitle(base::stringValue(entry["title"]));
        button->setImage(ui::Image::named(base::stringValue(entry["image"])));
        button->setImage(ui::Image::named(base::stringValue(entry["selectedImage"])), ui::ControlStateSelected);
        button->setTitleColor(ui::Color::gray());
        button->setTitleColor(ui::Color::rgb(255, 57, 3), ui::ControlStateSelected);
        button->titleLabel()->setFont(ui::Font::boldSystem(15));
        button->setTitleEdgeInsets({0, 5, 0, 0});
        // Only the middle tab's image is moved down two points.
        if (i == 1) button->setImageEdgeInsets({2, 0, 0, 0});
        button->setTag(100 + int(i));
        button->addTarget(this, &QBPlayerLiveBottomSliderView::onClickButton, ui::ControlEventTouchUpInside);
        imageView->addSubview(button);
        buttons.push_back(button);
    }
}

void QBPlayerLiveBottomSliderView::onClickButton(ui::Control& sender) {
    // The cast holds because only the tab buttons register this target.
    if (auto* d = delegate_.get()) d->playLiveSliderToolbarDidSelected(static_cast<ui::Button&>(sender));
}

// A linear search over the tabs, returning the first button with the tag.
std::shared_ptr<ui::Button> QBPlayerLiveBottomSliderView::buttonWithTag(int tag) const {
    for (const auto& b : buttons)
        if (b->tag() == tag) return b;
    return nullptr;
}
