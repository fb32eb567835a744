/*
 * Builds and fills the room detail panel. initViews lays out an avatar, name, current room, two
 * grey stat lines, a heading with a red marker, a read-only description and a subscribe button
 * along the bottom. setLiveInfoModel fills in only the fields the model has. setTextAttribute then
 * colours the value after the colon red. When the login alert's button index 1 is pressed, a
 * notification is posted to close the play screen.
 */
#include "legacyroom/DetailView.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Screen.h"

namespace {
std::shared_ptr<ui::Label> label(const std::string& text, double size, ui::Color colour = ui::Color::black()) {
    auto l = ui::View::make<ui::Label>();
    l->setText(text);
    l->setFont(ui::Font::system(size));
    l->setTextColor(colour);
    return l;
}
} // namespace

DetailView::DetailView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::white());
    initViews();
}

void DetailView::initViews() {
    double W = width(), H = height();
    userIcon = ui::View::make<ui::ImageView>(ui::Image::named("zeririro_user_logo"));
    userIcon->layer().cornerRadius = 5;
    userIcon->setClipsToBounds(true);
    userIcon->setFrame({10, 10, 60, 60});
    name = label("Zeririro", 16);
    name->setFrame({80, 10, W - 90, 20});
    roomName = label("正在直播:tv", 13);
    roomName->setFrame({80, 30, W - 90, 20});
    haveBeans = label("仙能:00", 13, ui::Color::lightGray());
    // The stat labels are sized to their placeholder text here. The people label is placed 8
    // points after the beans label.
    haveBeans->sizeToFit();
    haveBeans->setFrame({80, 50, haveBeans->width(), 20});
    peoples = label("人数:00", 13, ui::Color::lightGray());
    peoples->sizeToFit();
    peoples->setFrame({haveBeans->frame().maxX() + 8, 50, peoples->width(), 20});
    lineImage = ui::View::make<ui::ImageView>(ui::Image::named("line_dym_04"));
    lineImage->setFrame({10, 80, W - 20, 0.5});
    // Uses a 17-point heading on screens 736 points tall and 15 elsewhere.
    auto heading = label("房间介绍", ui::Screen::mainScreen().height() == 736 ? 17 : 15);
    heading->setTag(10);
    heading->sizeToFit();
    heading->setFrame({25, 90.5, heading->width(), heading->height()});
    auto marker = ui::View::make(ui::Rect{10, 90.5, 3, heading->height()});
    marker->setBackgroundColor(ui::Color::red());
    roomDetail = ui::View::make<ui::TextView>();
    roomDetail->setEditable(false);
    roomDetail->setShowsVerticalScrollIndicator(false);
    // The description fills the space from 5 below the heading to 70 above the bottom, leaving
    // room for the 42-point button 10 from the bottom.
    roomDetail->setFrame({25, heading->frame().maxY() + 5, W - 35, H - 70 - heading->frame().maxY() - 5});
    dyButton = ui::Button::withType(ui::ButtonType::Custom);
    dyButton->setTag(224);
    dyButton->setTitle("未订阅");
    dyButton->setBackgroundColor(ui::Color::rgb(251, 27, 23));
    dyButton->layer().cornerRadius = 10;
    dyButton->setClipsToBounds(true);
    dyButton->titleLabel()->setFont(ui::Font::system(20));
    dyButton->setFrame({20, H - 10 - 42, W - 40, 42});
    dyButton->addTarget(this, &DetailView::subscrible, ui::ControlEventTouchUpInside);
    for (const ui::View::Ptr& v : std::initializer_list<ui::View::Ptr>{userIcon, name, roomName, haveBeans, peoples,
                                                                       lineImage, marker, heading, roomDetail, dyButton})
        addSubview(v);
}

void DetailView::setTextAttribute(const std::shared_ptr<ui::Label>& l, const std::string& word) {
    std::string text = l->text();
    // Builds the label in light grey, then colours the part after the first match of word red. If
    // there is no match, the label stays all grey.
    ui::AttributedString s(text, legacyroom::fontAttributes(l->font(), ui::Color::lightGray()));
    auto at = text.find(word);
    if (at != std::string::npos) {
        // The byte offset after the match becomes a UTF-16 offset. For example, in "人数:25" the
        // colon ends at byte 7, which is offset 3, so "25" is red.
        size_t from = base::utf16OffsetOfUtf8(text, at + word.size());
        s.setColor(kValueRed, legacyroom::clampRange(s.length(), from, s.length() - from));
    }
    l->setAttributedText(s);
}

void DetailView::getDetailViewWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model) {
    // Keeps the model in liveInfo before filling the views from it.
    liveInfo = model;
    setLiveInfoModel(model);
}

void DetailView::setLiveInfoModel(const std::shared_ptr<NewLiveinfoModel>& m) {
    if (!m) return;
    if (m->has("username")) name->setText(m->username);
    if (m->has("gname")) {
        roomName->setText("正在直播:" + m->gname);
        setTextAttribute(roomName, ":");
    }
    if (m->has("credits_2_get_vip")) {
        haveBeans->setText("仙能:" + m->credits_2_get_vip);
        setTextAttribute(haveBeans, ":");
    }
    if (m->has("views")) {
        peoples->setText("人数:" + m->views);
        setTextAttribute(peoples, ":");
    }
    if (m->has("head_img")) userIcon->setImageWithUrl(m->head_img, ui::Image::named("zeririro_user_logo"));
    roomDetail->setAttributedText(ui::AttributedString(m->content));
    // A non-zero is_desrc shows the green "已订阅" state. Zero shows the red "未订阅" state.
    if (m->is_desrc != 0) {
        dyButton->setTitle("已订阅");
        dyButton->setBackgroundColor(ui::Color::rgb(19, 139, 40));
    } else {
        dyButton->setTitle("未订阅");
        dyButton->setBackgroundColor(ui::Color::rgb(251, 27, 23));
    }
}

// This view is passed to the alert and receives its button choice in alertView.
void DetailView::showAlertWithNoLogin() { legacyroom::showLoginAlert("登录后才能订阅", this); }

void DetailView::alertView(ui::AlertView&, long buttonIndex) {
    // Only button index 1 posts the close notification; any other index does nothing.
    if (buttonIndex == 1) base::NotificationCenter::defaultCenter().post(legacyroom::kClosePlayViewController);
}
