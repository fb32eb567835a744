/*
 * Declares the screen for a single message. setModel gives it the message, and the table has one
 * row whose cell and height both come from that model.
 */
#pragma once
// One message in full.
#include "app/CustomViewController.h"
#include "me/NewMessageModel.h"
#include "platform/ui/TableView.h"

class MessageShowController : public CustomViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    void viewDidLoad() override;
    void setModel(std::shared_ptr<NewMessageModel> m) { model = std::move(m); }

    // There is always one row, even with no model set; that row then shows empty labels.
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    // Selecting the row only deselects it.
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override { t.deselectRowAtIndexPath(ip, true); }

    std::shared_ptr<NewMessageModel> model;
    std::shared_ptr<ui::TableView> showView;
};
