#pragma once
// The profile screen's table: it also passes touches that begin on it to its touch delegate.
#include "platform/ui/TableView.h"

#include <memory>

class ChangeInformationView;

class TocuhTableViewDelegate {
public:
    virtual ~TocuhTableViewDelegate() = default;
    virtual void tableViewTouchesBegan(ChangeInformationView& tableView, const std::vector<ui::Touch>& touches) {}
};

class ChangeInformationView : public ui::TableView {
public:
    using ui::TableView::TableView;

    std::weak_ptr<TocuhTableViewDelegate> touchDelegate;

    void touchesBegan(const std::vector<ui::Touch>& touches) override;
};
