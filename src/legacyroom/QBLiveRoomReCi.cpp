/*
 * Builds the hot-word panel in its constructor: a tap backdrop over the landscape area, and a dark
 * side sheet holding a table that slides in from the left. The table reads its rows from one
 * static phrase list. Selecting a row sends that phrase through the panel's own chat model to the
 * room in cid, so setCid must run before the first tap.
 */
#include "legacyroom/QBLiveRoomReCi.h"

#include "app/ContentManager.h"
#include "chat/SocketChatModel.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <cmath>

// The list is built once, on the first call, and shared by the row count, the cell text and
// sending, so all three agree.
const std::vector<std::string>& QBLiveRoomReCi::phrases() {
    static const std::vector<std::string> list = {"66666666", "233333333", "不作就不会死", "不要怂,就是干!",
                                                  "色青主播,我要报警了!", "我要报警了!", "瞬间爆炸", "BMG好评",
                                                  "演的不错", "然并卵"};
    return list;
}

QBLiveRoomReCi::QBLiveRoomReCi() {
    socketModel = SocketChatModel::create();
    ui::Size L = legacyroom::landscapeSize();
    legacyroom::coverWithTapBackdrop(*this, {0, 0, L.width, L.height}, [this] { tappedCancel(); });

    // The sheet is 240 points wide on a 736-wide landscape and scales with the width: a 667 width
    // gives floor(160080 / 736) = 217.
    double w = std::floor(L.width * 240 / 736);
    // The sheet starts at x = -w, fully off the left edge, and the animation below moves it to x =
    // 0.
    actionSheetView = ui::View::make(ui::Rect{-w, 0, w, L.height});
    actionSheetView->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    addSubview(actionSheetView);
    recomTableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, w, L.height});
    recomTableView->setBackgroundColor(ui::Color::clear());
    recomTableView->setSeparatorInset({});
    recomTableView->setSeparatorColor(ui::Color::rgb(40, 40, 40));
    recomTableView->setDataSource(this);
    recomTableView->setDelegate(this);
    actionSheetView->addSubview(recomTableView);
    ui::View::animate(0.3, [this, w, L] { actionSheetView->setFrame({0, 0, w, L.height}); });
}

QBLiveRoomReCi::~QBLiveRoomReCi() { base::log("-[QBLiveRoomReCi dealloc]"); }

int QBLiveRoomReCi::numberOfRowsInSection(ui::TableView&, int) { return int(phrases().size()); }

std::shared_ptr<ui::TableViewCell> QBLiveRoomReCi::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "reCiCell");
    cell->setBackgroundColor(ui::Color::clear());
    cell->textLabel()->setText(phrases()[size_t(ip.row)]);
    cell->textLabel()->setTextColor(ui::Color::rgb(240, 240, 240));
    double h = ui::Screen::mainScreen().height();
    // Every listed height is below 700, so the result is 16-point text when the screen is under
    // 700 points high and 17-point text otherwise.
    bool small = h == 480 || h == 568 || h == 667 || h < 700;
    cell->textLabel()->setFont(ui::Font::system(small ? 16 : 17));
    return cell;
}

void QBLiveRoomReCi::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    t.deselectRowAtIndexPath(ip, true);
    // Sending needs a login; without one, a hint is shown on the app window and nothing is sent.
    if (legacyroom::isLoggedIn() && !phrases().empty()) {
        socketModel->sendMessage(phrases()[size_t(ip.row)], cid);
    } else {
        ContentManager::showHint("登陆后才能发言", legacyroom::appWindow());
    }
}

void QBLiveRoomReCi::tappedCancel() {
    double h = height();
    // The completion holds the panel only weakly, so it removes the panel from its parent only if
    // the panel still exists when the slide ends.
    std::weak_ptr<ui::View> weak = self();
    ui::View::animate(0.3, [this, h] { actionSheetView->setFrame({-240, 0, 240, h}); },
                      [weak](bool) {
                          if (auto v = weak.lock()) v->removeFromSuperview();
                      });
}
