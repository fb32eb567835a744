#pragma once
// The full-screen side panel that picks a CDN line and a quality: one row per line ("线路%d") with a
// button per quality the line offers, the line and quality in use highlighted. A choice is stored in
// the player settings and reported with its stream URL.
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "room/QBModelLive.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QBPlayerLiveStreamChooseView;

class QBPlayerLiveStreamChooseViewDelegate {
public:
    virtual ~QBPlayerLiveStreamChooseViewDelegate() = default;
    virtual void streamChoose(QBPlayerLiveStreamChooseView& view, const std::string& stream, const std::string& type) {}
};

class QBPlayerLiveStreamChooseView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit QBPlayerLiveStreamChooseView(const ui::Rect& frame);

    void loadingStreamData(const std::shared_ptr<QBModelLive>& model);
    // The quality titles a line map offers, in the order BD, SD, HD; other keys are ignored.
    std::vector<std::string> rearrangeTheStreamListArray(const base::Value& line) const;
    void onClickStreamButton(ui::Control& sender);

    // Rows shown: the room's cdn_count, never more than the lines it sent.
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;

    const std::vector<std::string> streamNameArray{"标清", "高清", "超清"};
    const std::map<std::string, std::string> streamDic{{"BD", "标清"}, {"SD", "高清"}, {"HD", "超清"}};
    double buttonWidth = 70, buttonHeight = 30, heightScale = 15;
    double sectionHeight = 105;
    double widthScale = 0;
    std::shared_ptr<QBModelLive> liveModel;
    std::weak_ptr<ui::Button> selectedButton;
    std::shared_ptr<ui::TableView> tableView;
    ui::Weak<QBPlayerLiveStreamChooseViewDelegate> streamDelegate;

private:
    // The row (line index) a button sits in, or -1.
    int lineOfButton(const ui::View& button) const;
    void markButton(ui::Button& b, bool selected);
};
