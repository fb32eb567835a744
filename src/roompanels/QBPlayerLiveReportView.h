#pragma once
// The full-screen report sheet: three reasons and "取消". A report sends nothing (the service has no
// report call); a reason thanks the viewer, "取消" only closes.
#include "platform/ui/Button.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QBPlayerLiveReportView;

class QBPlayerLiveReportViewDelegate {
public:
    virtual ~QBPlayerLiveReportViewDelegate() = default;
    virtual void liveReportView(QBPlayerLiveReportView& view) {}
};

class QBPlayerLiveReportView : public ui::View {
public:
    explicit QBPlayerLiveReportView(const ui::Rect& frame = {});
    static std::shared_ptr<QBPlayerLiveReportView> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<QBPlayerLiveReportView>(frame);
    }

    void onClickButton(ui::Control& sender);
    void setDelegate(ui::Weak<QBPlayerLiveReportViewDelegate> d) { delegate_ = d; }

    // The four buttons' texts by tag, and the thanks toast.
    static const std::vector<std::string>& reportTitles();
    static const std::string& thanksText();
    // Tag 3 is "取消": nothing was reported, so nothing is thanked for.
    static bool isReason(int tag) { return tag != 3; }

    std::shared_ptr<ui::View> box;

private:
    ui::Weak<QBPlayerLiveReportViewDelegate> delegate_;
};
