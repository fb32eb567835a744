#pragma once
// One row of the streamer's chat list: a single white bold label over the camera picture.
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class SocketMessageVO;

class LiveDMTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LiveDMTableCell";
    static constexpr double kTextWidth = 190;

    LiveDMTableCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<LiveDMTableCell> liveDMTableCellWithTableView(ui::TableView& tableView);

    // Fills the label from one message; a message of another kind leaves the row as it was.
    void getLiveTableWithSocketMessageVO(const SocketMessageVO& message);
    // White text with the name and the colon after it in `nameColor`.
    static void setAttribute(ui::Label& label, const std::string& userName, const ui::Color& nameColor);

    // Height of a message's text in the row's width and font.
    static double measuredHeight(const std::string& text);
    // The row height the list gives a message.
    static double rowHeight(const SocketMessageVO& message);

    std::shared_ptr<ui::Label> labChat;
    double cellHeight = 0;
};
