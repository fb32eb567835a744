#include "discovery/PagedList.h"

#include "platform/kits/RefreshControl.h"

PagedList::Ticket PagedList::reload(kits::RefreshFooter* footer)
{
    if (footer) {
        // A pull-down over one still on its way keeps what the control was before the first.
        if (!awaitingFirstPage_) footerShown_ = !footer->isHidden();
        awaitingFirstPage_ = true;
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

void PagedList::failed(const Ticket& t, kits::RefreshFooter* footer)
{
    if (t.page > 1 && isCurrent(t) && currentPage == t.page) currentPage = t.page - 1;
    if (!footer) return;
    if (t.page == 1) restoreFooter(footer, t);
    else if (footer->isRefreshing()) footer->endRefreshing();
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
    if (pages == t.page) footer->endRefreshingWithNoMoreData();
    else footer->endRefreshing();
}
