#pragma once
// The "我的" tab: who is signed in and what they hold, three shortcuts, the streamers' go-live row and the
// seven rows that open the personal screens. Signed out, most entries open the login screen.
#include "app/CustomViewController.h"
#include "me/PersonInformationCell.h"
#include "me/UserSubTitleCell.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

class QBModelUser;

class MeViewController : public CustomViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public PersonInformationCellDelegate,
                         public UserSubTitleCellDelegate,
                         public ui::AlertViewDelegate {
public:
    MeViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getUserData();
    void getUserinfo();
    void goLogin();
    void goStartOutLiving();
    void gotoViewControllerWithIndexPath(const ui::IndexPath& ip);

    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<PersonInformationCell> viewHead() const { return viewHead_; }
    std::shared_ptr<ui::View> statusBar();
    std::shared_ptr<ui::ImageView> bg() const { return bg_; }
    const std::vector<std::string>& titleArr();
    const std::vector<std::string>& imageArr();
    // The top content inset: room for the header above the first row.
    static double topInset();

    int numberOfSectionsInTableView(ui::TableView& t) override;
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void scrollViewDidScroll(ui::ScrollView& s) override;
    void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override;

    void userSubTitleCellDidSelected(UserSubTitleCell& cell, ui::Button& button) override;
    void PersonInformationCellDidSeletect(PersonInformationCell& cell, ui::Button& button) override;
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    std::shared_ptr<QBModelUser> userModel;

private:
    std::shared_ptr<MeViewController> self();
    void push(const std::shared_ptr<ui::ViewController>& vc);
    void openProfile();
    void openTopUp();

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> bg_;
    std::shared_ptr<PersonInformationCell> viewHead_;
    std::shared_ptr<ui::View> statusBar_;
    std::vector<std::string> titleArr_, imageArr_;
};

// Registers the personal-centre tab root with the tab frame.
void registerMeTabRoot();
// Every entry the personal centre fills in the registry: the tab root, top-up, the user agreement and
// the launch refresh.
void registerMeScreens();
