#pragma once
// The report sheet of the phone-live streamer card, portrait or landscape; it removes itself after any
// button, thanking the viewer for a reason.
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QBReportView : public ui::View {
public:
    QBReportView(const ui::Rect& frame, bool isHorizontal);
    static std::shared_ptr<QBReportView> initWithFrame(const ui::Rect& frame, bool isHorizontal) {
        return std::make_shared<QBReportView>(frame, isHorizontal);
    }

    void alertViewDissmiss(ui::Control& sender);

    std::vector<std::string> reportArr;
    std::shared_ptr<ui::View> reportBg;
    std::shared_ptr<ui::View> box;
    double margin = 0;
};
