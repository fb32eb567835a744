#pragma once
// The wallet header: avatar, name and the two balance buttons (晶币 tag 100, 晶豆 tag 101).
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class JBTopCell : public ui::TableViewCell {
public:
    explicit JBTopCell(const std::string& reuseIdentifier = "JBTopCell");
    static std::shared_ptr<JBTopCell> jbTopCellWithTableView(ui::TableView& t);

    // Both balance titles from the stored session, and the name.
    void setBalances();
    void onClickbuttonJBOrJP(ui::Control& button);

    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<ui::Label> nickname;
    std::shared_ptr<ui::View> JBView;
    std::shared_ptr<ui::Button> buttonJB;
    std::shared_ptr<ui::Button> buttonJP;
};

// The exchange screen's header: the same header under its own reuse identifier.
class JBChargeTopCell : public JBTopCell {
public:
    JBChargeTopCell() : JBTopCell("JBChargeTopCell") {}
    static std::shared_ptr<JBChargeTopCell> jbChargeTopCellWithTableView(ui::TableView& t);
};
