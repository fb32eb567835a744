#pragma once
// The hot-word panel of the full-screen earlier room: ten fixed phrases sliding in from the left; a tap on
// one sends it to the room as the viewer's chat line, a tap outside the list closes the panel.
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class SocketChatModel;

class QBLiveRoomReCiProtocal {
public:
    virtual ~QBLiveRoomReCiProtocal() = default;
    virtual void fullScreenSendAction(const std::string& text) = 0;
};

class QBLiveRoomReCi : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    QBLiveRoomReCi();
    ~QBLiveRoomReCi() override;
    static std::shared_ptr<QBLiveRoomReCi> initWidthFullScreenReCi() { return std::make_shared<QBLiveRoomReCi>(); }
    static const std::vector<std::string>& phrases();

    void setCid(const std::string& cid) { this->cid = cid; }
    void showInView(ui::View& view) { view.addSubview(self()); }
    void tappedCancel();

    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override { return 44; }
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    std::string cid;
    std::shared_ptr<SocketChatModel> socketModel;
    std::shared_ptr<ui::View> actionSheetView;
    std::shared_ptr<ui::TableView> recomTableView;
    ui::Weak<QBLiveRoomReCiProtocal> delgate;
};
