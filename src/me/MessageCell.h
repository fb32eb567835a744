#pragma once
// A message row: icon, title and time on one line, the body below ("cellID"); the detail layout
// (any other identifier) shows the whole body centred under them.
#include "me/NewMessageModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class MessageCell : public ui::TableViewCell {
public:
    explicit MessageCell(const std::string& identify);
    void setMessageModel(const NewMessageModel& model);
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::Label> content;
    std::shared_ptr<ui::Label> time;
    std::string identify;
};
