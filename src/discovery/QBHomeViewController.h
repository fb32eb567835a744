#pragma once
// The home tab: a strip of channel titles over one page per channel (the recommend page first, then one
// game page per channel), the channel-order editor, and the road from every tapped banner or room to its
// screen. Each time it comes into view it runs the version check until an update notice was made once.
#include "app/CustomViewController.h"
#include "discovery/QBAllGamesController.h"
#include "discovery/QBHomeRecommandView.h"
#include "discovery/QBHomeSubcribeView.h"
#include "discovery/QBLiveViewController.h"
#include "discovery/TouchViewModel.h"
#include "platform/base/Value.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
}
class OrderViewController;
class VersionUpdateView;
struct QBNetError;

class QBHomeViewController : public CustomViewController,
                             public ui::ScrollViewDelegate,
                             public QBHomeRecommandViewDelegate,
                             public QBHomeSubcribeViewDelegate {
public:
    using VersionCallback = std::function<void(const base::Value& data, const std::optional<QBNetError>& error)>;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void getVersionUpdate();
    // QBHomeViewController(Manager): asks the service for the current version and calls back only when
    // an update is to be offered, with the reply's data object.
    void getVersionUpdateWithCallback(VersionCallback callback);

    void setupTitleWithTitleArr(const ChannelList& titles);
    void reloadSubViewsWithTitleArray(const ChannelList& titles);
    void onClickButtonTitle(ui::Control& button);
    void setupTitleBtnToCenter(ui::Button& button);
    void scrollViewDidScroll(ui::ScrollView& s) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
    void orderViewOut();
    void onClickBackAction();
    void setTabBarHidden(bool hidden);

    void goLiveRoom(const std::shared_ptr<BaseModel>& entry) override;
    void goMoreGameListWithGid(const std::string& gid, const std::string& gname) override;
    void pushViewController(const std::shared_ptr<BaseModel>& entry);
    void goOutLivePlayerRoomWithScreenType(long long screenType, const std::string& cid);
    void goPlayerRoomWithCid(const std::string& cid);
    void goWebViewControllerWithUrl(const base::Value& url);
    void gotoHistory();
    void onClickButtonToSearch();
    void onClickButtonMore();

    std::shared_ptr<ui::ScrollView> titleScrollView;
    std::shared_ptr<ui::ScrollView> contentScrollView;
    ChannelList titleArr;
    std::vector<std::shared_ptr<ui::Button>> btnArr;
    std::vector<std::shared_ptr<ui::View>> vcArr;
    ui::Button* selectedButton = nullptr;
    std::shared_ptr<QBHomeRecommandView> recommandView;
    std::shared_ptr<QBHomeSubcribeView> subcribeView;
    std::shared_ptr<VersionUpdateView> versionUpdateView;
    std::shared_ptr<BaseModel> currentRoomModel;
    // The editor while it is open.
    std::shared_ptr<OrderViewController> orderViewController() const;

private:
    void setupHomeNav();
    void readChannels();
    std::shared_ptr<QBHomeViewController> self();
    // Each editor opening; a channel reply of an editor already closed is dropped.
    unsigned editorOpening_ = 0;
    bool editorOpen_ = false;
};

// Registers the home, live and categories tab roots with the tab frame, and the room-opening hook.
void registerDiscoveryTabRoots();
