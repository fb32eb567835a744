#pragma once
// The room's chat list: one rich-text row per message (badges, name, then the chat text with its emoji,
// a bean line or a gift line), composed and laid out once on arrival, at most 65 rows, always showing the
// newest. Display type 0 is the chat page's look; type 1 draws the texts white and bold over video.
#include "chat/QBPlayerLiveBottomChatCellView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TableView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SocketMessageVO;

class QBPlayerLiveBottomChatTableView : public ui::TableView,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::RichLabelDelegate {
public:
    static constexpr size_t kMaxRows = 65;
    static constexpr size_t kCutRows = 15;
    static constexpr const char* kSuperAdministratorUid = "37333";

    QBPlayerLiveBottomChatTableView(const ui::Rect& frame, ui::TableViewStyle style = ui::TableViewStyle::Plain);

    // Adds one row for the message (null: nothing), drops the oldest rows past the cap and shows the newest.
    void loadingChatRoomDataWithModel(const std::shared_ptr<SocketMessageVO>& message, int type);
    // The prepared row of one message for a display type, laid out for the list's current width.
    std::shared_ptr<ui::RichTextContainer> creatTextContainerWithModel(const SocketMessageVO& message, int type);

    // Prepared rows, oldest first; hosts empty it before they connect a room's chat.
    std::vector<std::shared_ptr<ui::RichTextContainer>>& messageArray() { return messageArray_; }
    const std::map<std::string, std::string>& imageDic() const { return imageDic_; }
    // The connection-state label of the table header.
    std::shared_ptr<ui::Label> socketStateLabel();

    // Table data source and delegate.
    using ui::TableView::cellForRowAtIndexPath;
    using ui::TableView::numberOfRowsInSection;
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;

private:
    std::vector<std::shared_ptr<ui::RichTextContainer>> messageArray_;
    static constexpr size_t kNotNumbered = size_t(-1);
    static size_t numberedCode(const std::string& code);
    // The picture of an emoji code, or null.
    const std::string* emojiImage(const std::string& code) const;

    std::map<std::string, std::string> imageDic_;
    std::vector<std::optional<std::string>> imageByNumber_;  // pictures of the plainly numbered codes of imageDic_
    std::shared_ptr<ui::Label> socketStateLabel_;
    QBPlayerLiveBottomChatCellView::Shelf badgeShelf_;
    std::vector<std::shared_ptr<ui::RichTextContainer>> rowShelf_;  // dropped rows, cleared, for new ones
    std::vector<ui::IndexPath> changedRows_;  // the rows told to the table, kept to spare an allocation each time
};
