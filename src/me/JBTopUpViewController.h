#pragma once
// Coin top-up: six presets from the store's products, an order from the service, the payment in the
// store's queue, the receipt kept as a pending record before anything is sent, and its verification
// (with one retry), which the wallet carries to its end if the screen closes meanwhile. A transaction is finished only once its record is on disk; a record leaves the store
// only when the service confirms that very receipt.
#include "app/CustomViewController.h"
#include "me/JBBottomCell.h"
#include "me/JBTopCell.h"
#include "me/RechargeDatabase.h"
#include "me/RechargeVerification.h"
#include "platform/kits/HintView.h"
#include "platform/kits/StoreKit.h"
#include "platform/ui/TableView.h"

class JBTopUpViewController : public CustomViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public JBBottomCellDelegate,
                              public kits::SKProductsRequestDelegate,
                              public kits::SKPaymentTransactionObserver,
                              public RechargeVerificationDelegate {
public:
    JBTopUpViewController();
    ~JBTopUpViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Built on first use.
    kits::HintView& progressHUD();
    std::shared_ptr<ui::TableView> tableView();
    const base::Value& products();

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    void productsRequestDidReceiveResponse(kits::SKProductsRequest&, const std::vector<kits::SKProduct>& list) override;
    void requestDidFinish(kits::SKProductsRequest&) override;
    void requestDidFailWithError(kits::SKProductsRequest&, const std::string& error) override;

    void jbBottomCellButtonAtIndex(JBBottomCell& cell, ButtonJB& button) override;
    void jbBottomCellButtonRecharger(JBBottomCell& cell, ui::Button& button) override;

    void gotoRechage();
    void completeTransaction(const kits::SKPaymentTransactionPtr& transaction);
    void verifyReceiptWithServer(const kits::SKPaymentTransactionPtr& transaction);
    void paymentQueueUpdatedTransactions(kits::SKPaymentQueue&, const std::vector<kits::SKPaymentTransactionPtr>&) override;
    // What the screen shows of the verification it started, while it is open.
    void verificationRetrying() override;
    void verificationConfirmed(const std::string& recordId, bool credited) override;
    void verificationFailed(const std::optional<std::string>& message) override;

    // An alert with the title and one "确定" that stays until dismissed.
    void showAlertWithTitle(const std::string& title);
    void showHudWithFail();
    void JBTopUpViewControllerJingDou();
    void onClickButtonCancel();
    // The back button closes the whole presentation.
    void onClickButtonBack() override;

    // The coin count a product title stands for: the title without its last two characters.
    static std::string numberFromTitle(const std::string& title);

    const std::vector<kits::SKProduct>& jbProducts() const { return jbProducts_; }
    const RechargeDatabase::Records& records() const { return records_; }
    std::shared_ptr<ButtonJB> buttonSelected() const { return buttonSelected_.lock(); }

private:
    std::shared_ptr<JBTopUpViewController> self();
    void onOrderReply(const base::Value& reply, bool transportError);

    std::shared_ptr<kits::HintView> progressHUD_;
    std::shared_ptr<ui::TableView> tableView_;
    std::weak_ptr<ButtonJB> buttonSelected_;
    std::optional<base::Value> products_;
    std::shared_ptr<kits::SKProductsRequest> request_;
    std::vector<kits::SKProduct> jbProducts_;
    RechargeDatabase::Records records_;
};

// Registers the top-up screen (AppScreen::TopUp) so rooms can present it without depending on `me`.
void registerTopUpScreen();
