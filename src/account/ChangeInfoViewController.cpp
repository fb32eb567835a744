/*
 * A profile screen: a grouped table with the avatar in section 0 and nickname, password and phone
 * rows in section 1, with a logout button over its foot. A picked avatar is kept as JPEG bytes in
 * imageData and nickname edits raise isbeingEditing; the Done button validates the nickname, then
 * uploads the avatar, checks the nickname with the server, or both in that order. A successful
 * step ends by refetching user info and popping the screen once it is stored. Server callbacks
 * hold a weak pointer, so replies that come after the screen is gone still toast but touch nothing
 * of it.
 */
#include "account/ChangeInfoViewController.h"

#include "account/AccountReplies.h"
#include "account/ChangePwdController.h"
#include "account/PhoneValidationVC.h"
#include "app/NSStringExtension.h"
#include "app/UIViewControllerHUD.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

#include <unicode/ucnv.h>

using account::messageOf;
using account::toast;

namespace {
const ui::Color kBarRed = ui::Color::rgb(255, 53, 28);
const ui::Color kRowGrey = ui::Color::rgb(244, 244, 244);
// Side in pixels of the square image a picked avatar is resampled to before encoding.
constexpr int kAvatarSide = 300;
} // namespace

ChangeInfoViewController::ChangeInfoViewController() = default;
ChangeInfoViewController::~ChangeInfoViewController() = default;

std::string ChangeInfoViewController::maskedMobile(const std::string& mobile) {
    // Keeps the first three units and those from the eighth on, masking four between: 12345678901
    // becomes 123****8901; fewer than 11 units come back unchanged.
    if (base::utf16Length(mobile) < 11) return mobile;
    return base::format("%@****%@", base::utf16Substring(mobile, 0, 3), base::utf16Substring(mobile, 7));
}

long ChangeInfoViewController::getToInt(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    // With a null target of size 0, ucnv_convert converts nothing and returns the length the
    // GB18030 form of the UTF-8 text needs; that length is the result.
    const int32_t needed =
        ucnv_convert("gb18030", "utf-8", nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
    return needed;
}

void ChangeInfoViewController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    navTitle()->setText("个人信息");
    navRightButton()->setTitle("完成", ui::ControlStateNormal);
    navRightButton()->addTarget(this, &ChangeInfoViewController::uploading, ui::ControlEventTouchUpInside);

    // The table starts 64 units down, below the navigation bar, and this controller is its data
    // source, delegate and touch delegate.
    changeTableView = ui::View::make<ChangeInformationView>(ui::Rect(0, 64, width, height - 64), ui::TableViewStyle::Grouped);
    changeTableView->setBackgroundColor(ui::Color::rgb(241, 241, 241));
    changeTableView->setDataSource(this);
    changeTableView->setDelegate(this);
    changeTableView->touchDelegate = std::dynamic_pointer_cast<TocuhTableViewDelegate>(self());
    view()->addSubview(changeTableView);

    auto logout = ui::Button::withType(ui::ButtonType::Custom);
    // The logout button lies over the table's last 64 units rather than in a footer.
    logout->setFrame(ui::Rect(20, height - 64, width - 40, 44));
    logout->setTitle("退出登录", ui::ControlStateNormal);
    logout->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    logout->setBackgroundImage(ui::Image::named("btnBackground"), ui::ControlStateNormal);
    logout->layer().cornerRadius = 5;
    logout->layer().masksToBounds = true;
    logout->addTarget(this, &ChangeInfoViewController::tuichu, ui::ControlEventTouchUpInside);
    view()->addSubview(logout);
}

void ChangeInfoViewController::viewWillAppear(bool animated) {
    CustomViewController::viewWillAppear(animated);
    // A number bound meanwhile shows at once; the nickname field shows the stored name again.
    changeTableView->reloadSections({1});
}

std::optional<double> ChangeInfoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    return ip.section == 0 ? 80.0 : 50.0;
}

std::optional<double> ChangeInfoViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 0 ? 15.0 : 0.001;
}

std::optional<double> ChangeInfoViewController::heightForFooterInSection(ui::TableView&, int section) {
    return section == 0 ? 15.0 : 0.001;
}

std::shared_ptr<ui::TableViewCell> ChangeInfoViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    const double width = ui::Screen::mainScreen().width();
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setBackgroundColor(kRowGrey);
    auto rightLabel = [&](const std::string& text, ui::Color color) {
        auto label = ui::View::make<ui::Label>(ui::Rect(width - 220, 0, 180, 50));
        label->setText(text);
        label->setTextColor(color);
        label->setTextAlignment(ui::TextAlignment::Right);
        cell->contentView()->addSubview(label);
    };
    if (ip.section == 0) {
        cell->textLabel()->setText("头像");
        // The avatar view is made once and moved into each new cell, so an image set on it
        // survives reloads.
        if (!iconImageView) {
            iconImageView = ui::View::make<ui::ImageView>(ui::Rect(width - 100, 10, 60, 60));
            iconImageView->layer().cornerRadius = 30;
            iconImageView->layer().masksToBounds = true;
            iconImageView->setImageWithUrl(UserManager::getAvatarUrl(), ui::Image::named("zeririro_user_logo"));
        }
        cell->contentView()->addSubview(iconImageView);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    switch (ip.row) {
    case 0:
        cell->textLabel()->setText("昵称");
        // A new field replaces the old one each time row 0 is built, and isbeingEditing is cleared
        // with it, so after a reload uploading sees no nickname change.
        textField = ui::View::make<ui::TextField>(ui::Rect(width - 220, 0, 200, 50));
        textField->setTextAlignment(ui::TextAlignment::Right);
        textField->setBorderStyle(ui::TextBorderStyle::None);
        textField->setText(UserManager::getUserName());
        textField->addTarget(this, &ChangeInfoViewController::textFieldDidChange, ui::ControlEventEditingChanged);
        isbeingEditing = false;
        cell->contentView()->addSubview(textField);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        break;
    case 1:
        cell->textLabel()->setText("密码");
        rightLabel("修改", kBarRed);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    // Row 2 and any later row are the phone row.
    default:
        cell->textLabel()->setText("手机号");
        if (UserManager::isBindMobile()) {
            rightLabel(maskedMobile(UserManager::getMobile()), ui::Color::rgb(186, 186, 186));
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        } else {
            rightLabel("绑定", kBarRed);
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        break;
    }
    return cell;
}

void ChangeInfoViewController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    t.deselectRowAtIndexPath(ip, true);
    auto nav = navigationController();
    if (ip.section == 0) {
        avatarSheet = ui::ActionSheet::make("", this, "", "", {"打开摄像头", "从手机相册中获取", "取消"});
        avatarSheet->showInView(view().get());
        return;
    }
    if (ip.row == 1) {
        if (nav) nav->pushViewController(std::make_shared<ChangePwdController>(), true);
    } else if (ip.row == 2) {
        // A bound number is not offered again: the tap only logs.
        if (UserManager::isBindMobile())
            base::log("已经绑定过了手机号码");
        else if (nav)
            nav->pushViewController(std::make_shared<PhoneValidationVC>(), true);
    }
}

void ChangeInfoViewController::actionSheet(ui::ActionSheet&, long buttonIndex) { loadImageType(buttonIndex); }

// Index 0 asks for the camera and 1 for the photo library; any other index does nothing.
void ChangeInfoViewController::loadImageType(long buttonIndex) {
    kits::ImagePickerSourceType source;
    if (buttonIndex == 0) {
        // The camera needs both the source type and a rear device; if either is missing an alert
        // is shown instead of the picker.
        if (!kits::ImagePickerController::isSourceTypeAvailable(kits::ImagePickerSourceType::Camera) ||
            !kits::ImagePickerController::isCameraDeviceAvailable(kits::ImagePickerCameraDevice::Rear)) {
            ui::AlertView::make("提示", "此设备没有摄像头", nullptr, "确定")->show();
            return;
        }
        source = kits::ImagePickerSourceType::Camera;
    } else if (buttonIndex == 1) {
        source = kits::ImagePickerSourceType::PhotoLibrary;
    } else {
        return;
    }
    auto picker = std::make_shared<kits::ImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setDelegate(this);
    presentViewController(picker, true);
}

void ChangeInfoViewController::didFinishPickingMediaWithInfo(kits::ImagePickerController& picker,
                                                             const kits::PickedMedia& info) {
    // The edited crop is preferred when editing produced one; the result is resampled to 300 by
    // 300 and encoded as JPEG at quality 100.
    const media::Image& chosen = info.editedImage ? *info.editedImage : info.originalImage;
    const media::Image scaled = kits::resampleImage(chosen, kAvatarSide, kAvatarSide);
    auto bytes = media::ImageCodec::encodeJPEG(scaled, 100);
    // A failed encode leaves any earlier imageData and image in place; the picker is dismissed
    // either way.
    if (!bytes.empty()) {
        imageData = std::move(bytes);
        if (iconImageView) iconImageView->setImage(ui::Image{"avatar-picked", {kAvatarSide, kAvatarSide}, "", {}, ""});
    }
    picker.dismissViewControllerAnimated(true);
}

void ChangeInfoViewController::imagePickerControllerDidCancel(kits::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void ChangeInfoViewController::textFieldDidChange(ui::Control&) {
    isbeingEditing = true;
    // Typing back to the stored name clears the flag, so uploading treats the nickname as
    // unchanged.
    if (textField->text() == UserManager::getUserName()) isbeingEditing = false;
}

void ChangeInfoViewController::tableViewTouchesBegan(ChangeInformationView&, const std::vector<ui::Touch>&) {
    if (textField) textField->resignFirstResponder();
}

void ChangeInfoViewController::resignTextField() {
    if (textField) textField->resignFirstResponder();
}

void ChangeInfoViewController::uploading() {
    if (textField) textField->resignFirstResponder();
    if (!imageData && !isbeingEditing) return UIViewControllerHUD::showHint(*this, "信息未修改");
    const std::string nickname = textField ? textField->text() : std::string();
    // The nickname is validated on every send, even when only the avatar changed, so a stored name
    // outside 4 to 15 units blocks an avatar upload.
    if (NSStringExtension::isBlankString(nickname)) return toast("用户昵称不能为空");
    const size_t units = base::utf16Length(nickname);
    if (units < 4 || units > 15) return toast("用户昵称长度在4~15位之间");
    // Each path holds only a weak pointer, so a reply after the screen has closed does nothing to
    // it.
    std::weak_ptr<ui::ViewController> weak = self();
    // Avatar only: upload, then refetch. Nickname only: check it. Both: upload, then check the
    // nickname, whose success refetches.
    if (imageData && !isbeingEditing) {
        uploadAvatar([weak] {
            if (auto me = std::static_pointer_cast<ChangeInfoViewController>(weak.lock())) me->getUserInfo();
        });
    } else if (!imageData) {
        checkNickname(nickname);
    } else {
        uploadAvatar([weak, nickname] {
            if (auto me = std::static_pointer_cast<ChangeInfoViewController>(weak.lock())) me->checkNickname(nickname);
        });
    }
}

void ChangeInfoViewController::uploadAvatar(std::function<void()> then) {
    UIViewControllerHUD::showHudInView(*this, view(), "上传中...");
    std::weak_ptr<ui::ViewController> weak = self();
    // The JPEG bytes are copied into a string for the request.
    const std::string bytes(imageData->begin(), imageData->end());
    QBHttpManager::postUserUploadheadImg(bytes, [weak, then](const base::Value& reply, const auto&) {
        if (auto me = weak.lock()) UIViewControllerHUD::hideHud(*me);
        toast(messageOf(reply));
        // then runs after every reply, whatever its status or error, so a failed upload still goes
        // on to the next step.
        then();
    });
}

void ChangeInfoViewController::checkNickname(const std::string& nickname) {
    showIndicatorView();
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::postUserChecknickname(base::Value(nickname), base::Value(UserManager::getUid()),
                                         [weak](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<ChangeInfoViewController>(weak.lock());
        if (me) me->hideIndicatorView();
        toast(messageOf(reply));
        // Only a reply with no transport error and status 1 goes on to the refetch; any other
        // reply just toasts its message.
        if (me && account::succeeded(reply, error)) me->getUserInfo();
    });
}

void ChangeInfoViewController::getUserInfo() {
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserInfoWithUid(base::Value(UserManager::getUid()), [weak](const base::Value& reply, const auto& error) {
        // A transport error or a reply UserManager does not store toasts the message and leaves
        // the screen open; otherwise the screen pops, if it still exists and sits in a navigation
        // stack.
        if (error || !UserManager::storeUserInfoReply(reply)) return toast(messageOf(reply));
        if (auto me = weak.lock())
            if (auto nav = me->navigationController()) nav->popViewControllerAnimated(true);
    });
}

void ChangeInfoViewController::tuichu(ui::Control&) {
    ui::AlertView::make("提示", "你确定要退出登录吗？", this, "取消", {"确定"})->show();
}

void ChangeInfoViewController::alertView(ui::AlertView&, long buttonIndex) {
    // Index 1 is the confirm button after cancel; only it clears the stored user and pops the
    // screen.
    if (buttonIndex != 1) return;
    UserManager::removeUserInfoMation();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
