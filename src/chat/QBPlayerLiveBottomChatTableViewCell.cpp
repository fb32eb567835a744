/*
 * Builds the chat row cell and its label. The cell keeps the label 2 points in from the left,
 * across its width, and as high as the prepared row's text. The label only moves the row's
 * embedded views to the frames stored in that row and never lays the text out again.
 */
#include "chat/QBPlayerLiveBottomChatTableViewCell.h"

#include <algorithm>

QBPlayerLiveBottomChatTableViewCell::QBPlayerLiveBottomChatTableViewCell(ui::TableViewCellStyle style,
                                                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    // Width less 4 leaves a 2-point margin on each side, and max keeps it non-negative on a cell
    // of zero width.
    attributedLabel = std::make_shared<PreparedRowLabel>(ui::Rect{0, 0, std::max(0.0, width() - 4), 18});
    attributedLabel->setCenter({attributedLabel->center().x, height() / 2});
    attributedLabel->setBackgroundColor(ui::Color::clear());
    addSubview(attributedLabel);
}

void QBPlayerLiveBottomChatTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto& c = attributedLabel->textContainer();
    // With no row handed over yet, the label keeps its current height.
    double h = c ? c->textHeight() : attributedLabel->height();
    attributedLabel->setFrame({2, 0, std::max(0.0, width() - 4), h});
}

void PreparedRowLabel::layoutSubviews() {
    const auto& row = textContainer();
    if (!row) return;
    const auto& views = row->views();
    for (size_t i = 0; i < views.size(); ++i) views[i]->setFrame(row->frameForView(i));
}
