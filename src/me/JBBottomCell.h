#pragma once
// The top-up presets: six coin buttons, the price of the chosen one and "立即充值".
#include "me/ButtonJB.h"
#include "platform/kits/StoreKit.h"
#include "platform/ui/TableView.h"

#include <vector>

class JBBottomCell;

class JBBottomCellDelegate {
public:
    virtual ~JBBottomCellDelegate() = default;
    virtual void jbBottomCellButtonAtIndex(JBBottomCell& cell, ButtonJB& button) = 0;
    virtual void jbBottomCellButtonRecharger(JBBottomCell& cell, ui::Button& button) = 0;
};

class JBBottomCell : public ui::TableViewCell {
public:
    JBBottomCell();
    static std::shared_ptr<JBBottomCell> jbBottomCellWithTableView(ui::TableView& t);
    // The preset grid's height for the screen.
    static double gridHeight();

    // Product i's title and price go to button i; buttons without a product are disabled and products past
    // the sixth are left out.
    void setProducts(const std::vector<kits::SKProduct>& products);

    std::shared_ptr<ui::View> buttonJBView;
    std::vector<std::shared_ptr<ButtonJB>> btnArray;
    std::shared_ptr<ui::View> priceView;
    std::shared_ptr<ui::Label> labPrice;
    std::shared_ptr<ui::Button> buttonRecharge;
    std::vector<kits::SKProduct> products;
    ui::Weak<JBBottomCellDelegate> delegate;

private:
    void onClickButtonJB(ui::Control& button);
    void onClickButtonRecharge(ui::Control& button);
};
