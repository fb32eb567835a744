#pragma once
// Page bookkeeping shared by the paged discovery lists. Each request carries the page it asked for and the
// page-1 load it belongs to, so a reply is handled with its own page, a reply of a load that a newer page-1
// load replaced is dropped, and a failed load leaves the list as it was: a next page gives its page back, a
// pull-down gives back the page counter and the pull-up control it found.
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

    // A pull-down: page 1 of a new load. A next page still on its way is given up (its reply will be dropped), so
    // the pull-up control stops refreshing; it stays hidden until page 1 answers, as there is nothing to continue.
    Ticket reload(kits::RefreshFooter* footer = nullptr);
    // A pull-up: the next page of the current load.
    Ticket nextPage();
    // The page the counter is on, in the current load.
    Ticket current() const { return {currentPage, load_}; }
    // False for a reply whose load a newer page-1 load replaced.
    bool isCurrent(const Ticket& t) const { return t.load == load_; }
    // Every reply passes here first: false for one to drop (isCurrent). Page 1 of the current load ends the
    // pull-down whatever it brought, so the next pull-down takes the list as the screen has left it.
    bool accept(const Ticket& t);
    // A failed page: a next page gives its page back so it can be asked for again and ends the pull-up control's
    // refreshing; a failed page 1 puts the counter and the control back as they were before the pull-down.
    void failed(const Ticket& t, kits::RefreshFooter* footer = nullptr);

    // The pull-up control after a good reply that reports `pages` pages: page 1 with two or more pages shows
    // it, reset (with fewer it is as before the pull-down); a later page puts it into no-more-data on the last
    // page, else ends its refreshing.
    void applyPages(kits::RefreshFooter* footer, const Ticket& t, long long pages);
    // Page 1 answered: the pull-up control is shown again if it was before the pull-down.
    void restoreFooter(kits::RefreshFooter* footer, const Ticket& t);

private:
    unsigned load_ = 0;
    // What the pull-down found: the pages listed and whether the pull-up control was shown.
    int pagesBefore_ = 1;
    bool footerShown_ = false;
    bool awaitingFirstPage_ = false;
};
