/*
 * Runs the paged message list and its detail screen. viewDidLoad builds the table and attaches two
 * refresh controls: a pull-down header that goes back to page 1 and a load-more footer that moves
 * to the next page. Both call prepareData, which requests currentPage_ and passes the reply to
 * onReply with the page it asked for. onReply replaces the list on page 1, appends on later pages,
 * and sets whether the footer shows and whether it has reached the end. Tapping a row pushes
 * MessageShowController with that row's model.
 */
#include "me/MessageViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "me/MeStyle.h"
#include "me/MessageCell.h"
#include "me/MessageShowController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "service/QBHttpManager.h"

void MessageViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("消息");
    navLeftButton()->setImage(CustomViewController::imageWithRenderingMode("whiteBack"));
    currentPage_ = 1;
    auto& screen = ui::Screen::mainScreen();
    messageTable_ = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width(), screen.height() - 64});
    messageTable_->setTableFooterView(std::make_shared<ui::View>());
    messageTable_->setSeparatorInset({});
    messageTable_->setDataSource(this);
    messageTable_->setDelegate(this);
    view()->addSubview(messageTable_);
    // The refresh callbacks hold only a weak pointer, so the controls do not keep the controller
    // alive. shared_from_this needs the controller to be owned by a shared_ptr already.
    std::weak_ptr<MessageViewController> weak = std::static_pointer_cast<MessageViewController>(shared_from_this());
    header_ = kits::RefreshHeader::attach(*messageTable_, [weak] {
        if (auto s = weak.lock()) {
            s->currentPage_ = 1;
            s->prepareData();
        }
    });
    footer_ = kits::RefreshFooter::attach(*messageTable_, [weak] {
        if (auto s = weak.lock()) {
            ++s->currentPage_;
            s->prepareData();
        }
    });
    // The footer stays hidden until a page-1 reply reports at least two pages.
    footer_->setHidden(true);
    header_->setLastUpdatedTimeLabelHidden(true);
    // Starting the header refresh sets currentPage_ to 1 and triggers the first load.
    header_->beginRefreshing();
}

void MessageViewController::prepareData()
{
    // The page is captured now, so the reply is handled against the page it asked for even if
    // currentPage_ moves before it arrives.
    int page = currentPage_;
    std::weak_ptr<MessageViewController> weak = std::static_pointer_cast<MessageViewController>(shared_from_this());
    QBHttpManager::getUserMessageListWithPage(page, [weak, page](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (auto s = weak.lock()) s->onReply(page, reply, error.has_value());
    });
}

void MessageViewController::onReply(int page, const base::Value& reply, bool transportError)
{
    if (me::succeeded(reply, transportError)) {
        auto list = NewMessageModel::parsingJSonWithData(reply);
        if (page == 1) {
            messageArray_ = list;
            // The page count is read under "totle_page". If it is missing or below 2, the footer
            // keeps whatever state it had.
            const base::Value& pages = base::member(base::member(reply, "data"), "totle_page");
            if (!pages.is_null() && base::intValue(pages) >= 2) {
                footer_->setHidden(false);
                footer_->resetNoMoreData();
            }
            if (list.empty()) me::toast("无消息");
        } else {
            // A later page is appended after the rows already loaded.
            messageArray_.insert(messageArray_.end(), list.begin(), list.end());
            // A full page of 10 means more may follow. For example, 7 items on page 3 marks the
            // footer as having no more data.
            if (list.size() >= 10)
                footer_->endRefreshing();
            else
                footer_->endRefreshingWithNoMoreData();
        }
        messageTable_->reloadData();
    } else if (page > 1) {
        // A failed page ends the footer's spinner; a later pull can try again.
        footer_->endRefreshing();
    }
    // The header spinner is ended after every reply, whether it succeeded or failed and whatever
    // the page.
    header_->endRefreshing();
}

std::shared_ptr<ui::TableViewCell> MessageViewController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    auto cell = std::dynamic_pointer_cast<MessageCell>(t.dequeueReusableCellWithIdentifier("cellID"));
    if (!cell) cell = std::make_shared<MessageCell>("cellID");
    // An out-of-range row returns the cell unfilled, so a reused cell keeps its earlier text.
    if (static_cast<size_t>(ip.row) < messageArray_.size()) cell->setMessageModel(*messageArray_[ip.row]);
    return cell;
}

void MessageViewController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    t.deselectRowAtIndexPath(ip, true);
    // Taps beyond the loaded list push nothing.
    if (messageArray_.empty() || static_cast<size_t>(ip.row) >= messageArray_.size()) return;
    auto show = std::make_shared<MessageShowController>();
    show->setModel(messageArray_[ip.row]);
    if (auto nav = navigationController()) nav->pushViewController(show, true);
}

void MessageShowController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("消息内容");
    navLeftButton()->setImage(CustomViewController::imageWithRenderingMode("whiteBack"));
    auto& screen = ui::Screen::mainScreen();
    showView = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width(), screen.height() - 64});
    showView->setBackgroundColor(ui::Color::white());
    showView->setSeparatorInset({});
    showView->setTableFooterView(std::make_shared<ui::View>());
    showView->setDataSource(this);
    showView->setDelegate(this);
    view()->addSubview(showView);
}

std::shared_ptr<ui::TableViewCell> MessageShowController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    auto cell = std::make_shared<MessageCell>("showID");
    if (model) cell->setMessageModel(*model);
    return cell;
}

std::optional<double> MessageShowController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    double w = ui::Screen::mainScreen().width();
    std::string text = model ? model->message : "";
    // The body is measured at screen width with no height limit; an empty body measures 0. The
    // cell lays out the body from y 40 with a height of the row minus 50, so the body gets the
    // measured height plus 30.
    double h = text.empty() ? 0 : ui::TextMetrics::size(text, ui::Font::system(15), {w, 0}).height;
    return h + 80;
}
