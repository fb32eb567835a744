/*
 * Builds the bean exchange cell. It holds five preset buttons, a sixth button for another amount
 * that hosts a hidden number field, a row with the coins needed and the rate, and the exchange
 * button. Handlers here only reset the looks this cell owns and pass the tap to the weak delegate.
 * The delegate marks the chosen button, fills the price and runs the exchange.
 */
#include "me/JBChargeBottomCell.h"

#include "me/JBBottomCell.h"
#include "me/MeStyle.h"
#include "platform/ui/Screen.h"

namespace {
const char* const kBeanPresets[5] = {"1000晶豆", "5000晶豆", "10000晶豆", "50000晶豆", "100000晶豆"};
}

JBChargeBottomCell::JBChargeBottomCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "JBChargeBottomCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width();
    // The cell is 0.7 of the screen high, the same share the controller gives the second row.
    setFrame({0, 0, w, screen.height() * 0.7});
    double gh = JBBottomCell::gridHeight();
    buttonJBView = me::addWalletGrid(*contentView(), "输入要兑换的晶豆额度 :");
    auto frameAt = [](int i) { return me::walletPresetFrame(i); };
    // Size of the sixth slot, used for the other-amount field that lives inside that button.
    double bw = frameAt(5).size.width, bh = frameAt(5).size.height;
    for (int i = 0; i < 5; ++i) {
        auto b = std::make_shared<ui::Button>(frameAt(i));
        b->setTag(10 + i);
        b->setTitle(kBeanPresets[i]);
        b->setTitleColor(ui::Color::darkGray());
        b->setBackgroundImage(ui::Image::named("jb_chongzhiUnSelected"));
        b->addTarget(this, &JBChargeBottomCell::onClickButtonJB, ui::ControlEventTouchUpInside);
        buttonJBView->addSubview(b);
        btnArray.push_back(b);
    }
    buttonOther = std::make_shared<ui::Button>(frameAt(5));
    buttonOther->setTag(0);
    buttonOther->setTitle("其他金额");
    buttonOther->setTitleColor(ui::Color::darkGray());
    buttonOther->setBackgroundImage(ui::Image::named("jb_chongzhiUnSelected"));
    buttonOther->addTarget(this, &JBChargeBottomCell::onClickButtonOtherAmount, ui::ControlEventTouchUpInside);
    buttonJBView->addSubview(buttonOther);
    // The frame is in buttonOther's coordinates: inset 5 points on each side and as tall as the
    // button.
    otherAmount = std::make_shared<ui::TextField>(ui::Rect{5, 0, bw - 10, bh});
    otherAmount->setTag(1);
    otherAmount->setKeyboardType(ui::KeyboardType::NumberPad);
    otherAmount->setTextColor(ui::Color::red());
    otherAmount->setTintColor(me::kAccentRed);
    auto unit = std::make_shared<ui::Label>(ui::Rect{0, 0, 30, bh});
    unit->setText("晶豆");
    unit->setTextColor(me::kAccentRed);
    otherAmount->setRightView(unit);
    otherAmount->setRightViewMode(ui::TextFieldViewMode::Always);
    // Alpha 0 hides the field while keeping it in the view tree; the controller's other-amount
    // handler sets it back to 1.
    otherAmount->setAlpha(0);
    buttonOther->addSubview(otherAmount);

    priceView = std::make_shared<ui::View>(ui::Rect{0, 44 + gh, w, 40});
    auto need = std::make_shared<ui::Label>(ui::Rect{15, 10, 80, 20});
    need->setText("需要晶币 :");
    labPrice = std::make_shared<ui::Label>(ui::Rect{95, 10, 45, 20});
    labPrice->setTag(3);
    labPrice->setFont(ui::Font::system(17));
    labPrice->setTextAlignment(ui::TextAlignment::Center);
    labPrice->setTextColor(me::kAccentRed);
    labPrice->setText("0");
    // Placed at 145, which is the price label's x of 95 plus its starting width of 45 plus a
    // 5-point gap; the controller keeps the same spacing when it resizes the price.
    labRate = std::make_shared<ui::Label>(ui::Rect{145, 10, 160, 20});
    labRate->setTag(4);
    labRate->setText("(1晶币＝1000晶豆)");
    for (auto& l : {need, labPrice, labRate}) priceView->addSubview(l);
    contentView()->addSubview(priceView);

    buttonCharge = std::make_shared<ui::Button>(ui::Rect{15, 44 + gh + 50, w - 30, 44});
    buttonCharge->setTitle("立即兑换");
    buttonCharge->setTitleColor(ui::Color::white());
    buttonCharge->setBackgroundImage(ui::Image::named("btnBackground"));
    buttonCharge->addTarget(this, &JBChargeBottomCell::onClickbuttonCharge, ui::ControlEventTouchUpInside);
    contentView()->addSubview(buttonCharge);
}

std::shared_ptr<JBChargeBottomCell> JBChargeBottomCell::jbChargeBottomCellWithTableView(ui::TableView& t)
{
    if (auto cell = std::dynamic_pointer_cast<JBChargeBottomCell>(t.dequeueReusableCellWithIdentifier("JBChargeBottomCell")))
        return cell;
    return std::make_shared<JBChargeBottomCell>();
}

void JBChargeBottomCell::onClickButtonJB(ui::Control& button)
{
    // Choosing a preset hides the typed field and restores the other-amount button's title and
    // plain background before the delegate runs.
    otherAmount->setAlpha(0);
    buttonOther->setTitle("其他金额");
    buttonOther->setBackgroundImage(ui::Image::named("jb_chongzhiUnSelected"));
    if (auto d = delegate.get()) d->jbChargeBottomCellButtonAtIndex(*this, static_cast<ui::Button&>(button));
}

void JBChargeBottomCell::onClickButtonOtherAmount(ui::Control& button)
{
    // Clears every preset's highlight first; the delegate then marks the other-amount button
    // itself.
    for (auto& b : btnArray) {
        b->setBackgroundImage(ui::Image::named("jb_chongzhiUnSelected"));
        b->setTitleColor(ui::Color::darkGray());
    }
    if (auto d = delegate.get()) d->jbChargeBottomCellOtherAmountButton(*this, static_cast<ui::Button&>(button));
}

void JBChargeBottomCell::onClickbuttonCharge(ui::Control& button)
{
    if (auto d = delegate.get()) d->jbChargeBottomCellButtonCharger(*this, static_cast<ui::Button&>(button));
}
