/*
 * Shows one missions row: an icon, its name beside it and a right-aligned image button. Both fill
 * methods store the model, load the icon and set the name through fill, then choose a button image
 * from the model and copy that image name into the accessibility identifier. A tap only calls
 * clickAction, which the screen assigns after filling; prepareForReuse clears it together with the
 * model and images.
 */
#include "roompanels/MissionCell.h"

#include "app/QuibraTools.h"
#include "platform/base/Value.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "roompanels/QBModelMission.h"

MissionCell::MissionCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    icon_ = std::make_shared<ui::ImageView>();
    name_ = std::make_shared<ui::Label>();
    name_->setTextColor(OMLCustomTools::getColor("#646464"));
    name_->setFont(ui::Font::system(14));
    button_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button_->addTarget(this, &MissionCell::onClickButton, ui::ControlEventTouchUpInside);
    contentView()->addSubview(icon_);
    contentView()->addSubview(name_);
    contentView()->addSubview(button_);
}

std::shared_ptr<MissionCell> MissionCell::settingCellWithTableView(ui::TableView& tableView) {
    // Reuses a queued "Cell" only if it is a MissionCell; otherwise builds a new one with that
    // identifier.
    auto cell = std::dynamic_pointer_cast<MissionCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    return cell ? cell : std::make_shared<MissionCell>("Cell");
}

void MissionCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    double w = width(), h = height();
    icon_->setFrame({10, (h - 20) / 2, 20, 20});
    ui::Size nameSize = name_->intrinsicContentSize();
    name_->setFrame({icon_->frame().maxX() + 10, (h - nameSize.height) / 2, nameSize.width, nameSize.height});
    // The button is twice as wide as it is high, with a 10-point inset: a 60-point row gives a
    // button 40 high and 80 wide.
    double bh = h - 20;
    button_->setFrame({w - 10 - 2 * bh, 10, 2 * bh, bh});
}

void MissionCell::prepareForReuse() {
    model_.reset();
    clickAction = nullptr;
    icon_->setImage(ui::Image());
    name_->setText("");
    button_->setImage(ui::Image());
    button_->setAccessibilityIdentifier("");
}

void MissionCell::fill(const std::shared_ptr<QBModelMission>& model) {
    model_ = model;
    kits::ImageCache::setImageWithURL(*icon_, model->icon, ui::Image::named("zeririro_user_logo"));
    name_->setText(model->name);
    setNeedsLayout();
}

void MissionCell::setSignUpTypeWithModel(const std::shared_ptr<QBModelMission>& model) {
    if (!model) return;
    fill(model);
    // Any other tid leaves the button's image and identifier as they were.
    if (model->tid != 100) return;
    std::string image = model->is_get == 1 ? "yiqiandao" : "weiqiandao";
    button_->setImage(ui::Image::named(image));
    button_->setAccessibilityIdentifier(image);
}

void MissionCell::setMissionModel(const std::shared_ptr<QBModelMission>& model) {
    if (!model) return;
    fill(model);
    // Unfinished tasks (complete_stat not "yes") get one image whatever is_get says; finished ones
    // choose between two images by is_get == 1.
    std::string image = model->complete_stat != "yes" ? "weiwanchen" : model->is_get == 1 ? "yilingqu" : "lingqu";
    button_->setImage(ui::Image::named(image));
    button_->setAccessibilityIdentifier(image);
}

void MissionCell::onClickButton() {
    if (clickAction) clickAction();
}
