/*
 * Runs the table's own touch handling, then forwards the touches to any live touch delegate.
 */
#include "account/ChangeInformationView.h"

void ChangeInformationView::touchesBegan(const std::vector<ui::Touch>& touches) {
    ui::TableView::touchesBegan(touches);
    if (auto d = touchDelegate.lock()) d->tableViewTouchesBegan(*this, touches);
}
