/*
 * Runs the search screen. viewDidLoad builds the bar, the history list and the hidden result grid,
 * makes the controller each one's delegate, and layoutParts stacks them. A search from the bar or
 * from a history row goes through searchDataWithInputString: it records the text in history, shows
 * the grid and calls loadDataWithContext. A reply changes resultArray_ only while its number still
 * equals searchCount_, so only the newest search fills the list. Tapping a result asks roomopening
 * to confirm on cellular before the entry opens.
 */
#include "discovery/JSearchController.h"

#include "app/ContentManager.h"
#include "discovery/RoomListEntries.h"
#include "discovery/RoomOpening.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

namespace {
// Shows the hint over the application's key window; the search reply uses it both for the
// empty-result text and for the service's own message.
void toast(const std::optional<std::string>& text) { ContentManager::showHint(text, ui::Application::shared().keyWindow()); }
} // namespace

JSearchController::JSearchController() = default;
JSearchController::~JSearchController() { base::log("-[JSearchController dealloc]"); }

void JSearchController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("搜索");
    view()->setBackgroundColor(ui::Color::white());
    currentPage_ = 1;
    // The delegates below are cast from this pointer, so shared_from_this needs the controller to
    // be owned by a shared_ptr by the time its view loads.
    auto self = std::static_pointer_cast<JSearchController>(shared_from_this());
    searchBar_ = JSearchBar::make({});
    searchBar_->delegate = std::static_pointer_cast<JSearchBarDelegate>(self);
    historyTableView_ = JHistoryTableView::make({});
    historyTableView_->historyTableDelegate = std::static_pointer_cast<JHistoryTableViewDelegate>(self);
    resultTableView_ = JResultTableView::make({});
    resultTableView_->resultTableViewDelegate = std::static_pointer_cast<JResultTableViewDelegate>(self);
    resultTableView_->setHidden(true);
    view()->addSubview(searchBar_);
    view()->addSubview(historyTableView_);
    view()->addSubview(resultTableView_);
    // Lays out once from the current view size; viewDidLayoutSubviews repeats this whenever the
    // size changes.
    layoutParts();
}

void JSearchController::viewDidLayoutSubviews()
{
    CustomViewController::viewDidLayoutSubviews();
    layoutParts();
}

void JSearchController::layoutParts()
{
    // Guards a layout pass that runs before viewDidLoad has built the parts; the bar stands for
    // all three because viewDidLoad makes them together.
    if (!searchBar_) return;
    double w = view()->width(), h = view()->height();
    searchBar_->setFrame(ui::Rect(0, 64, w, 50));
    // The bar sits 64 points down and is 50 tall, so the lists start at 64 + 50 = 114. On a
    // 667-point view they get 553 points; a view shorter than 114 gives them zero height instead
    // of a negative one.
    ui::Rect below(0, 114, w, std::max(0.0, h - 114));
    historyTableView_->setFrame(below);
    resultTableView_->setFrame(below);
}

void JSearchController::searchDataWithInputString(const std::string& text)
{
    // Empty text neither enters history nor sends a request.
    if (text.empty()) return;
    // Writes the text back into the field, so a search started from a history row shows what was
    // searched.
    searchBar_->searchTextField->setText(text);
    historyTableView_->addOneHistoryRecordWithString(text);
    resultTableView_->setHidden(false);
    loadDataWithContext(text);
}

void JSearchController::loadDataWithContext(const std::string& text)
{
    showIndicatorView();
    // Numbers this search. If the user searches twice, the first reply can arrive after the second
    // search has raised searchCount_, and the check in the callback then drops it.
    unsigned search = ++searchCount_;
    std::weak_ptr<JSearchController> weak = std::static_pointer_cast<JSearchController>(shared_from_this());
    QBHttpManager::getSearchListWithContent(base::Value(text), currentPage_,
                                            [weak, search](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        // A newer search decides what shows.
        if (!self || search != self->searchCount_) return;
        // A network error or a status other than 1 keeps the previous resultArray_ and only shows
        // a hint; the grid is still reloaded below.
        if (error || base::intValue(base::member(reply, "status")) != 1) {
            toast(std::string("搜索为空"));
        } else {
            self->resultArray_ = QBModelSearch::parseJsonWithDictionary(reply);
            // The grid gets its own copy of the vector of shared pointers. didSelectedItemAtIndex
            // looks up indexes in the controller's copy.
            self->resultTableView_->resultArray = self->resultArray_;
            const base::Value& message = base::member(reply, "message");
            if (message.is_string()) toast(message.get<std::string>());
        }
        // Runs after both branches, so the indicator shown for the newest search always comes
        // down.
        self->hideIndicatorView();
        self->resultTableView_->reloadData();
    });
}

void JSearchController::hideSearchResultTableView() { resultTableView_->setHidden(true); }

void JSearchController::touchExitButton()
{
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JSearchController::didSelectedHistoryCell(const std::string& text)
{
    // Drops the keyboard before searching, as a return from the bar does.
    searchBar_->searchTextField->resignFirstResponder();
    searchDataWithInputString(text);
}

void JSearchController::resignFirstResponderWithSearchBar() { searchBar_->searchTextField->resignFirstResponder(); }

void JSearchController::didSelectedItemAtIndex(long index)
{
    // Grid indexes are checked against the controller's own list; an index out of range does
    // nothing.
    if (index < 0 || index >= static_cast<long>(resultArray_.size())) return;
    // "确定" opens the result that was tapped, whatever the list holds by then.
    auto entry = resultArray_[index];
    // The captures are weak, so a confirmation still open after the screen closes opens nothing;
    // the entry is held by value so the tapped result opens even if a new search replaced the
    // list.
    std::weak_ptr<JSearchController> weak = std::static_pointer_cast<JSearchController>(shared_from_this());
    roomopening::confirmOnCellular(roomopening::kCellularMessageSearch, [weak, entry] {
        if (auto self = weak.lock()) roomopening::openEntry(*self, *entry);
    });
}

void JSearchController::pushViewController(long index)
{
    if (index < 0 || index >= static_cast<long>(resultArray_.size())) return;
    // Opens at once, without the cellular confirmation that didSelectedItemAtIndex asks for.
    roomopening::openEntry(*this, *resultArray_[index]);
}
