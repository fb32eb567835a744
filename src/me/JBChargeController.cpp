/*
 * Runs the coin-to-bean exchange screen: a lazily built table holds the top cell, refreshed
 * through setBalances, and the exchange cell, whose delegate this controller is. A preset tap or a
 * typed amount sets the coins-needed label and amount_. The exchange button checks that amount,
 * the coin balance and a non-zero count before sending the request. A successful reply stores the
 * new coin and bean balances and reloads the table. Keyboard notifications slide the table up and
 * back.
 */
#include "me/JBChargeController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "app/ContentManager.h"
#include "app/UIViewControllerHUD.h"
#include "me/MeStyle.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

#include <cstdlib>

JBChargeController::JBChargeController() = default;

JBChargeController::~JBChargeController()
{
    base::log("JBChargeController dealloc");
    // The keyboard observers capture this and the alert lives on the key window rather than in
    // this view, so both are taken off here.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (jbAlert_) jbAlert_->removeFromSuperview();
}

void JBChargeController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("晶币兑换");
    view()->setBackgroundColor(me::kPageGrey);
    view()->addSubview(tableView());
    monitorKeyboardNotification();
    amount_ = 0;
}

std::shared_ptr<ui::TableView> JBChargeController::tableView()
{
    if (!tableView_) tableView_ = me::walletTable(this, this);
    return tableView_;
}

std::shared_ptr<RTJBAlertView> JBChargeController::jbAlert()
{
    if (!jbAlert_) {
        auto& screen = ui::Screen::mainScreen();
        // Sized and centred by fixed fractions of the screen, then added once to the key window;
        // with no key window it is created but shown nowhere.
        double w = screen.width() * 0.84375, h = screen.height() * 0.29401408450704225;
        jbAlert_ = std::make_shared<RTJBAlertView>(ui::Rect{(screen.width() - w) / 2, (screen.height() - h) / 2, w, h});
        jbAlert_->delegate = this;
        if (auto window = ui::Application::shared().keyWindow()) window->addSubview(jbAlert_);
    }
    return jbAlert_;
}

void JBChargeController::monitorKeyboardNotification()
{
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::KeyboardWillShowNotification, [this](const base::Notification& note) {
        double duration = base::floatValue(base::member(note.userInfo, ui::KeyboardAnimationDurationUserInfoKey));
        // Moves the table up by the keyboard's height, taken from its starting frame, animated
        // with the keyboard's own duration.
        double height = ui::keyboardFrame(note.userInfo, ui::KeyboardFrameBeginUserInfoKey).height;
        ui::View::animate(duration, [this, height] {
            tableView()->setTransform(ui::AffineTransform::makeTranslation(0, -height));
        });
    });
    center.addObserver(this, ui::KeyboardWillHideNotification, [this](const base::Notification& note) {
        double duration = base::floatValue(base::member(note.userInfo, ui::KeyboardAnimationDurationUserInfoKey));
        ui::View::animate(duration, [this] { tableView()->setTransform(ui::AffineTransform::identity()); });
    });
}

std::shared_ptr<ui::TableViewCell> JBChargeController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    if (ip.row == 0) {
        auto cell = JBChargeTopCell::jbChargeTopCellWithTableView(t);
        cell->setBalances();
        return cell;
    }
    auto cell = JBChargeBottomCell::jbChargeBottomCellWithTableView(t);
    cell->delegate = this;
    // Removing before adding keeps a reused cell from calling the field handler twice per edit.
    cell->otherAmount->removeTarget(this);
    cell->otherAmount->addTarget(this, &JBChargeController::otherAmountChargeField, ui::ControlEventEditingChanged);
    // Kept weakly for the field handler, which does nothing once the cell is gone.
    bottomCell_ = cell;
    return cell;
}

std::optional<double> JBChargeController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip)
{
    return ui::Screen::mainScreen().height() * (ip.row == 0 ? 0.3 : 0.7);
}

void JBChargeController::scrollViewDidScroll(ui::ScrollView&) { view()->endEditing(true); }

void JBChargeController::touchesBegan(const std::vector<ui::Touch>&) { view()->endEditing(true); }

void JBChargeController::jbChargeBottomCellButtonAtIndex(JBChargeBottomCell& cell, ui::Button& button)
{
    auto chosen = std::static_pointer_cast<ui::Button>(button.self());
    auto previous = buttonSelected_.lock();
    if (previous == chosen) return;
    view()->endEditing(true);
    cell.otherAmount->resignFirstResponder();
    cell.otherAmount->setText("");
    // Clearing the field and rerunning its handler sets the price and amount_ back to 0 before the
    // new choice is shown.
    otherAmountChargeField(*cell.otherAmount);
    button.setBackgroundImage(ui::Image::named("jb_chongzhiSelected"));
    button.setTitleColor(me::kAccentRed);
    if (previous) {
        previous->setBackgroundImage(ui::Image::named("jb_chongzhiUnSelected"));
        previous->setTitleColor(ui::Color::darkGray());
    }
    buttonSelected_ = chosen;
    std::string title = button.currentTitle();
    // Only preset titles contain "晶豆". For example, "5000晶豆" yields 5000 beans and a price of 5
    // coins, while the other-amount title leaves the price at 0.
    if (title.find("晶豆") != std::string::npos) {
        long long beans = std::atoll(title.substr(0, title.find("晶")).c_str());
        cell.labPrice->setText(std::to_string(static_cast<int>(beans / 1000)));
    }
}

void JBChargeController::jbChargeBottomCellOtherAmountButton(JBChargeBottomCell& cell, ui::Button& button)
{
    // Runs the common selection first, which clears the field unless this button is already
    // chosen, then focuses and shows the field and blanks the title.
    jbChargeBottomCellButtonAtIndex(cell, button);
    cell.otherAmount->becomeFirstResponder();
    cell.otherAmount->setAlpha(1);
    button.setTitle(" ");
    button.setBackgroundImage(ui::Image::named("jb_chongzhi"));
}

void JBChargeController::otherAmountChargeField(ui::Control& control)
{
    auto* field = dynamic_cast<ui::TextField*>(&control);
    auto cell = bottomCell_.lock();
    if (!field || !cell) return;
    // Whole coins are the typed beans divided by 1000, truncated and kept at 0 or more. For
    // example, 2500 shows 2 while amount_ keeps 2500.
    long long coins = std::atoll(field->text().c_str()) / 1000;
    cell->labPrice->setText(std::to_string(coins < 0 ? 0 : coins));
    amount_ = static_cast<int>(std::strtol(field->text().c_str(), nullptr, 10));
    double width = ui::TextMetrics::width(cell->labPrice->text(), ui::Font::system(17));
    auto f = cell->labPrice->frame();
    // The price label takes its text width when that exceeds 30, else 45, and the rate label
    // follows 5 points after it; for example, a width of 20 gives 95 + 45 + 5 = 145.
    cell->labPrice->setFrame({f.origin.x, f.origin.y, width > 30 ? width : 45, f.size.height});
    auto r = cell->labRate->frame();
    cell->labRate->setFrame({f.origin.x + cell->labPrice->width() + 5, r.origin.y, 160, r.size.height});
    base::log("amount:" + std::to_string(amount_ % 1000));
}

void JBChargeController::jbChargeBottomCellButtonCharger(JBChargeBottomCell& cell, ui::Button&)
{
    view()->endEditing(true);
    // Typed amounts must be whole thousands: 2500 leaves 500 and stops here, while a preset sets
    // amount_ to 0 and passes.
    if (amount_ % 1000 != 0) {
        ui::AlertView::make("", "晶豆金额是1000的整倍数哦!", nullptr, "确定")->show();
        return;
    }
    int coins = static_cast<int>(std::strtol(cell.labPrice->text().c_str(), nullptr, 10));
    long long balance = base::saturatingInt64(std::atof(UserManager::getMoney_one().c_str()));
    // A balance under 1 or below the coins needed shows the alert instead of sending a request.
    if (balance < 1 || balance < coins) {
        jbAlert()->show();
        return;
    }
    if (coins < 1) {
        ContentManager::showHint("晶币数量不能为 0 哦 !", view());
        return;
    }
    showIndicatorView();
    // The reply callback holds only a weak reference, so a screen closed before the reply arrives
    // is skipped.
    std::weak_ptr<JBChargeController> weak = std::static_pointer_cast<JBChargeController>(shared_from_this());
    QBHttpManager::getUserExchangePayWithMoney(cell.labPrice->text(), [weak](const base::Value& reply,
                                                                            const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (!me::succeeded(reply, error.has_value())) {
            me::toast(me::messageOf(reply));
            self->hideIndicatorView();
            return;
        }
        const base::Value& data = base::member(reply, "data");
        // A successful reply with no data only hides the busy indicator and changes no balances.
        if (!data.is_null()) {
            if (base::hasMember(data, "coin")) UserManager::setMoney_one(data["coin"]);
            if (base::hasMember(data, "beans")) UserManager::setMoney_two(data["beans"]);
            self->tableView()->reloadData();
            UIViewControllerHUD::hideHud(*self);
            me::toast("兑换成功");
        }
        self->hideIndicatorView();
    });
}

void JBChargeController::rtJBAlertView(RTJBAlertView& alert, ui::Button& button)
{
    alert.hide();
    // Every button hides the alert; only tag 101 goes on to pop this screen, after 0.3 seconds and
    // only if the controller still exists.
    if (button.tag() != 101) return;
    std::weak_ptr<JBChargeController> weak = std::static_pointer_cast<JBChargeController>(shared_from_this());
    base::RunLoop::main().performAfterDelay(this, "backToTopUp", 0.3, [weak] {
        if (auto self = weak.lock())
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
}

void JBChargeController::onClickButtonBack()
{
    if (auto nav = navigationController()) nav->dismissViewControllerAnimated(true);
}
