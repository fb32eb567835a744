/*
 * Builds the top-up cell: six coin presets, a price row and a recharge button. The presets carry
 * built-in texts until setProducts replaces them with store products. The cell only lays out and
 * passes taps on; its weak delegate receives the tapped preset or the recharge button and decides
 * what follows.
 */
#include "me/JBBottomCell.h"

#include "me/MeStyle.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/ui/Screen.h"

namespace {
// Coin and price texts each preset shows until setProducts overwrites them.
const char* const kPresets[6][2] = {{"6晶币", "¥6"},     {"18晶币", "¥18"},   {"45晶币", "¥45"},
                                    {"108晶币", "¥108"}, {"328晶币", "¥328"}, {"528晶币", "¥528"}};
}

double JBBottomCell::gridHeight()
{
    double h = ui::Screen::mainScreen().height();
    // Scales a base height by screen height over 568. For example, 736 gives 736/568 × 190 ≈
    // 246.2, 480 gives ≈ 135.2, and 568 gives 180.
    double rows = h == 736 ? 190 : h == 480 ? 160 : 180;
    return h / 568 * rows;
}

JBBottomCell::JBBottomCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "JBBottomCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width();
    setFrame({0, 0, w, screen.height() * 0.6});
    double gh = gridHeight();
    buttonJBView = me::addWalletGrid(*contentView(), "请选择晶币充值数量:");
    for (int i = 0; i < 6; ++i) {
        auto b = std::make_shared<ButtonJB>(me::walletPresetFrame(i));
        // The tag is the preset index, matching the product index setProducts uses.
        b->setTag(i);
        b->labelJB->setText(kPresets[i][0]);
        b->labelPrice->setText(kPresets[i][1]);
        b->addTarget(this, &JBBottomCell::onClickButtonJB, ui::ControlEventTouchUpInside);
        buttonJBView->addSubview(b);
        btnArray.push_back(b);
    }

    // The price row sits 44 points plus the grid height down, and the recharge button sits 50
    // points further down.
    priceView = std::make_shared<ui::View>(ui::Rect{0, 44 + gh, w, 40});
    priceView->setTag(5);
    auto sale = std::make_shared<ui::Label>(ui::Rect{15, 10, 50, 20});
    sale->setText("售价 :");
    labPrice = std::make_shared<ui::Label>(ui::Rect{65, 10, 60, 20});
    labPrice->setTag(3);
    labPrice->setFont(ui::Font::system(17));
    labPrice->setTextAlignment(ui::TextAlignment::Center);
    labPrice->setTextColor(me::kAccentRed);
    labPrice->setText("0");
    auto yuan = std::make_shared<ui::Label>(ui::Rect{125, 10, 20, 20});
    yuan->setText("元");
    for (auto& l : {sale, labPrice, yuan}) priceView->addSubview(l);
    contentView()->addSubview(priceView);

    buttonRecharge = std::make_shared<ui::Button>(ui::Rect{15, 44 + gh + 50, w - 30, 44});
    buttonRecharge->setTag(4);
    buttonRecharge->setTitle("立即充值");
    buttonRecharge->setTitleColor(ui::Color::white());
    buttonRecharge->setBackgroundImage(ui::Image::named("btnBackground"));
    buttonRecharge->addTarget(this, &JBBottomCell::onClickButtonRecharge, ui::ControlEventTouchUpInside);
    contentView()->addSubview(buttonRecharge);
}

std::shared_ptr<JBBottomCell> JBBottomCell::jbBottomCellWithTableView(ui::TableView& t)
{
    if (auto cell = std::dynamic_pointer_cast<JBBottomCell>(t.dequeueReusableCellWithIdentifier("JBBottomCell")))
        return cell;
    return std::make_shared<JBBottomCell>();
}

void JBBottomCell::setProducts(const std::vector<kits::SKProduct>& list)
{
    products = list;
    // The loop runs over the buttons, so a short list disables the surplus buttons and leaves
    // their old texts in place.
    for (size_t i = 0; i < btnArray.size(); ++i) {
        bool has = i < list.size();
        btnArray[i]->setEnabled(has);
        if (!has) continue;
        const auto& p = list[i];
        base::log("产品:" + p.localizedTitle + " 价格:" + p.price + " ID:" + p.productIdentifier);
        btnArray[i]->labelJB->setText(p.localizedTitle);
        btnArray[i]->labelPrice->setText("¥" + p.price);
    }
}

void JBBottomCell::onClickButtonJB(ui::Control& button)
{
    // A control that is not a ButtonJB is dropped without reaching the delegate.
    auto* b = dynamic_cast<ButtonJB*>(&button);
    if (auto d = delegate.get(); d && b) d->jbBottomCellButtonAtIndex(*this, *b);
}

void JBBottomCell::onClickButtonRecharge(ui::Control& button)
{
    if (auto d = delegate.get()) d->jbBottomCellButtonRecharger(*this, static_cast<ui::Button&>(button));
}
