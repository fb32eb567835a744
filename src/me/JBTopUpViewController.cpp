/*
 * Drives coin top-up. On load it reads product ids from a bundled plist and asks the store for
 * their details, then shows a header row and a row of presets sorted by price. A purchase tap
 * checks the selection and the login, asks the service for an order and saves its id under
 * kOrderIdKey. It then either completes purchased transactions still pending in the store queue or
 * adds a new payment. Each purchased receipt is saved as a pending record before its transaction
 * is finished and verification is sent, and the verification callbacks update the overlay and drop
 * the record once it is credited.
 */
#include "me/JBTopUpViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/UIViewControllerHUD.h"
#include "me/JBChargeController.h"
#include "me/MeStyle.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/base/StoredFile.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

#include <algorithm>
#include <set>

namespace {
// Carries the service's order id from the order reply to receipt verification; it is cleared
// before every new order, so an old id is never paired with a new receipt.
const char* const kOrderIdKey = "apple_orderid_key";
const char* const kFailText = "交易失败";
} // namespace

JBTopUpViewController::JBTopUpViewController() = default;

// Stops store callbacks, and any unfinished product request, from reaching an object that is being
// destroyed.
JBTopUpViewController::~JBTopUpViewController()
{
    base::log("JBTopUpViewController dealloc");
    kits::SKPaymentQueue::defaultQueue().removeTransactionObserver(this);
    if (request_) request_->cancel();
}

std::shared_ptr<JBTopUpViewController> JBTopUpViewController::self()
{
    // shared_from_this requires the controller to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    return std::static_pointer_cast<JBTopUpViewController>(shared_from_this());
}

void JBTopUpViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    view()->setBackgroundColor(me::kPageGrey);
    navTitle()->setText("晶币充值");
    auto right = navRightButton();
    right->setFrame({ui::Screen::mainScreen().width() - 83, 20, 80, 44});
    right->setTitle("晶豆兑换");
    right->addTarget(this, &JBTopUpViewController::JBTopUpViewControllerJingDou, ui::ControlEventTouchUpInside);
    // Called for its side effect: the first call starts the product request.
    products();
}

void JBTopUpViewController::viewDidAppear(bool animated)
{
    CustomViewController::viewDidAppear(animated);
    // Reloading on each appearance rereads the balances in the header, for example after returning
    // from the exchange screen.
    if (tableView_) tableView_->reloadData();
}

kits::HintView& JBTopUpViewController::progressHUD()
{
    if (!progressHUD_) {
        progressHUD_ = std::make_shared<kits::HintView>(view().get());
        progressHUD_->setMode(kits::HintMode::Text);
        progressHUD_->setOpacity(1.0);
        progressHUD_->setLabelText("......");
        view()->addSubview(progressHUD_);
    }
    return *progressHUD_;
}

std::shared_ptr<ui::TableView> JBTopUpViewController::tableView()
{
    if (!tableView_) tableView_ = me::walletTable(this, this);
    return tableView_;
}

const base::Value& JBTopUpViewController::products()
{
    if (!products_) {
        auto list = base::PropertyList::readFile(base::AppFolders::pathForResource("products_two.plist"));
        // A missing or non-array file yields an empty array, so the request starts with no ids.
        products_ = list && list->is_array() ? *list : base::Value::array();
        // The set drops duplicate ids, and entries without a string productId are skipped.
        std::set<std::string> ids;
        for (const auto& entry : *products_) {
            const auto& id = base::member(entry, "productId");
            if (id.is_string()) ids.insert(id.get<std::string>());
        }
        request_ = kits::SKProductsRequest::initWithProductIdentifiers(ids);
        request_->setDelegate(this);
        request_->start();
        // The indicator stays up until requestDidFinish runs, which the failure path also calls.
        showIndicatorView();
    }
    return *products_;
}

std::shared_ptr<ui::TableViewCell> JBTopUpViewController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    // Row 0 is the header, refilled from the session each time the cell is asked for; every other
    // row is the preset cell.
    if (ip.row == 0) {
        auto cell = JBTopCell::jbTopCellWithTableView(t);
        cell->setBalances();
        return cell;
    }
    auto cell = JBBottomCell::jbBottomCellWithTableView(t);
    cell->delegate = this;
    // Until the store answers, the preset cell keeps whatever products it already had.
    if (!jbProducts_.empty()) cell->setProducts(jbProducts_);
    return cell;
}

std::optional<double> JBTopUpViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip)
{
    // On an 800-point screen the header is 240 points high and the preset row 480.
    return ui::Screen::mainScreen().height() * (ip.row == 0 ? 0.3 : 0.6);
}

void JBTopUpViewController::productsRequestDidReceiveResponse(kits::SKProductsRequest&,
                                                              const std::vector<kits::SKProduct>& list)
{
    std::vector<kits::SKProduct> sorted;
    for (const auto& p : list) {
        base::log("价格:" + p.price + " 产品标题:" + p.localizedTitle + " productIdentifier:" + p.productIdentifier +
                  " 产品描述信息:" + p.localizedDescription);
        sorted.push_back(p);
    }
    // Sorted by ascending price; the sort is stable, so equal prices keep the store's order. A
    // preset button's tag is later used as an index into this list, so tag 0 is the cheapest
    // product.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.priceValue() < b.priceValue(); });
    jbProducts_.insert(jbProducts_.end(), sorted.begin(), sorted.end());
    if (tableView_) tableView_->reloadData();
}

void JBTopUpViewController::requestDidFinish(kits::SKProductsRequest&)
{
    hideIndicatorView();
    // The table is attached only when the request ends, on success and on failure alike.
    view()->addSubview(tableView());
    tableView_->reloadData();
}

void JBTopUpViewController::requestDidFailWithError(kits::SKProductsRequest& request, const std::string&)
{
    requestDidFinish(request);
    ContentManager::showHint("请求失败", view());
}

void JBTopUpViewController::jbBottomCellButtonAtIndex(JBBottomCell& cell, ButtonJB& button)
{
    view()->endEditing(true);
    auto chosen = std::static_pointer_cast<ButtonJB>(button.self());
    auto previous = buttonSelected_.lock();
    // Tapping the button that is already selected changes nothing.
    if (previous == chosen) return;
    size_t tag = static_cast<size_t>(button.tag());
    // An out-of-range tag still becomes the selection, but it changes neither the price label nor
    // the highlighted button.
    if (!jbProducts_.empty() && tag < jbProducts_.size()) {
        cell.labPrice->setText(jbProducts_[tag].price);
        button.setChosen(true);
        if (previous) previous->setChosen(false);
    }
    buttonSelected_ = chosen;
}

std::string JBTopUpViewController::numberFromTitle(const std::string& title)
{
    // Counts UTF-16 units, not bytes, so the two trailing CJK characters are cut whole: "60晶币" has
    // length 4 and yields "60", and a title shorter than two units gives "".
    size_t n = base::utf16Length(title);
    return n < 2 ? "" : base::utf16Substring(title, 0, n - 2);
}

void JBTopUpViewController::jbBottomCellButtonRecharger(JBBottomCell&, ui::Button&)
{
    // Three checks run in order: a selection, a tag within the product list (otherwise the tap is
    // silently ignored), then a logged-in user.
    auto chosen = buttonSelected_.lock();
    if (!chosen) {
        UIViewControllerHUD::showHint(*this, "请选择晶币充值数量");
        return;
    }
    size_t tag = static_cast<size_t>(chosen->tag());
    if (jbProducts_.empty() || tag >= jbProducts_.size()) return;
    // Neither the order nor the verification can be made for nobody.
    if (UserManager::getUid().empty()) {
        me::toast("登录后才能充值");
        return;
    }
    auto& defaults = base::UserDefaults::standard();
    // Cleared before the new order, so a failed order cannot leave a previous id behind.
    defaults.removeObjectForKey(kOrderIdKey);
    const auto& product = jbProducts_[tag];
    std::string content = product.localizedDescription;
    std::string number = numberFromTitle(product.localizedTitle);
    progressHUD().setLabelText("订单创建中");
    progressHUD().show(true);
    // If the screen is gone by the time the reply arrives, the reply is dropped.
    std::weak_ptr<JBTopUpViewController> weak = self();
    QBHttpManager::getApplePrepayWithCount(number, content, [weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (auto s = weak.lock()) s->onOrderReply(reply, error.has_value());
    });
}

void JBTopUpViewController::onOrderReply(const base::Value& reply, bool transportError)
{
    // A transport error, or a reply that is not a JSON object, ends with a failure text that is
    // hidden with a delay argument of 1.0.
    if (transportError || !reply.is_object()) {
        progressHUD().setLabelText("订单创建失败");
        progressHUD().hide(true, 1.0);
        return;
    }
    // Status 1 means success. A non-null apple_orderid is stored as text, and the payment starts
    // even when no id came back; in that case verification later keeps the record but sends
    // nothing.
    if (base::intValue(base::member(reply, "status")) == 1) {
        const base::Value& id = base::member(base::member(reply, "data"), "apple_orderid");
        if (!id.is_null()) {
            base::UserDefaults::standard().setObject(base::describe(id), kOrderIdKey);
            base::UserDefaults::standard().synchronize();
        }
        gotoRechage();
        return;
    }
    // Any other status shows the service's message when there is one.
    if (auto message = me::messageOf(reply)) {
        me::toast(message);
        progressHUD().hide(true);
        return;
    }
    // Refused without a word: say so briefly rather than leave the overlay up.
    showHudWithFail();
}

void JBTopUpViewController::gotoRechage()
{
    auto& queue = kits::SKPaymentQueue::defaultQueue();
    auto pending = queue.transactions();
    // Unfinished transactions in the store queue block a new payment. Each one already purchased
    // is sent to verification, and if none is purchased, only the failure text appears.
    if (!pending.empty()) {
        base::log("-总共有未完成的交易-" + std::to_string(pending.size()) + "笔");
        bool any = false;
        for (const auto& t : pending)
            if (t->transactionState == kits::SKPaymentTransactionState::Purchased) {
                any = true;
                completeTransaction(t);
            }
        if (!any) showHudWithFail();
        return;
    }
    auto chosen = buttonSelected_.lock();
    // The selection is checked again here, because the order reply arrives later and the button
    // may be gone by then.
    if (jbProducts_.empty() || !chosen || static_cast<size_t>(chosen->tag()) >= jbProducts_.size()) return;
    const auto& product = jbProducts_[static_cast<size_t>(chosen->tag())];
    base::log("您选择的购买产品:" + product.productIdentifier + " " + product.localizedTitle);
    auto payment = kits::SKPayment::paymentWithProduct(product);
    // Observing starts only here, so queue updates arrive from the first payment on.
    queue.addTransactionObserver(this);
    queue.addPayment(payment);
    progressHUD().setLabelText("订单生成中");
}

void JBTopUpViewController::paymentQueueUpdatedTransactions(kits::SKPaymentQueue& queue,
                                                            const std::vector<kits::SKPaymentTransactionPtr>& list)
{
    // Purchased transactions are not finished here; completion finishes them once their record is
    // saved. Failed and Deferred show the failure text and are finished, Restored is finished
    // silently, and Purchasing only logs.
    for (const auto& t : list) {
        switch (t->transactionState) {
        case kits::SKPaymentTransactionState::Purchasing:
            base::log("正在交易");
            break;
        case kits::SKPaymentTransactionState::Purchased:
            completeTransaction(t);
            break;
        case kits::SKPaymentTransactionState::Failed:
            base::log("交易失败" + t->error);
            showHudWithFail();
            queue.finishTransaction(t);
            break;
        case kits::SKPaymentTransactionState::Restored:
            base::log("恢复交易");
            queue.finishTransaction(t);
            break;
        case kits::SKPaymentTransactionState::Deferred:
            showHudWithFail();
            queue.finishTransaction(t);
            base::log("用户未决定的");
            break;
        }
    }
}

void JBTopUpViewController::completeTransaction(const kits::SKPaymentTransactionPtr& transaction)
{
    base::log("购买" + transaction->payment.productIdentifier + "成功－>去服务器验证");
    verifyReceiptWithServer(transaction);
}

void JBTopUpViewController::verifyReceiptWithServer(const kits::SKPaymentTransactionPtr& transaction)
{
    // Without the receipt there is nothing the service could credit: the transaction stays in the queue.
    std::optional<std::string> receipt;
    // The callback stores whatever bytes were read and returns true; if the file cannot be loaded,
    // receipt stays empty.
    base::loadStoredFile(kits::SKPaymentQueue::appStoreReceiptPath(), [&receipt](const std::string& bytes) {
        receipt = bytes;  // the service judges it
        return true;
    });
    if (!receipt) {
        base::log("购买凭证无法读取");
        showHudWithFail();
        return;
    }
    base::Value body = base::Value::object();
    // The service receives a JSON body whose receipt-data member is the base64 of the raw receipt,
    // and the same string is saved in the record.
    body["receipt-data"] = base::base64Encode(*receipt);
    std::string bodyString = body.dump();
    progressHUD().setLabelText("正在交易中");

    std::string orderText = base::UserDefaults::standard().stringForKey(kOrderIdKey);
    std::optional<std::string> orderId;
    if (!orderText.empty()) orderId = orderText;
    std::string uid = UserManager::getUid();
    auto record = ModelRechargeRecords::initWithOrderid(orderId, bodyString,
                                                        uid.empty() ? std::nullopt : std::optional<std::string>(uid));
    // New records go to the front and the whole list is written. If the write fails, the front
    // record is removed again so memory matches disk.
    records_.insert(records_.begin(), record);
    if (!RechargeDatabase::share().insertOneRechargeRecord(records_)) {
        // Not on disk: the store keeps the transaction, and a later tap tries again.
        records_.erase(records_.begin());
        showHudWithFail();
        return;
    }
    // With no order id, the record is kept and the transaction stays in the queue, so nothing is
    // sent for it now.
    if (!orderId) {
        progressHUD().hide(true);
        return;
    }
    // The transaction is finished only after its record is on disk. The record id lets the
    // verification result name the record to drop.
    kits::SKPaymentQueue::defaultQueue().finishTransaction(transaction);
    RechargeVerification::send(*orderId, bodyString, record->recordId, self());
}

void JBTopUpViewController::verificationRetrying() { progressHUD().setLabelText("请耐心等待"); }

void JBTopUpViewController::verificationConfirmed(const std::string& recordId, bool credited)
{
    progressHUD().hide(true);
    // An uncredited result just closes the overlay, and the record stays.
    if (!credited) return;
    // Only the record with the confirmed id is removed, wherever it sits in the list.
    std::erase_if(records_, [&](const auto& r) { return r->recordId == recordId; });
    // Reloading refreshes the balances shown in the header.
    if (tableView_) tableView_->reloadData();
    showAlertWithTitle("购买成功");
}

void JBTopUpViewController::verificationFailed(const std::optional<std::string>& message)
{
    progressHUD().hide(true);
    // A failure without a message closes the overlay and shows no alert.
    if (message) showAlertWithTitle(*message);
}

void JBTopUpViewController::showAlertWithTitle(const std::string& title)
{
    ui::AlertView::make(title, "", nullptr, "确定")->show();
}

void JBTopUpViewController::showHudWithFail()
{
    progressHUD().setLabelText(kFailText);
    // The overlay is shown first if needed, so the text is visible before the delayed hide.
    if (!progressHUD().isShowing()) progressHUD().show(true);
    progressHUD().hide(true, 1.0);
}

void JBTopUpViewController::JBTopUpViewControllerJingDou()
{
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<JBChargeController>(), true);
}

void JBTopUpViewController::onClickButtonBack() { onClickButtonCancel(); }

void JBTopUpViewController::onClickButtonCancel()
{
    // Autorotation is allowed just long enough to force portrait, and it is switched off again
    // when the dismissal completes.
    allowAutorotate = true;
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    // Dismisses the navigation controller when there is one, so the whole presented stack closes;
    // otherwise it dismisses the controller itself.
    auto target = navigationController() ? std::static_pointer_cast<ui::ViewController>(navigationController())
                                         : std::static_pointer_cast<ui::ViewController>(self());
    target->dismissViewControllerAnimated(true, [] { allowAutorotate = false; });
}

void registerTopUpScreen()
{
    // The factory ignores its argument and builds a fresh screen each time.
    AppRegistry::setScreen(AppScreen::TopUp, [](const base::Value&) { return std::make_shared<JBTopUpViewController>(); });
}
