/*
 * Declares the message list controller. The table shows one 60-point row per entry in
 * messageArray_, and currentPage_ holds the page last requested. The header and footer refresh
 * controls both feed prepareData, and replies come back through the private onReply together with
 * the page they answer. The accessors give read-only views of the table, the list, the page and
 * the controls.
 */
#pragma once
// The personal messages, ten to a page, with pull-down refresh and load-more.
#include "app/CustomViewController.h"
#include "me/NewMessageModel.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/TableView.h"

class MessageViewController : public CustomViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    void viewDidLoad() override;
    void prepareData();

    // The row count follows the array, so the table must be reloaded after every change to it.
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(messageArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60.0; }
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    std::shared_ptr<ui::TableView> messageTable() const { return messageTable_; }
    const std::vector<std::shared_ptr<NewMessageModel>>& messageArray() const { return messageArray_; }
    int currentPage() const { return currentPage_; }
    std::shared_ptr<kits::RefreshHeader> header() const { return header_; }
    std::shared_ptr<kits::RefreshFooter> footer() const { return footer_; }

private:
    void onReply(int page, const base::Value& reply, bool transportError);
    std::shared_ptr<ui::TableView> messageTable_;
    std::vector<std::shared_ptr<NewMessageModel>> messageArray_;
    // The header sets this to 1 and the footer adds one to it before each load.
    int currentPage_ = 1;
    std::shared_ptr<kits::RefreshHeader> header_;
    std::shared_ptr<kits::RefreshFooter> footer_;
};
