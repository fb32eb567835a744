#pragma once
// The signed-in user's profile: avatar (camera or library, uploaded), nickname, the way to password
// change and phone binding, and logging out.
#include "account/ChangeInformationView.h"
#include "app/CustomViewController.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
}

class ChangeInfoViewController : public CustomViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate,
                                 public kits::ImagePickerControllerDelegate,
                                 public TocuhTableViewDelegate {
public:
    ChangeInfoViewController();
    ~ChangeInfoViewController() override;

    std::shared_ptr<ChangeInformationView> changeTableView;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::optional<std::vector<uint8_t>> imageData;  // JPEG of a newly chosen avatar
    bool isbeingEditing = false;
    std::shared_ptr<ui::ActionSheet> avatarSheet;  // the avatar sources (the delegate call takes the name actionSheet)
    std::string userName, iconImage;  // set by the openers, not read

    // The stored mobile as the phone row shows it.
    static std::string maskedMobile(const std::string& mobile);
    // Bytes of the text in GB 18030.
    static long getToInt(const std::string& text);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void uploading();
    void tuichu(ui::Control& sender);
    void textFieldDidChange(ui::Control& sender);
    void loadImageType(long buttonIndex);
    void checkNickname(const std::string& nickname);
    void getUserInfo();
    void resignTextField();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& t) override { return 2; }
    int numberOfRowsInSection(ui::TableView& t, int section) override { return section == 0 ? 1 : 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    void actionSheet(ui::ActionSheet& sheet, long buttonIndex) override;
    void alertView(ui::AlertView& alert, long buttonIndex) override;
    void didFinishPickingMediaWithInfo(kits::ImagePickerController& picker, const kits::PickedMedia& info) override;
    void imagePickerControllerDidCancel(kits::ImagePickerController& picker) override;
    void tableViewTouchesBegan(ChangeInformationView& tableView, const std::vector<ui::Touch>& touches) override;

private:
    void uploadAvatar(std::function<void()> then);
};
