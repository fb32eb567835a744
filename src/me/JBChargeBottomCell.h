/*
 * Declares the exchange cell and its delegate protocol. All three callbacks are pure virtual, so a
 * delegate must handle preset taps, the other-amount tap and the exchange tap.
 */
#pragma once
// The exchange amounts: five bean presets (tags 10 to 14), the other-amount button (tag 0) with its field
// (tag 1), the coins needed (tag 3) and "立即兑换".
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <vector>

class JBChargeBottomCell;

class JBChargeBottomCellDelegate {
public:
    virtual ~JBChargeBottomCellDelegate() = default;
    virtual void jbChargeBottomCellButtonAtIndex(JBChargeBottomCell& cell, ui::Button& button) = 0;
    virtual void jbChargeBottomCellOtherAmountButton(JBChargeBottomCell& cell, ui::Button& button) = 0;
    virtual void jbChargeBottomCellButtonCharger(JBChargeBottomCell& cell, ui::Button& button) = 0;
};

class JBChargeBottomCell : public ui::TableViewCell {
public:
    JBChargeBottomCell();
    static std::shared_ptr<JBChargeBottomCell> jbChargeBottomCellWithTableView(ui::TableView& t);

    std::shared_ptr<ui::View> buttonJBView;
    // Holds only the five presets; the other-amount button is held in buttonOther.
    std::vector<std::shared_ptr<ui::Button>> btnArray;
    std::shared_ptr<ui::View> priceView;
    std::shared_ptr<ui::Label> labPrice;
    std::shared_ptr<ui::Label> labRate;
    std::shared_ptr<ui::Button> buttonCharge;
    // Lives inside buttonOther rather than the content view, so it moves with that button.
    std::shared_ptr<ui::TextField> otherAmount;
    std::shared_ptr<ui::Button> buttonOther;
    // Held weakly, so a tap after the delegate is gone does nothing.
    ui::Weak<JBChargeBottomCellDelegate> delegate;

    void onClickButtonJB(ui::Control& button);
    void onClickButtonOtherAmount(ui::Control& button);
    void onClickbuttonCharge(ui::Control& button);
};
