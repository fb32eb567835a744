/*
 * Builds the home recommend page. A grouped table lists game sections, each row a cell of four
 * cards, under a table header that holds a banner carousel and a horizontal hot-live strip. The
 * pull-down header chains three requests in order: banners, then hot recommendations, then game
 * sections. Each request starts the next whatever the previous one returned, and only the last one
 * ends the refresh. Taps are passed up through callbacks and delegates to this view's delegate:
 * cards through liveRoomBlock, section headers through allBlock, hot-live cards through the strip
 * and its view, and banners through the carousel. Sizes scale with the screen height against 736.
 */
#include "discovery/QBHomeRecommandView.h"

#include "app/Buttons.h"
#include "app/ContentManager.h"
#include "app/QuibraLabel.h"
#include "app/QuibraTools.h"
#include "discovery/HomeRecommendModels.h"
#include "platform/kits/ImageCache.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

#include <limits>

namespace {
const char* kPlaceholder = "quibra_default_Heng";
double W() { return ui::Screen::mainScreen().width(); }
double H() { return ui::Screen::mainScreen().height(); }
// Scales with the screen height, e.g. H = 667 gives a margin of 7.25 and a title band of about
// 22.66.
double margin() { return H() * 8 / 736; }
double titleBand() { return H() * 25 / 736; }
// Two cards per row with three margins, each a 16:9 image plus the title band. At 375 × 667: cw =
// 176.625, height = 99.35 + 22.66, about 122.
ui::Size cardSize()
{
    double cw = (W() - 3 * margin()) / 2;
    return {cw, cw * 9 / 16 + titleBand()};
}
bool isText(const base::Value& v) { return v.is_string(); }
void loadURL(ui::ImageView& view, const base::Value& path, const char* placeholder)
{
    // A null path becomes an empty URL, so the placeholder is shown.
    std::string url = path.is_null() ? std::string() : pictureURL(base::describe(path));
    kits::ImageCache::setImageWithURL(view, url, ui::Image::named(placeholder));
}
bool ok(const base::Value& reply, const std::optional<QBNetError>& error)
{
    return !error && base::intValue(base::member(reply, "status")) == 1;
}
} // namespace

// --- hot-live card and strip

QBHotLiveCollectionCell::QBHotLiveCollectionCell(const ui::Rect& frame) : ui::CollectionViewCell(frame)
{
    // The image fills the cell; a 40-point shadow and a 24-point caption sit over its bottom.
    double w = frame.size.width, c = frame.size.height;
    layer().cornerRadius = 8;
    setClipsToBounds(true);
    thumb = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, c));
    thumb->setImage(ui::Image::named(kPlaceholder));
    contentView()->addSubview(thumb);
    auto shadow = std::make_shared<ui::ImageView>(ui::Image::named("home_shadow"));
    shadow->setFrame(ui::Rect(0, c - 40, w, 40));
    thumb->addSubview(shadow);
    labChannel = std::make_shared<ui::Label>(ui::Rect(0, c - 24, w, 24));
    labChannel->setTextColor(ui::Color::white());
    labChannel->setTextAlignment(ui::TextAlignment::Center);
    // Font size 13 applies only when the screen height is exactly 736; every other height gets 12.
    labChannel->setFont(ui::Font::system(H() == 736 ? 13 : 12));
    thumb->addSubview(labChannel);
}

void QBHotLiveCollectionCell::getHotLiveCollectionModel(const QBModelHomeRecommend& e)
{
    if (isText(e.image)) loadURL(*thumb, e.image, kPlaceholder);
    if (isText(e.channel)) labChannel->setText(e.channel.get<std::string>());
}

// The view is its own data source and delegate, which needs shared_from_this, so this runs after
// make_shared rather than in the constructor.
std::shared_ptr<QBHotLiveCollectionView> QBHotLiveCollectionView::make(const ui::Rect& frame)
{
    auto v = std::make_shared<QBHotLiveCollectionView>(frame);
    v->setDataSource(v);
    v->setDelegate(v);
    return v;
}

QBHotLiveCollectionView::QBHotLiveCollectionView(const ui::Rect& frame) : ui::CollectionView(frame)
{
    double c = frame.size.height;
    layout().scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    layout().sectionInset = {0, 5, 0, 5};
    layout().minimumInteritemSpacing = 5;
    layout().minimumLineSpacing = 5;
    // Items are 1.8 times as wide as the strip is high, e.g. at H = 667 a height of about 90.6
    // gives a width of about 163.
    layout().itemSize = {1.8 * c, c};
    setBackgroundColor(ui::Color::white());
    setShowsHorizontalScrollIndicator(false);
    registerCell("QBHotLiveCollectionCell", [c](const std::string&) {
        return std::make_shared<QBHotLiveCollectionCell>(ui::Rect(0, 0, 1.8 * c, c));
    });
}

void QBHotLiveCollectionView::getHotLiveCollectionViewWithHotArray(std::vector<std::shared_ptr<QBModelHomeRecommend>> list)
{
    hotArr = std::move(list);
    reloadData();
}

int QBHotLiveCollectionView::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(hotArr.size()); }

std::shared_ptr<ui::CollectionViewCell> QBHotLiveCollectionView::cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip)
{
    auto cell = std::static_pointer_cast<QBHotLiveCollectionCell>(c.dequeueReusableCell("QBHotLiveCollectionCell", ip));
    if (ip.item() < static_cast<int>(hotArr.size())) cell->getHotLiveCollectionModel(*hotArr[ip.item()]);
    return cell;
}

void QBHotLiveCollectionView::didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip)
{
    c.deselectItemAtIndexPath(ip, true);
    if (ip.item() >= static_cast<int>(hotArr.size())) return;
    if (auto d = hotDelegate.get()) d->qbHotLiveCollectionView(hotArr[ip.item()]);
}

std::shared_ptr<QBHomeHotLiveView> QBHomeHotLiveView::make(const ui::Rect& frame)
{
    auto v = std::make_shared<QBHomeHotLiveView>(frame);
    // Done after construction, for the same shared_from_this reason as
    // QBHotLiveCollectionView::make.
    v->hotCollectionView->hotDelegate = std::static_pointer_cast<QBHotLiveCollectionViewDelegate>(v);
    return v;
}

QBHomeHotLiveView::QBHomeHotLiveView(const ui::Rect& frame) : ui::View(frame)
{
    // The title row and the strip heights are 48/736 and 100/736 of the screen height.
    double r = H() * 48 / 736, c = H() * 100 / 736;
    titleView = std::make_shared<ui::View>(ui::Rect(0, 0, W(), r));
    addSubview(titleView);
    imgIcon = std::make_shared<ui::ImageView>(ui::Rect(5, (r - 15) / 2, 15, 15));
    titleView->addSubview(imgIcon);
    btnTitle = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(25, 0, 100, r));
    btnTitle->setTitleColor(ui::Color::black());
    btnTitle->titleLabel()->setFont(ui::Font::system(16));
    btnTitle->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    btnTitle->setUserInteractionEnabled(false);
    titleView->addSubview(btnTitle);
    hotCollectionView = QBHotLiveCollectionView::make(ui::Rect(0, r, W(), c));
    addSubview(hotCollectionView);
}

void QBHomeHotLiveView::getHotLiveWithHotArray(const std::vector<std::shared_ptr<QBModelHomeRecommend>>& list)
{
    // An empty list keeps the earlier title and cards.
    if (list.empty()) return;
    btnTitle->setTitle("热门直播");
    hotCollectionView->getHotLiveCollectionViewWithHotArray(list);
}

void QBHomeHotLiveView::qbHotLiveCollectionView(const std::shared_ptr<QBModelHomeRecommend>& entry)
{
    if (auto d = delegate.get()) d->hotliveViewDidSelectedWithItem(entry);
}

// --- section cards

MainClickView::MainClickView(const ui::Rect& frame) : ui::View(frame), w_(frame.size.width), h_(frame.size.height)
{
    double t = titleBand();
    auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, w_, h_ - t));
    cover->layer().cornerRadius = 8;
    cover->setClipsToBounds(true);
    addSubview(cover);
    imageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w_, h_ - t));
    cover->addSubview(imageView);
    auto shadow = std::make_shared<ui::ImageView>(ui::Image::named("home_shadow"));
    shadow->setFrame(ui::Rect(0, h_ - t - 30, w_, 30));
    cover->addSubview(shadow);
    nickName = std::make_shared<ui::Label>();
    nickName->setTextColor(ui::Color::white());
    nickName->setBackgroundColor(ui::Color::clear());
    nickName->setFont(ui::Font::system(11));
    shadow->addSubview(nickName);
    peoButton = std::make_shared<ButtonImageLeft>();
    peoButton->setImage(ui::Image::named("button_num"));
    peoButton->setTitleColor(ui::Color::white());
    peoButton->titleLabel()->setFont(ui::Font::system(11));
    shadow->addSubview(peoButton);
    // Covers the whole image and is shown by reset; loadDataWithModel hides it for a live room.
    isliveLabel = std::make_shared<QuibraLabel>(ui::Rect(0, 0, w_, h_ - t));
    isliveLabel->setText("主播正在休息~");
    isliveLabel->setTextColor(ui::Color::white());
    isliveLabel->setTextAlignment(ui::TextAlignment::Center);
    isliveLabel->setFont(ui::Font::boldSystem(H() == 568 ? 14 : 16));
    imageView->addSubview(isliveLabel);
    auto band = std::make_shared<ui::View>(ui::Rect(0, h_ - t, w_, t));
    band->setBackgroundColor(ui::Color::white());
    addSubview(band);
    gameName = std::make_shared<ui::Label>(ui::Rect(2, 0, w_ - 4, t));
    gameName->setTextColor(ui::Color::black());
    gameName->setBackgroundColor(ui::Color::white());
    gameName->setFont(ui::Font::system(H() == 736 ? 13 : 12));
    band->addSubview(gameName);
    // The constructor and reuse share reset, so a fresh card and a card with no room look the
    // same.
    reset();
}

void MainClickView::reset()
{
    imageView->setImage(ui::Image::named(kPlaceholder));
    nickName->setText("");
    // Two thirds of the card wide until a nickname is measured.
    nickName->setFrame(ui::Rect(4, 10, 2 * w_ / 3, 18));
    peoButton->setTitle("0");
    peoButton->setFrame(ui::Rect(w_ - 40, 10, 40, 18));
    gameName->setText("");
    isliveLabelHidden(false);
}

ui::Size MainClickView::sizeWithSize(const std::string& text, double fontSize)
{
    // Measured with the width left open (0) and a height of 18.
    ui::Size s = ui::TextMetrics::size(text, ui::Font::system(fontSize), {0, 18});
    return s;
}

void MainClickView::isliveLabelHidden(bool hidden)
{
    isliveLabel->setHidden(hidden);
    isliveLabel->setBackgroundColor(hidden ? ui::Color::clear() : ui::Color(32, 32, 32, 0.6));
}

void MainClickView::loadDataWithModel(const MainPageCellModel& e)
{
    if (isText(e.image)) loadURL(*imageView, e.image, kPlaceholder);
    if (isText(e.channel)) gameName->setText(e.channel.get<std::string>());
    if (isText(e.nickname)) {
        nickName->setText(e.nickname.get<std::string>());
        // The label is as wide as the nickname measured at 11 points.
        nickName->setFrame(ui::Rect(4, 10, sizeWithSize(e.nickname.get<std::string>(), 11).width, 18));
    }
    if (isText(e.views)) {
        peoButton->setTitle(e.views.get<std::string>());
        double bw = peoButton->width();
        // Right-aligned 2 points from the card's edge, using the button's current width.
        peoButton->setFrame(ui::Rect(w_ - bw - 2, 10, bw, 18));
    }
    // Hidden only when is_live is present and equals 1; any other value shows the resting overlay.
    isliveLabelHidden(!e.is_live.is_null() && base::intValue(e.is_live) == 1);
}

GameTableViewCell::GameTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "GameTableViewCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::Size s = cardSize();
    double m = margin();
    for (int i = 0; i < 4; ++i) {
        // A 2 × 2 grid: i % 2 gives the column and i / 2 the row. E.g. i = 3 sits at x = 2m +
        // width, y = height + m.
        auto card = std::make_shared<MainClickView>(ui::Rect(m + (i % 2) * (s.width + m), (i / 2) * (s.height + m), s.width, s.height));
        card->setTag(i);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        // A card with no room at its index shows a hint instead of calling onTapCellBlock.
        tap->addAction([this, i](ui::GestureRecognizer&) {
            if (mainPageModel && i < static_cast<int>(mainPageModel->data.size())) {
                if (onTapCellBlock) onTapCellBlock(mainPageModel->data[i]);
            } else {
                ContentManager::showHint(std::string("视频不存在"), ui::Application::shared().keyWindow());
            }
        });
        card->addGestureRecognizer(tap);
        contentView()->addSubview(card);
        cards.push_back(card);
    }
}

void GameTableViewCell::loadDataWithModel(const std::shared_ptr<MainPageModel>& section)
{
    mainPageModel = section;
    for (size_t i = 0; i < cards.size(); ++i) {
        // A card with no room at its place goes back to its initial look.
        if (section && i < section->data.size()) cards[i]->loadDataWithModel(*section->data[i]);
        else cards[i]->reset();
    }
}

// --- game sections

double GameTableView::headerHeight()
{
    double h = H();
    // The top spacing depends on the screen height: 20 for 480 or 568, 15 for 667, else 10, plus
    // 50/736 of the height. At 667 that is about 60.3.
    double e = (h == 480 || h == 568) ? 20 : h == 667 ? 15 : 10;
    return e + h * 50 / 736;
}

double GameTableView::rowHeight()
{
    // Two rows of cards with one margin between them.
    return 2 * cardSize().height + margin();
}

std::shared_ptr<GameTableView> GameTableView::make(const ui::Rect& frame)
{
    auto t = std::make_shared<GameTableView>(frame);
    t->setDataSource(t);
    t->setDelegate(t);
    return t;
}

GameTableView::GameTableView(const ui::Rect& frame) : ui::TableView(frame, ui::TableViewStyle::Grouped)
{
    setShowsVerticalScrollIndicator(false);
    setBackgroundColor(ui::Color::white());
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

int GameTableView::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(data.size()); }

std::shared_ptr<ui::TableViewCell> GameTableView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    // A reused cell gets its tap callback set again, so it always reaches this table.
    auto cell = std::dynamic_pointer_cast<GameTableViewCell>(t.dequeueReusableCellWithIdentifier("GameTableViewCell"));
    if (!cell) cell = std::make_shared<GameTableViewCell>();
    std::weak_ptr<GameTableView> weak = std::static_pointer_cast<GameTableView>(shared_from_this());
    cell->onTapCellBlock = [weak](const std::shared_ptr<MainPageCellModel>& entry) {
        auto self = weak.lock();
        if (self && self->liveRoomBlock) self->liveRoomBlock(entry);
    };
    // The section index picks the model; an index past data leaves the cell's previous cards.
    if (ip.section < static_cast<int>(data.size())) cell->loadDataWithModel(data[ip.section]);
    return cell;
}

std::optional<double> GameTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return rowHeight(); }

std::optional<double> GameTableView::heightForHeaderInSection(ui::TableView&, int) { return headerHeight(); }

std::optional<double> GameTableView::heightForFooterInSection(ui::TableView&, int)
{
    // The smallest positive double makes the section footer practically zero high.
    return std::numeric_limits<double>::min();
}

ui::View::Ptr GameTableView::viewForHeaderInSection(ui::TableView&, int section)
{
    double hh = headerHeight(), m = margin(), w = W();
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, w, hh));
    header->setTag(section);
    // A 10-point grey band starting 10 points down, with hairlines at its top and at 9.7.
    auto band = std::make_shared<ui::View>(ui::Rect(0, 10, w, 10));
    band->setBackgroundColor(ui::Color(250, 250, 250));
    for (double y : {0.0, 9.7}) {
        auto line = std::make_shared<ui::View>(ui::Rect(0, y, w, 0.5));
        line->setBackgroundColor(ui::Color(233, 233, 233));
        band->addSubview(line);
    }
    header->addSubview(band);
    // Centres the 15-point row in the space below the first 20 points, e.g. header 60.3 gives z
    // about 32.7.
    double z = 20 + (hh - 20 - 15) / 2;
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(m, z, 15, 15));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    const auto* model = section < static_cast<int>(data.size()) ? data[section].get() : nullptr;
    // A missing or non-string icon loads an empty URL and shows the recommand_live placeholder.
    loadURL(*icon, model && isText(model->icon) ? model->icon : base::Value(), "recommand_live");
    header->addSubview(icon);
    auto name = std::make_shared<ui::Label>(ui::Rect(m + 20, z, 200, 15));
    name->setTextColor(ui::Color::black());
    name->setFont(ui::Font::system(16));
    if (model && !model->cname.is_null()) name->setText(base::describe(model->cname));
    header->addSubview(name);
    auto more = std::make_shared<ui::Label>(ui::Rect(w - m - 15 - 56, z, 56, 15));
    more->setText("更多直播");
    more->setTextColor(ui::Color::lightGray());
    more->setTextAlignment(ui::TextAlignment::Right);
    more->setFont(ui::Font::system(H() == 736 ? 13 : 12));
    header->addSubview(more);
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::named("live_more_lightGray"));
    arrow->setFrame(ui::Rect(w - m - 15, z, 15, 15));
    arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
    header->addSubview(arrow);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<GameTableView> weak = std::static_pointer_cast<GameTableView>(shared_from_this());
    // The section is captured when the header is built and passed to allAction on tap.
    tap->addAction([weak, section](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->allAction(section);
    });
    header->addGestureRecognizer(tap);
    return header;
}

void GameTableView::allAction(int section)
{
    // Out-of-range sections and a missing allBlock are ignored.
    if (section < 0 || section >= static_cast<int>(data.size()) || !allBlock) return;
    const auto& s = *data[section];
    allBlock(base::describe(s.gid), s.cname.is_string() ? s.cname.get<std::string>() : base::describe(s.cname));
}

// --- the page

std::shared_ptr<QBHomeRecommandView> QBHomeRecommandView::initWithFrame(const ui::Rect& frame)
{
    // drawingUI and prepareData use shared_from_this, so they run after construction.
    auto v = std::make_shared<QBHomeRecommandView>(frame);
    v->drawingUI();
    v->prepareData();
    return v;
}

QBHomeRecommandView::QBHomeRecommandView(const ui::Rect& frame) : ui::View(frame) {}

void QBHomeRecommandView::drawingUI()
{
    auto self = std::static_pointer_cast<QBHomeRecommandView>(shared_from_this());
    gameTableView = GameTableView::make(bounds());
    addSubview(gameTableView);
    // The banner is W / 2.6 high, e.g. about 144 at W = 375; the strip is 148/736 of the screen
    // height.
    double w = W(), bannerH = w / 2.6, stripH = H() * 148 / 736;
    adView = std::make_shared<ui::View>(ui::Rect(0, 0, w, bannerH + stripH));
    adView->setBackgroundColor(ui::Color::clear());
    scrollView = std::make_shared<kits::BannerCarousel>(ui::Rect(0, 0, w, bannerH),
                                                        std::static_pointer_cast<kits::BannerCarouselDelegate>(self));
    scrollView->setPageControlAliment(kits::PageDotsAlignment::Right);
    scrollView->setPageControlRightOffset(10);
    scrollView->setPageControlBottomOffset(10);
    scrollView->setHidesForSinglePage(true);
    scrollView->setCurrentPageDotColor(ui::Color(255, 55, 27));
    scrollView->setPageDotColor(ui::Color::lightGray());
    scrollView->setTitleLabelHeight(34);
    scrollView->setTitleLabelTextColor(ui::Color::white());
    scrollView->setTitleLabelTextFont(ui::Font::system(14));
    scrollView->setTitleLabelBackgroundColor(ui::Color(0, 0, 0, 0.5));
    scrollView->setBackgroundColor(ui::Color::clear());
    scrollView->setAutoScrollTimeInterval(5);
    adView->addSubview(scrollView);
    hotView = QBHomeHotLiveView::make(ui::Rect(0, bannerH, w, stripH));
    hotView->delegate = std::static_pointer_cast<QBHomeHotLiveViewDelegate>(self);
    adView->addSubview(hotView);
    // As the table header, the banner and strip scroll with the sections.
    gameTableView->setTableHeaderView(adView);
    std::weak_ptr<QBHomeRecommandView> weak = self;
    gameTableView->allBlock = [weak](const std::string& gid, const std::string& gname) {
        auto s = weak.lock();
        if (!s) return;
        if (auto d = s->delegate.get()) d->goMoreGameListWithGid(gid, gname);
    };
    gameTableView->liveRoomBlock = [weak](const std::shared_ptr<BaseModel>& entry) {
        auto s = weak.lock();
        if (!s) return;
        if (auto d = s->delegate.get()) d->goLiveRoom(entry);
    };
}

void QBHomeRecommandView::prepareData()
{
    std::weak_ptr<QBHomeRecommandView> weak = std::static_pointer_cast<QBHomeRecommandView>(shared_from_this());
    auto header = kits::RefreshHeader::attach(*gameTableView, [weak] {
        if (auto s = weak.lock()) s->loadData();
    });
    header->setLastUpdatedTimeLabelHidden(true);
    header->beginRefreshing();
}

void QBHomeRecommandView::loadData()
{
    std::weak_ptr<QBHomeRecommandView> weak = std::static_pointer_cast<QBHomeRecommandView>(shared_from_this());
    QBHttpManager::getBannerImages([weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        if (!self) return;
        // On failure the carousel keeps its earlier banners, and the chain goes on.
        if (!error && base::hasMember(reply, "data")) {
            self->bannerArr = ModelBanner::parseJsonWithDictionary(reply);
            self->bannerImages.clear();
            self->bannerTitles.clear();
            // Kept index-aligned with the banners: a missing field is an empty text.
            for (const auto& b : self->bannerArr) {
                self->bannerImages.push_back(b->image.is_null() ? std::string()
                                                                : pictureURL(base::describe(b->image)));
                self->bannerTitles.push_back(b->img_title.is_null() ? std::string() : base::describe(b->img_title));
            }
            self->scrollView->setTitlesGroup(self->bannerTitles);
            self->scrollView->setImageURLStringsGroup(self->bannerImages);
        }
        // Called on every reply, so the next request always starts.
        self->getNewHomeHotRecommendData();
    });
}

void QBHomeRecommandView::getNewHomeHotRecommendData()
{
    std::weak_ptr<QBHomeRecommandView> weak = std::static_pointer_cast<QBHomeRecommandView>(shared_from_this());
    QBHttpManager::getHomeRecommend([weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the check, so after a failure the list is empty while the strip keeps its
        // earlier cards.
        self->hotliveArray.clear();
        if (ok(reply, error)) {
            self->hotliveArray = QBModelHomeRecommend::parseJsonWithDictionary(reply);
            self->hotView->getHotLiveWithHotArray(self->hotliveArray);
            loadURL(*self->hotView->imgIcon, base::member(reply, "icon"), "recommand_hotlive");
        }
        self->loadHomeRecGamesData();
    });
}

void QBHomeRecommandView::loadHomeRecGamesData()
{
    std::weak_ptr<QBHomeRecommandView> weak = std::static_pointer_cast<QBHomeRecommandView>(shared_from_this());
    QBHttpManager::getHomeRecGames([weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Sections are replaced only on a good reply; the reload and header end run on every
        // reply, which ends the pull-down.
        if (ok(reply, error)) self->gameTableView->data = MainPageModel::parsingJSonWithData(reply);
        self->gameTableView->reloadData();
        if (auto header = kits::RefreshHeader::of(*self->gameTableView)) header->endRefreshing();
    });
}

void QBHomeRecommandView::didSelectItemAtIndex(kits::BannerCarousel&, long index)
{
    // An index outside bannerArr is ignored.
    if (index < 0 || index >= static_cast<long>(bannerArr.size())) return;
    if (auto d = delegate.get()) d->goLiveRoom(bannerArr[index]);
}

void QBHomeRecommandView::hotliveViewDidSelectedWithItem(const std::shared_ptr<QBModelHomeRecommend>& entry)
{
    if (auto d = delegate.get()) d->goLiveRoom(entry);
}
