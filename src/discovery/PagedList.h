#pragma once
// Page bookkeeping shared by the paged discovery lists. Each request carries the page it asked for and the
// page-1 load it belongs to, so a reply is handled with its own page, a reply of a load that a newer page-1
// load replaced is dropped, and a failed next page gives its page back.
#include <memory>

namespace kits {
class RefreshFooter;
class RefreshHeader;
}

class PagedList {
public:
    struct Ticket {
        int page = 1;
        unsigned load = 0;
    };

    int currentPage = 1;

    // A pull-down: page 1 of a new load.
    Ticket reload();
    // A pull-up: the next page of the current load.
    Ticket nextPage();
    // The page the counter is on, in the current load.
    Ticket current() const { return {currentPage, load_}; }
    // False for a reply whose load a newer page-1 load replaced.
    bool isCurrent(const Ticket& t) const { return t.load == load_; }
    // A failed next page: the counter goes back so the same page can be asked for again.
    void failed(const Ticket& t);

    // The pull-up control after a good reply that reports `pages` pages: page 1 with two or more pages shows
    // it, reset; a later page puts it into no-more-data on the last page, else ends its refreshing.
    static void applyPages(kits::RefreshFooter* footer, const Ticket& t, long long pages);
    // A failed next page ends the pull-up control's refreshing so it can be pulled again.
    static void endFailedPage(kits::RefreshFooter* footer, const Ticket& t);

private:
    unsigned load_ = 0;
};
