/*
 * Configures a reusable settings row from a KeltoSettingItem whose integer type picks the
 * accessory: a switch bound to PlayManager's stored switch, a disclosure arrow, a right-aligned
 * detail text, a centred sign-out label or a state button. The state button's image and enabled
 * flag come from a numeric state string mapped through getButtonImage, and its taps run the item's
 * operation.
 */
#include "me/KeltoSettingCell.h"

#include "me/MeStyle.h"
#include "platform/ui/TextMetrics.h"
#include "room/PlayManager.h"

#include <cstdlib>

KeltoSettingCell::KeltoSettingCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "Cell")
{
    textLabel()->setTextColor(ui::Color(99, 99, 99));
    textLabel()->setFont(ui::Font::system(16));
}

std::shared_ptr<KeltoSettingCell> KeltoSettingCell::settingCellWithTableView(ui::TableView& t)
{
    if (auto cell = std::dynamic_pointer_cast<KeltoSettingCell>(t.dequeueReusableCellWithIdentifier("Cell"))) return cell;
    return std::make_shared<KeltoSettingCell>();
}

void KeltoSettingCell::setItem(const std::shared_ptr<KeltoSettingItem>& item)
{
    item_ = item;
    // A null item is stored, and the cell is left as it was.
    if (!item) return;
    switch (item->type) {
    case 4:
        // Created once per cell; the on state is read from PlayManager only at that point.
        if (!switchView) {
            switchView = std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31});
            switchView->setOnTintColor(me::kAccentRed);
            switchView->setOn(PlayManager::getSwitch());
            switchView->addTarget(this, &KeltoSettingCell::switchAction, ui::ControlEventValueChanged);
        }
        setAccessoryView(switchView);
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        break;
    case 3:
        setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    case 5:
        if (!detailLabel) {
            detailLabel = std::make_shared<ui::Label>();
            detailLabel->setText(item->subTitle);
            detailLabel->setFont(ui::Font::system(14));
            detailLabel->setTextColor(ui::Color::gray());
            // Sized to the text width plus 2 and pinned 15 points from the right. At width 375,
            // height 44 and a 40-point text, the label is 42 wide at x 318, y 12. The flexible
            // left margin keeps it on the right when the cell resizes.
            double w = ui::TextMetrics::width(item->subTitle, ui::Font::system(14)) + 2;
            detailLabel->setFrame({width() - 15 - w, (height() - 20) / 2, w, 20});
            detailLabel->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
            contentView()->addSubview(detailLabel);
        }
        break;
    case 6:
        if (!signOutLabel) {
            signOutLabel = std::make_shared<ui::Label>(bounds());
            signOutLabel->setText("退出登录");
            signOutLabel->setTextAlignment(ui::TextAlignment::Center);
            signOutLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
            contentView()->addSubview(signOutLabel);
        }
        break;
    case 7: {
        // Unlike the other accessories, the state button is rebuilt on every call, so the old one
        // is removed first.
        if (stateButton) stateButton->removeFromSuperview();
        stateButton = std::make_shared<ui::Button>(ui::Rect{width() - 10 - 60, (height() - 26) / 2, 60, 26});
        stateButton->addTarget(this, &KeltoSettingCell::clickAction, ui::ControlEventTouchUpInside);
        // stateButton is already assigned at this point, so a disabling state in getButtonImage
        // applies to this new button.
        stateButton->setImage(getButtonImage(item->subTitle));
        contentView()->addSubview(stateButton);
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        break;
    }
    default:
        break;
    }
    imageView()->setImage(item->icon.empty() ? ui::Image() : ui::Image::named(item->icon));
    textLabel()->setText(item->title);
}

void KeltoSettingCell::clearTheCacheText()
{
    // Dropping the label lets the next type-5 item build a fresh one with its own text.
    if (detailLabel) detailLabel->removeFromSuperview();
    detailLabel.reset();
}

ui::Image KeltoSettingCell::getButtonImage(const std::string& state)
{
    bool sign = item_ && item_->isSign, task = item_ && item_->isSettingIcon;
    auto disable = [this] {
        if (stateButton) stateButton->setEnabled(false);
    };
    // atol turns a non-numeric string into 0, which, like any state other than 2, 3 or 4, gives an
    // empty image.
    switch (std::atol(state.c_str())) {
    case 4:
        disable();
        return ui::Image::named(sign ? "yiqiandao" : "yilingqu");
    case 3:
        return ui::Image::named("lingqu");
    case 2:
        // Sign takes precedence over task: "2" with isSign set gives "weiqiandao" and leaves the
        // button enabled, while with neither flag set the button is disabled.
        if (sign) return ui::Image::named("weiqiandao");
        if (task) return ui::Image::named("zuorenwu");
        disable();
        return ui::Image::named("weiwanchen");
    default:
        return {};
    }
}

void KeltoSettingCell::setButtonState(long state)
{
    // The number is converted to text so it goes through the same mapping as the item subtitles.
    if (stateButton) stateButton->setImage(getButtonImage(std::to_string(state)));
}

void KeltoSettingCell::clickAction()
{
    if (item_ && item_->operation) item_->operation();
}

void KeltoSettingCell::switchAction(ui::Control& control)
{
    // Controls that are not switches are ignored.
    if (auto* s = dynamic_cast<ui::Switch*>(&control)) PlayManager::setSwitch(s->isOn());
}
