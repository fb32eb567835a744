#include "discovery/PagedList.h"

#include "platform/kits/RefreshControl.h"

PagedList::Ticket PagedList::reload()
{
    currentPage = 1;
    return {1, ++load_};
}

PagedList::Ticket PagedList::nextPage()
{
    currentPage += 1;
    return {currentPage, load_};
}

void PagedList::failed(const Ticket& t)
{
    if (t.page > 1 && isCurrent(t) && currentPage == t.page) currentPage = t.page - 1;
}

void PagedList::applyPages(kits::RefreshFooter* footer, const Ticket& t, long long pages)
{
    if (!footer) return;
    if (t.page == 1) {
        if (pages >= 2) {
            footer->setHidden(false);
            footer->resetNoMoreData();
        }
        return;
    }
    if (pages == t.page) footer->endRefreshingWithNoMoreData();
    else footer->endRefreshing();
}

void PagedList::endFailedPage(kits::RefreshFooter* footer, const Ticket& t)
{
    if (footer && t.page > 1 && footer->isRefreshing()) footer->endRefreshing();
}
