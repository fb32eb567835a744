/*
 * Declares the exchange screen as a two-row table controller that also implements the bottom-cell
 * and alert delegate interfaces, so preset taps, the other-amount field, the exchange button and
 * the alert's buttons are all handled by this one object. The selected button and the bottom cell
 * are held weakly, and the chosen amount is kept as a plain int read through amount().
 */
#pragma once
// Coin-to-bean exchange at one coin to 1000 beans: five presets or another amount, checked against the
// coin balance before the service is asked.
#include "app/CustomViewController.h"
#include "me/JBChargeBottomCell.h"
#include "me/JBTopCell.h"
#include "me/RTJBAlertView.h"
#include "platform/ui/TableView.h"

class JBChargeController : public CustomViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public JBChargeBottomCellDelegate,
                           public RTJBAlertViewDelegate {
public:
    JBChargeController();
    ~JBChargeController() override;
    void viewDidLoad() override;
    // Closes the exchange and the top-up screen together.
    void onClickButtonBack() override;

    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<RTJBAlertView> jbAlert();

    // Always two rows, whatever the section.
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void jbChargeBottomCellButtonAtIndex(JBChargeBottomCell& cell, ui::Button& button) override;
    void jbChargeBottomCellOtherAmountButton(JBChargeBottomCell& cell, ui::Button& button) override;
    void jbChargeBottomCellButtonCharger(JBChargeBottomCell& cell, ui::Button& button) override;
    void otherAmountChargeField(ui::Control& field);
    void rtJBAlertView(RTJBAlertView& alert, ui::Button& button) override;

    void monitorKeyboardNotification();
    int amount() const { return amount_; }

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<RTJBAlertView> jbAlert_;
    // Weak, so the controller does not keep a reused cell's button alive; lock() gives null once
    // it is gone.
    std::weak_ptr<ui::Button> buttonSelected_;
    std::weak_ptr<JBChargeBottomCell> bottomCell_;
    // Starts at zero before any amount is chosen.
    int amount_ = 0;
};
