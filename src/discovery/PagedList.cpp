/*
 * Keeps a page counter and a load number for a paged list. reload starts a new load at page 1, and
 * nextPage moves the counter forward within the current load. Each reply goes through accept
 * before applyPages or failed set the counter and the pull-up control. What reload saved (pages
 * listed, whether the control was shown) is put back by failed or restoreFooter once page 1
 * answers.
 */
#include "discovery/PagedList.h"

#include "platform/kits/RefreshControl.h"

#include <algorithm>

PagedList::Ticket PagedList::reload(kits::RefreshFooter* footer)
{
    // A pull-down over one still on its way keeps what the list was before the first.
    if (!awaitingFirstPage_) {
        // A next page on its way is not listed yet.
        pagesBefore_ = footer && footer->isRefreshing() ? currentPage - 1 : currentPage;
        footerShown_ = footer && !footer->isHidden();
    }
    awaitingFirstPage_ = true;
    if (footer) {
        if (footer->isRefreshing()) footer->endRefreshing();
        footer->setHidden(true);
    }
    currentPage = 1;
    return {1, ++load_};
}

PagedList::Ticket PagedList::nextPage()
{
    currentPage += 1;
    return {currentPage, load_};
}

bool PagedList::accept(const Ticket& t)
{
    if (!isCurrent(t)) return false;
    if (t.page == 1) awaitingFirstPage_ = false;
    return true;
}

void PagedList::failed(const Ticket& t, kits::RefreshFooter* footer)
{
    if (!isCurrent(t)) return;
    if (t.page == 1) {
        // A pull-down over page 3 still loading saved 2, so a failed page 1 puts the counter back
        // on 2; max keeps it at 1 or more.
        currentPage = std::max(1, pagesBefore_);
        restoreFooter(footer, t);
        return;
    }
    if (currentPage == t.page) currentPage = t.page - 1;
    if (footer && footer->isRefreshing()) footer->endRefreshing();
}

void PagedList::restoreFooter(kits::RefreshFooter* footer, const Ticket& t)
{
    if (!footer || t.page != 1 || !isCurrent(t)) return;
    awaitingFirstPage_ = false;
    if (footerShown_) footer->setHidden(false);
}

void PagedList::applyPages(kits::RefreshFooter* footer, const Ticket& t, long long pages)
{
    if (!footer) return;
    if (t.page == 1) {
        restoreFooter(footer, t);
        if (pages >= 2) {
            footer->setHidden(false);
            footer->resetNoMoreData();
        }
        return;
    }
    // The last page is reached when the reported page count equals this ticket's page, e.g. page 4
    // of 4.
    if (pages == t.page) footer->endRefreshingWithNoMoreData();
    else footer->endRefreshing();
}
