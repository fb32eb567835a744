#pragma once
// The personal centre header: avatar, and either "未登录" or the name with both balances.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class PersonInformationCell;

class PersonInformationCellDelegate {
public:
    virtual ~PersonInformationCellDelegate() = default;
    virtual void PersonInformationCellDidSeletect(PersonInformationCell& cell, ui::Button& button) {}
};

class PersonInformationCell : public ui::View {
public:
    explicit PersonInformationCell(const ui::Rect& frame);
    void setLoginStated();
    void setUnLoginStated();
    void onClickButton(ui::Control& button);
    // Dark grey with everything after the first ":" in red.
    static void setAttribute(ui::Label& label);

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> loginState;
    std::shared_ptr<ui::Label> infoLabel;
    std::shared_ptr<ui::View> jbView;
    std::shared_ptr<ui::Label> labelJB;
    std::shared_ptr<ui::Label> labelJP;
    std::shared_ptr<ui::Button> btnIndicator;
    ui::Weak<PersonInformationCellDelegate> delegate;
};
