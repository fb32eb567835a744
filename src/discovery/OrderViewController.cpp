/*
 * Lays out and runs the channel-order editor, with every size scaled from a 736 pt tall screen.
 * Each tile handles its own touches. touchesBegan stops scrolling and raises the tile,
 * touchesMoved drags it and moves it within or between the editor's viewArr1 and viewArr2, and
 * touchesEnded turns a tap into a move to the other list, then slides every tile to its slot.
 * Tiles reach the editor only through a weak pointer, while the editor owns the tiles. The editor
 * seeds the channel files when needed, reads both lists and builds one tile per entry.
 */
#include "discovery/OrderViewController.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {
constexpr const char* kRecommend = "推荐";
// The in-use list is full at six tiles, the recommended one included.
constexpr size_t kMaxInUse = 6;

// Returns list.size() when the tile is not in the list.
size_t indexOf(const TileList& list, const TouchView* tile)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == tile) return i;
    return list.size();
}

void slide(TouchView& tile, ui::Point origin)
{
    ui::Rect frame = tile.frame();
    ui::View::animate(0.3, 0, ui::AnimationOptionNone, [&tile, frame, origin] {
        tile.setFrame(ui::Rect(origin.x, origin.y, frame.size.width, frame.size.height));
    });
}
} // namespace

OrderGeometry OrderGeometry::current()
{
    auto& s = ui::Screen::mainScreen();
    OrderGeometry g;
    g.W = s.width();
    g.H = s.height();
    // At H = 736 and W = 414: tile width w = 100, tile height t = 30, row pitch r = 40, and gap g
    // = (414 - 300) / 4 = 28.5, so three tiles and four gaps fill the width.
    g.w = g.H * 100 / 736;
    g.t = g.H * 30 / 736;
    g.r = g.H * 30 / 736 + g.H * 10 / 736;
    g.g = (g.W - 3 * g.w) / 4;
    return g;
}

ui::Point OrderGeometry::slotInUse(size_t i) const
{
    // Fills rows of three from left to right; at 414 × 736, i = 4 gives x = 28.5 + 128.5 = 157 and
    // y = 84 + 40 = 124.
    return {g + static_cast<double>(i % 3) * (g + w), inUseTop() + std::floor(static_cast<double>(i / 3)) * r};
}

ui::Point OrderGeometry::slotOther(size_t i) const
{
    return {g + static_cast<double>(i % 3) * (g + w), otherTop() + std::floor(static_cast<double>(i / 3)) * r};
}

// --- TouchView

TouchView::TouchView(const ui::Rect& frame) : ui::ImageView(frame)
{
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
    label = std::make_shared<ui::Label>(bounds());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::white());
    label->setTextColor(ui::Color::darkGray());
    label->layer().borderWidth = 0.5;
    label->layer().borderColor = ui::Color(221, 221, 221);
    double H = ui::Screen::mainScreen().height();
    // Font size follows the screen height: 11 at 568 or 480, 13 at 667, and 14 for any other
    // height.
    label->setFont(ui::Font::system(H == 568 || H == 480 ? 11 : H == 667 ? 13 : 14));
    addSubview(label);
}

void TouchView::layoutSubviews()
{
    ui::ImageView::layoutSubviews();
    label->setFrame(ui::Rect(0, 0, width(), height()));
}

void TouchView::setTouchViewModel(std::shared_ptr<TouchViewModel> model)
{
    touchViewModel_ = std::move(model);
    if (touchViewModel_) label->setText(touchViewModel_->title);
}

bool TouchView::isRecommend() const { return label->text() == kRecommend; }

bool TouchView::buttonInArrayArea1(const TileList& list, ui::Point c) const
{
    auto geo = OrderGeometry::current();
    double y0 = geo.inUseTop();
    double n = static_cast<double>(list.size());
    // The area is the list's full rows plus a partial row for the remainder. With four tiles, rows
    // = 1 and rest = 1, so at H = 736 it spans y 84–124 across three columns and y 124–164 across
    // one. An empty list gives no area.
    double x0 = (geo.W - 240) / 4, rows = std::floor(n / 3), rest = std::fmod(n, 3);
    return (x0 < c.x && c.x < x0 + 3 * (geo.g + geo.w) && y0 < c.y && c.y < y0 + rows * geo.r) ||
           (x0 < c.x && c.x < x0 + rest * (geo.g + geo.w) && y0 + rows * geo.r < c.y && c.y < y0 + (rows + 1) * geo.r);
}

bool TouchView::buttonInArrayArea2(const TileList& list, ui::Point c) const
{
    auto geo = OrderGeometry::current();
    // Starts three row pitches below inUseTop; at H = 736 that is 84 + 3 × 40 = 204, the other
    // list's top.
    double y0 = geo.inUseTop() + array2StartY() * geo.r;
    double n = static_cast<double>(list.size());
    double x0 = (geo.W - 240) / 4, rows = std::floor(n / 3), rest = std::fmod(n, 3);
    return (x0 < c.x && c.x < x0 + 3 * (geo.g + geo.w) && y0 < c.y && c.y < y0 + rows * geo.r) ||
           (x0 < c.x && c.x < x0 + rest * (geo.g + geo.w) && y0 + rows * geo.r < c.y && c.y < y0 + (rows + 1) * geo.r);
}

// The other list is drawn three rows below the first row of the list in use, whatever the number of
// channels in use; its hit area starts there too.
int TouchView::array2StartY() const { return 3; }

size_t TouchView::dropIndex(ui::Point c, double top) const
{
    auto geo = OrderGeometry::current();
    // Column and row are clamped at zero, so a point left of or above the grid lands in the first
    // column or row. At 414 × 736 with top 84, c = (200, 130) gives column floor(171.5 / 128.5) =
    // 1, row floor(46 / 40) = 1, and index 4.
    double x = std::trunc(c.x), y = std::trunc(c.y);
    double col = std::floor((x - geo.g) / (geo.g + geo.w));
    if (col < 0) col = 0;
    double row = std::floor((y - top) / geo.r);
    if (row < 0) row = 0;
    return static_cast<size_t>(col + 3 * row);
}

void TouchView::move(TileList& from, TileList& to, bool toInUse, size_t at)
{
    size_t i = indexOf(from, this);
    if (i == from.size()) return;
    auto self = from[i];
    from.erase(from.begin() + static_cast<long>(i));
    // The index is clamped after the erase, so moving within one list to its size puts the tile
    // last.
    at = std::min(at, to.size());
    to.insert(to.begin() + static_cast<long>(at), self);
    inUse_ = toInUse;
}

void TouchView::touchesBegan(const std::vector<ui::Touch>& touches)
{
    if (auto d = delegate_.get()) d->scrollDisSlide(false);
    // The finger's offset inside the tile keeps the grabbed point under the finger while dragging.
    if (!touches.empty()) offset_ = touches.front().locationIn(this);
    if (auto parent = superview()) parent->bringSubviewToFront(this);
}

void TouchView::touchesMoved(const std::vector<ui::Touch>& touches)
{
    auto editor = editor_.lock();
    if (!editor || touches.empty() || !superview()) return;
    // Marks the touch as a drag, so touchesEnded will not treat it as a tap.
    moved_ = true;
    if (isRecommend()) return;
    auto geo = OrderGeometry::current();
    ui::Point finger = touches.front().locationIn(superview());
    setFrame(ui::Rect(finger.x - offset_.x, finger.y - offset_.y, width(), height()));
    TileList& one = editor->viewArr1;
    TileList& two = editor->viewArr2;
    size_t N = one.size();
    // While the in-use list is full, dragging a tile from the other list with its top above y =
    // 180 asks for the notice.
    if (N >= kMaxInUse && !inUse_ && frame().y() < 180) showNotice();
    // c is the tile's centre: its origin plus half the tile width and height.
    ui::Point c{finger.x - offset_.x + geo.w / 2, finger.y - offset_.y + geo.t / 2};
    // A centre over the first in-use tile changes nothing, so that slot stays with its tile.
    if (!one.empty() && one.front()->frame().contains(c)) return;

    if (!inUse_) {
        if (buttonInArrayArea1(one, c)) {
            if (N < kMaxInUse) {
                size_t k = dropIndex(c, geo.inUseTop());
                // Index 0 is never taken, and the index is capped at N so the tile joins at most
                // at the end.
                if (k >= 1) move(two, one, true, std::min(k, N));
            }
            animationAction1a();
            animationAction2();
        } else if (c.y < geo.otherTop()) {
            if (N < kMaxInUse) move(two, one, true, N);
            animationAction2();
        } else if (buttonInArrayArea2(two, c)) {
            // Reorders within the other list; animationAction2a skips this tile so it stays under
            // the finger.
            move(two, two, false, dropIndex(c, geo.otherTop()));
            animationAction2a();
        } else {
            move(two, two, false, two.size());
            animationAction2a();
        }
        return;
    }
    if (buttonInArrayArea1(one, c)) {
        size_t k = dropIndex(c, geo.inUseTop());
        if (k < 1) return;
        move(one, one, true, k);
        animationAction1a();
        animationAction2();
    } else if (c.y < geo.otherTop()) {
        move(one, one, true, one.size());
        animationAction1a();
        animationAction2();
    } else if (buttonInArrayArea2(two, c)) {
        // Leaving the in-use area moves the tile into the other list at the slot under its centre,
        // or last when outside that list's area.
        move(one, two, false, dropIndex(c, geo.otherTop()));
        animationAction2a();
    } else {
        move(one, two, false, two.size());
        animationAction2a();
    }
}

void TouchView::touchesEnded(const std::vector<ui::Touch>&)
{
    auto editor = editor_.lock();
    // A touch that did not move is a tap. It sends the tile to the end of the other list, or shows
    // the notice when the in-use list is full.
    if (editor && !moved_ && !isRecommend()) {
        TileList& one = editor->viewArr1;
        TileList& two = editor->viewArr2;
        if (inUse_) {
            move(one, two, false, two.size());
        } else if (one.size() >= kMaxInUse) {
            animationAction2();
            showNotice();
        } else {
            move(two, one, true, one.size());
        }
    }
    // Every tile, the touched one included, slides to the slot of its index, which snaps a dragged
    // tile into place.
    animationAction();
    moved_ = false;
    if (auto d = delegate_.get()) d->scrollDisSlide(true);
}

void TouchView::showNotice()
{
    if (auto editor = editor_.lock()) editor->showFullNotice();
}

void TouchView::animationAction()
{
    auto editor = editor_.lock();
    if (!editor) return;
    auto geo = OrderGeometry::current();
    for (size_t i = 0; i < editor->viewArr1.size(); ++i) slide(*editor->viewArr1[i], geo.slotInUse(i));
    for (size_t i = 0; i < editor->viewArr2.size(); ++i) slide(*editor->viewArr2[i], geo.slotOther(i));
}

void TouchView::animationAction1a()
{
    auto editor = editor_.lock();
    if (!editor) return;
    auto geo = OrderGeometry::current();
    // Skips the dragged tile so only the others make room.
    for (size_t i = 0; i < editor->viewArr1.size(); ++i)
        if (editor->viewArr1[i].get() != this) slide(*editor->viewArr1[i], geo.slotInUse(i));
}

void TouchView::animationAction2()
{
    auto editor = editor_.lock();
    if (!editor) return;
    auto geo = OrderGeometry::current();
    for (size_t i = 0; i < editor->viewArr2.size(); ++i) slide(*editor->viewArr2[i], geo.slotOther(i));
}

void TouchView::animationAction2a()
{
    auto editor = editor_.lock();
    if (!editor) return;
    auto geo = OrderGeometry::current();
    for (size_t i = 0; i < editor->viewArr2.size(); ++i)
        if (editor->viewArr2[i].get() != this) slide(*editor->viewArr2[i], geo.slotOther(i));
}

// --- OrderViewController

void OrderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto geo = OrderGeometry::current();
    view()->setBackgroundColor(ui::Color::white());
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, geo.W, geo.H));
    scrollView->setBackgroundColor(ui::Color(241, 241, 241));
    view()->addSubview(scrollView);
    double vw = view()->width(), vh = view()->height();
    backButton = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(vw - 54, vh - 103, 44, 44));
    backButton->setBackgroundColor(ui::Color::white());
    backButton->layer().cornerRadius = 22;
    backButton->setClipsToBounds(true);
    backButton->setShowsTouchWhenHighlighted(true);
    backButton->setImage(ui::Image::named("order_back.png"));
    backButton->setImage(ui::Image::named("order_back_select.png"), ui::ControlStateHighlighted);
    view()->addSubview(backButton);
}

void OrderViewController::seed(const std::vector<std::string>& titles, const std::vector<std::string>& urlStrings)
{
    ChannelList working;
    // Titles and ids pair up only to the length of the shorter list.
    size_t n = std::min(titles.size(), urlStrings.size());
    for (size_t i = 0; i < n; ++i) {
        working.push_back(TouchViewModel::initWithTitle(titles[i], urlStrings[i]));
        // The first four pairs go to the in-use file and the rest to the other file; with ten
        // pairs that is 0–3 and 4–9. With three or fewer, all go to the other file; with exactly
        // four, the other file is not written.
        if (i == 3) {
            channelfiles::write(working, channelfiles::inUsePath());
            working.clear();
        } else if (i == n - 1) {
            channelfiles::write(working, channelfiles::otherPath());
        }
    }
}

void OrderViewController::setSubViewsWithTitleAry(const std::vector<std::string>& titles,
                                                  const std::vector<std::string>& urlStrings)
{
    auto geo = OrderGeometry::current();
    kongWidth = geo.g;
    std::error_code ec;
    std::string inUse = channelfiles::inUsePath();
    if (!std::filesystem::exists(inUse, ec)) seed(titles, urlStrings);
    base::StoredFileLoad inUseState{}, othersState{};
    modelArr1 = channelfiles::read(inUse, &inUseState);
    ChannelList others = channelfiles::read(channelfiles::otherPath(), &othersState);
    // Files that could not be opened may hold the user's order: no lists, so closing the editor writes nothing.
    if (inUseState == base::StoredFileLoad::Stuck || othersState == base::StoredFileLoad::Stuck) {
        // Returns before the old tiles are removed, so the grids keep what they showed.
        filled_ = false;
        return;
    }
    // An in-use file that exists but reads as empty is replaced by a fresh seed, and both lists
    // are read again without load states.
    if (modelArr1.empty() && std::filesystem::exists(inUse, ec)) {
        std::filesystem::remove(inUse, ec);
        seed(titles, urlStrings);
        modelArr1 = channelfiles::read(inUse);
        others = channelfiles::read(channelfiles::otherPath());
    }

    // Old tiles leave the scroll view before the lists are rebuilt, so a second call does not
    // stack grids.
    for (auto& tile : viewArr1) tile->removeFromSuperview();
    for (auto& tile : viewArr2) tile->removeFromSuperview();
    viewArr1.clear();
    viewArr2.clear();
    // Each heading sits in the band just above its grid: at H = 736, 44 and 164 are 40 pt above
    // the tops 84 and 204.
    addHeading(geo.H * 44 / 736, "常用频道", "(长按可调整频道顺序,点击删除,最多添加6个)", 260, titleLabel);
    addHeading(geo.H * 164 / 736, "更多频道", "(点击添加您感兴趣的频道)", 200, titleLabel2);
    for (size_t i = 0; i < modelArr1.size(); ++i) viewArr1.push_back(makeTile(modelArr1[i], true, i));
    for (size_t i = 0; i < others.size(); ++i) viewArr2.push_back(makeTile(others[i], false, i));
    // The content reaches one row past the other list's full rows; seven tiles at H = 736 give 204
    // + 40 × (2 + 1) = 324.
    scrollView->setContentSize({geo.W, geo.otherTop() + geo.r * (std::floor(static_cast<double>(viewArr2.size()) / 3) + 1)});
    filled_ = true;
}

void OrderViewController::addHeading(double y, const std::string& title, const std::string& hint, double hintWidth,
                                     std::shared_ptr<ui::Label>& titleOut)
{
    auto geo = OrderGeometry::current();
    double b = geo.H * 40 / 736;
    auto bar = std::make_shared<ui::View>(ui::Rect(geo.g, y + (b - geo.H * 12 / 736) / 2, 2, 12));
    bar->setBackgroundColor(ui::Color::red());
    scrollView->addSubview(bar);
    double headingSize = (geo.H == 568 || geo.H == 480) ? 13 : geo.H == 667 ? 14 : 15;
    titleOut = std::make_shared<ui::Label>(ui::Rect(geo.g + 2, y, 70, b));
    titleOut->setText(title);
    titleOut->setTextAlignment(ui::TextAlignment::Center);
    titleOut->setTextColor(ui::Color::gray());
    titleOut->setFont(ui::Font::system(headingSize));
    scrollView->addSubview(titleOut);
    auto hintLabel = std::make_shared<ui::Label>(ui::Rect(geo.g + 72, y, hintWidth, b));
    hintLabel->setText(hint);
    hintLabel->setTextColor(ui::Color::lightGray());
    hintLabel->setFont(ui::Font::system(geo.H == 736 ? 13 : 11));
    scrollView->addSubview(hintLabel);
}

std::shared_ptr<TouchView> OrderViewController::makeTile(const std::shared_ptr<TouchViewModel>& model, bool inUse, size_t index)
{
    auto geo = OrderGeometry::current();
    ui::Point slot = inUse ? geo.slotInUse(index) : geo.slotOther(index);
    auto tile = std::make_shared<TouchView>(ui::Rect(slot.x, slot.y, geo.w, geo.t));
    tile->setBackgroundColor(ui::Color(210, 210, 210));
    // shared_from_this needs the controller to be held by a shared_ptr already; tiles keep it only
    // weakly, so they do not keep it alive.
    auto self = std::static_pointer_cast<OrderViewController>(shared_from_this());
    tile->setTouchViewDelegate(std::static_pointer_cast<TouchViewProtocal>(self));
    tile->setEditor(self);
    tile->setInUse(inUse);
    tile->kongWidth = geo.g;
    tile->setTouchViewModel(model);
    scrollView->addSubview(tile);
    return tile;
}

void OrderViewController::scrollDisSlide(bool enabled)
{
    auto geo = OrderGeometry::current();
    scrollView->setScrollEnabled(enabled);
    // Also resizes the content, since a drag may have changed how many tiles the other list holds.
    scrollView->setContentSize({geo.W, geo.otherTop() + geo.r * (std::floor(static_cast<double>(viewArr2.size()) / 3) + 1)});
}

void OrderViewController::showFullNotice()
{
    // While a notice is visible no new one is made, so repeated drags show it once.
    if (notice_ && notice_->isVisible()) return;
    notice_ = ui::AlertView::make("最多可以订阅六个频道", "", nullptr, "");
    notice_->show();
    std::weak_ptr<OrderViewController> weak = std::static_pointer_cast<OrderViewController>(shared_from_this());
    // The one-shot timer holds the controller weakly; if the controller is gone when the timer
    // fires, nothing happens.
    noticeTimer_ = base::Timer::scheduled(1.0, false, [weak](base::Timer&) {
        if (auto self = weak.lock()) self->alertMove();
    });
}

void OrderViewController::alertMove()
{
    if (notice_) notice_->dismissWithClickedButtonIndex(0, true);
    notice_.reset();
    noticeTimer_.reset();
    // animationAction lays out both lists, so calling it on the first tile of either list returns
    // every tile to its slot.
    for (auto& tile : viewArr1) {
        tile->animationAction();
        break;
    }
    if (viewArr1.empty() && !viewArr2.empty()) viewArr2.front()->animationAction();
}

std::shared_ptr<OrderButton> OrderButton::orderButtonWithViewController(const std::shared_ptr<ui::ViewController>& vc)
{
    auto& s = ui::Screen::mainScreen();
    // A 40 pt square at the screen's right edge, 64 pt from the top.
    auto button = std::make_shared<OrderButton>(ui::ButtonType::Custom, ui::Rect(s.width() - 40, 64, 40, 40));
    button->vc = vc;
    button->setImage(ui::Image::named("more_button"));
    return button;
}
