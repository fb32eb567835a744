#include "phonelive/JLiveSelectView.h"

#include "platform/ui/Screen.h"
#include "service/UserManager.h"

#include <functional>

namespace {

struct Option {
    std::vector<std::string> items;
    std::string fallback;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {{"20", "25", "30"}, "20", UserManager::getOutLiveFrameRate, UserManager::setOutLiveFrameRate},
        {{"标清", "高清", "超清"}, "高清", UserManager::getOutLiveBiteRate, UserManager::setOutLiveBiteRate},
        {{"国内", "国际"}, "国内", UserManager::getOutLiveStreamUrlType, UserManager::setOutLiveStreamUrlType},
    };
    return table;
}

} // namespace

const std::vector<std::string>& JLiveSelectView::itemsForTag(int tag) { return options().at(size_t(tag)).items; }

JLiveSelectView::JLiveSelectView(const ui::Rect& frame) : ui::View(frame) {
    double w = (width() - 20) / 3;
    bool plus = ui::Screen::mainScreen().height() == 736;
    for (int tag = 0; tag < 3; ++tag) {
        const Option& o = options()[size_t(tag)];
        auto b = std::make_shared<ButtonImgRight>(ui::Rect{tag * (w + 10), 0, w, 30});
        std::string value = o.get();
        if (value.empty()) {
            value = o.fallback;
            o.set(value);
        }
        b->setTitle(value);
        b->setTitleColor(ui::Color::white());
        b->titleLabel()->setFont(ui::Font::system(plus ? 15 : 14));
        b->setImage(ui::Image::named("Alive_arrow_down"));
        b->layer().borderColor = ui::Color::white();
        b->layer().borderWidth = 1;
        b->layer().cornerRadius = 5;
        b->setTag(tag);
        b->addTarget(this, &JLiveSelectView::onClickButtonJLiveSelectView, ui::ControlEventTouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
}

void JLiveSelectView::onClickButtonJLiveSelectView(ui::Control& sender) {
    int tag = sender.tag();
    if (tag < 0 || tag > 2) return;
    auto button = buttons_[size_t(tag)];
    const auto& items = itemsForTag(tag);
    auto menu = JMenuView::initWithFrame({tag * (button->width() + 10), 0, button->width(), tag == 2 ? 60.0 : 90.0},
                                         ui::Color::white());
    menu->getButtonArray(items, ui::Color::white(), ui::Color::lightGray());
    addSubview(menu);
    button->setAlpha(0);
    ui::Weak<JLiveSelectView> self(this);
    std::weak_ptr<JMenuView> weakMenu = menu;
    menu->setSelectItemAtIndex([self, button, weakMenu](ui::Button& item) {
        button->setTitle(item.currentTitle());
        button->setAlpha(1);
        if (auto m = weakMenu.lock()) m->dismiss();
        if (auto view = self.get(); view && view->delegate) view->delegate->jLiveSelectView(*view, *button, item);
    });
}
