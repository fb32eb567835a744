#pragma once
// A chat row's cell: one rich-text label showing a prepared row.
#include "platform/ui/RichText.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// Shows a prepared row as it was laid out when its message arrived: handing a row to a cell places its
// embedded views and never lays the text out again (the row's height was taken from that layout).
class PreparedRowLabel final : public ui::RichLabel {
public:
    using ui::RichLabel::RichLabel;
    void layoutSubviews() override;
};

class QBPlayerLiveBottomChatTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "BottomChatTableViewCell";

    explicit QBPlayerLiveBottomChatTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                 const std::string& reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<ui::RichLabel> attributedLabel;

    // The label at (2, 0), the cell's width less 4, as high as its text.
    void layoutSubviews() override;
};
