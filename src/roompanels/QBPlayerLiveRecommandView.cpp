/*
 * Shows a grouped table of rooms to jump to. An optional previous-room section appears while the
 * shared recommend model holds a last room id, followed by the rooms recommended for the current
 * room. loadingRecommandViewData starts up to two requests, one for the previous room's detail and
 * one for the recommend list. Each reply reloads the table only while the view lives and no newer
 * loading has begun. Choosing a row records the current room as the last one and passes the chosen
 * id to the delegate.
 */
#include "roompanels/QBPlayerLiveRecommandView.h"

#include "app/ContentManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/QBModelLive.h"
#include "roompanels/QBPlayerLiveViewRecommendModel.h"
#include "service/QBHttpManager.h"

namespace {
constexpr const char* kCellId = "recommandViewCell";
// Tags mark the cell's subviews, while the code here reaches them through the cell's own members.
constexpr int kCover = 1, kTitle = 2, kViews = 3, kResting = 4;

// One row: cover, title, viewer icon and count; the previous-room row also has the resting label.
class RecommandViewCell : public ui::TableViewCell {
public:
    explicit RecommandViewCell(double panelWidth) : ui::TableViewCell(ui::TableViewCellStyle::Default, kCellId) {
        // Screens exactly 736 points tall get title and count fonts one point larger.
        bool tall = ui::Screen::mainScreen().height() == 736;
        setBackgroundColor(ui::Color::clear());
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cover = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 85, 50});
        cover->setImage(ui::Image::named("live_loading_bg"));
        cover->setTag(kCover);
        contentView()->addSubview(cover);
        title = std::make_shared<ui::Label>(ui::Rect{100, 10, panelWidth - 110, 20});
        title->setText("Zeririro");
        title->setTextColor(ui::Color::white());
        title->setFont(ui::Font::system(tall ? 15 : 14));
        title->setTag(kTitle);
        contentView()->addSubview(title);
        // The icon and count sit below the title's bottom edge. With the title at y 10 and 20
        // tall, the icon lands at 42 and the count at 40.
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{100, title->frame().maxY() + 12, 15, 15});
        icon->setImage(ui::Image::named("num"));
        contentView()->addSubview(icon);
        views = std::make_shared<ui::Label>(ui::Rect{117, title->frame().maxY() + 10, panelWidth - 127, 20});
        views->setTextColor(ui::Color::white());
        views->setFont(ui::Font::system(tall ? 14 : 13));
        views->setTag(kViews);
        contentView()->addSubview(views);
        // The resting label covers the 85 by 50 cover exactly and starts hidden.
        resting = std::make_shared<ui::Label>(ui::Rect{0, 0, 85, 50});
        resting->setText("主播正在休息");
        resting->setFont(ui::Font::boldSystem(12));
        resting->setTextColor(ui::Color::white());
        resting->setTextAlignment(ui::TextAlignment::Center);
        resting->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.5));
        resting->setHidden(true);
        resting->setTag(kResting);
        cover->addSubview(resting);
    }
    void fill(const std::string& image, const std::string& channel, const std::string& count) {
        // The loading background shows until the image at the URL arrives.
        cover->setImageWithUrl(image, ui::Image::named("live_loading_bg"));
        title->setText(channel);
        views->setText(count);
    }
    std::shared_ptr<ui::ImageView> cover;
    std::shared_ptr<ui::Label> title, views, resting;
};
} // namespace

QBPlayerLiveRecommandView::QBPlayerLiveRecommandView(const ui::Rect& frame) : ui::View(frame) {
    // Points at the process-wide model, so the last room id outlives this view and is seen by
    // every panel.
    recommendModel = &QBPlayerLiveViewRecommendModel::sharedManager();
    setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.7));
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, frame.width(), frame.height()}, ui::TableViewStyle::Grouped);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setDataSource(static_cast<ui::TableViewDataSource*>(this));
    tableView->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    addSubview(tableView);
}

QBPlayerLiveRecommandView::~QBPlayerLiveRecommandView() {
    *alive_ = false;
    // Clears the table's raw pointers to this view, so it no longer calls into the view after
    // destruction.
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
}

bool QBPlayerLiveRecommandView::hasLastRoom() const { return !recommendModel->lastCid().empty(); }

void QBPlayerLiveRecommandView::loadingRecommandViewData(const std::shared_ptr<QBModelLive>& model) {
    // A null model only shows a hint, and the room, lists and previous room stay as they were.
    if (!model) {
        ContentManager::showHint("暂未获取到推荐列表", ui::Application::shared().keyWindow());
        return;
    }
    liveModel = model;
    // Replies of an earlier loading never fill this one's lists.
    unsigned long long ticket = ++loading_;
    // The previous room's detail is cleared on every loading, so its row shows placeholders until
    // a new reply comes. recommendArray keeps its old rooms until a new list replaces it.
    lastLiveModel.reset();
    auto alive = alive_;
    // Raw self is used only after the shared alive flag is checked.
    auto* self = this;
    if (hasLastRoom()) {
        QBHttpManager::getChannelDetailWithCid(base::Value(recommendModel->lastCid()),
            [alive, self, ticket](const base::Value& reply, const std::optional<QBNetError>&) {
                // Loading twice gives tickets 1 and 2, so a late reply for 1 finds loading_ at 2
                // and is dropped.
                if (!*alive || ticket != self->loading_) return;
                // Only a successful detail names the previous room; until then its row keeps the placeholders.
                if (!reply.is_object() || base::intValue(base::member(reply, "status")) != 1) return;
                auto last = std::make_shared<QBModelLive>();
                last->parseJsonWithDictionary(reply);
                self->lastLiveModel = last;
                self->tableView->reloadData();
            });
    }
    QBHttpManager::getLiveRoomRecommendWithCid(base::Value(model->cid), base::Value(model->gid),
        [alive, self, ticket](const base::Value& reply, const std::optional<QBNetError>&) {
            if (!*alive || ticket != self->loading_) return;
            // Any status other than 1 keeps the previous list.
            if (base::intValue(base::member(reply, "status")) != 1) return;
            self->recommendArray = QBPlayerLiveViewRecommendModel::parsingJSonWithData(reply);
            self->tableView->reloadData();
        });
    // Redraws at once so the cleared previous room shows as placeholders before any reply arrives.
    tableView->reloadData();
}

int QBPlayerLiveRecommandView::numberOfSectionsInTableView(ui::TableView&) { return hasLastRoom() ? 2 : 1; }

int QBPlayerLiveRecommandView::numberOfRowsInSection(ui::TableView&, int section) {
    // The previous-room section always has one row, even before its detail arrives.
    if (hasLastRoom() && section == 0) return 1;
    return int(recommendArray.size());
}

std::shared_ptr<ui::TableViewCell> QBPlayerLiveRecommandView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    // A reused cell of another type fails the cast and is replaced by a new one sized to this
    // view.
    auto cell = std::dynamic_pointer_cast<RecommandViewCell>(t.dequeueReusableCellWithIdentifier(kCellId));
    if (!cell) cell = std::make_shared<RecommandViewCell>(width());
    if (hasLastRoom() && ip.section == 0) {
        if (lastLiveModel) {
            cell->fill(lastLiveModel->headimg, lastLiveModel->channel, lastLiveModel->views);
            if (lastLiveModel->is_live == "0") cell->resting->setHidden(false);
            else if (lastLiveModel->is_live == "1") cell->resting->setHidden(true);
        } else {
            cell->cover->setImage(ui::Image::named("live_loading_bg"));
            cell->title->setText("Zeririro");
            cell->views->setText("");
            cell->resting->setHidden(true);
        }
        return cell;
    }
    // Reused cells may carry a shown resting label from the previous-room row, so recommended rows
    // hide it.
    cell->resting->setHidden(true);
    if (ip.row >= 0 && size_t(ip.row) < recommendArray.size()) {
        const auto& room = *recommendArray[size_t(ip.row)];
        cell->fill(room.image, room.channel, room.views);
    }
    return cell;
}

std::optional<double> QBPlayerLiveRecommandView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 70; }
std::optional<double> QBPlayerLiveRecommandView::heightForHeaderInSection(ui::TableView&, int) { return 30; }
std::optional<double> QBPlayerLiveRecommandView::heightForFooterInSection(ui::TableView&, int) { return 0; }

ui::View::Ptr QBPlayerLiveRecommandView::viewForHeaderInSection(ui::TableView&, int section) {
    // The header is built anew on every call, at the view's current width.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width(), 30});
    header->setBackgroundColor(ui::Color::clear());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, width() - 10, 30});
    // With a previous room, section 0 is titled as that room, and all other sections are the
    // recommend list.
    label->setText(hasLastRoom() && section == 0 ? "上一个房间" : "推荐列表");
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::system(16));
    header->addSubview(label);
    return header;
}

void QBPlayerLiveRecommandView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    std::string chosen;
    if (hasLastRoom() && ip.section == 0) {
        // Until its detail arrives, the previous room is still known by its id.
        chosen = lastLiveModel && !lastLiveModel->cid.empty() ? lastLiveModel->cid : recommendModel->lastCid();
    } else if (ip.row >= 0 && size_t(ip.row) < recommendArray.size()) {
        chosen = recommendArray[size_t(ip.row)]->cid;
    }
    // An out-of-range row or an empty id does nothing, and the last room id stays unchanged.
    if (chosen.empty()) return;
    // The current room is recorded before the delegate is told, so the next loading lists it as
    // the previous room.
    if (liveModel) recommendModel->setLastCid(liveModel->cid);
    if (auto* d = delegate_.get()) d->recommendChoose(*this, chosen);
}
