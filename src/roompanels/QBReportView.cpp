/*
 * Builds the streamer-card report sheet: a half-black backdrop fading in over 0.25 s holds a white
 * rounded box. The box stacks four title labels, with a transparent button laid over each; every
 * button carries its row index as tag. Box width and font size depend on the screen height and
 * orientation. Any button tap thanks the viewer if the tag is a reason, then removes the whole
 * sheet.
 */
#include "roompanels/QBReportView.h"

#include "app/ContentManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "roompanels/QBPlayerLiveReportView.h"

QBReportView::QBReportView(const ui::Rect& frame, bool isHorizontal) : ui::View(frame) {
    reportArr = QBPlayerLiveReportView::reportTitles();
    double W = frame.width(), H = ui::Screen::mainScreen().height();
    // Example: portrait on a 667-high screen, W = 375, gives margin 80, box 295 × 196.67, rows
    // 49.17 high and font 18. Landscape on other heights takes 0.58 × W as margin.
    if (H == 480 || H == 568) margin = 40;
    else if (H == 736) margin = 100;
    else margin = isHorizontal ? 2 * (0.29 * W) : 80;
    double fontSize = H == 736 ? 19 : H == 667 ? 18 : 17;

    reportBg = std::make_shared<ui::View>(ui::Rect{0, 0, W, frame.height()});
    reportBg->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.5));
    // The box is a subview of reportBg, so the fade-in reveals it together with the backdrop.
    reportBg->setAlpha(0);
    addSubview(reportBg);
    double boxW = W - margin, boxH = boxW * 2 / 3;
    box = std::make_shared<ui::View>(ui::Rect{(W - boxW) / 2, (frame.height() - boxH) / 2, boxW, boxH});
    box->setBackgroundColor(ui::Color::white());
    box->layer().cornerRadius = 10;
    box->setClipsToBounds(true);
    reportBg->addSubview(box);
    double h = boxH / 4;
    for (size_t i = 0; i < reportArr.size(); ++i) {
        auto label = std::make_shared<ui::Label>(ui::Rect{0, h * double(i), boxW, h});
        label->setText(reportArr[i]);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::system(fontSize));
        if (i == 3) label->setTextColor(ui::Color::blue());
        box->addSubview(label);
        if (i >= 1) {
            auto line = std::make_shared<ui::View>(ui::Rect{25, h * double(i), boxW - 50, 0.5});
            line->setBackgroundColor(ui::Color::darkGray());
            box->addSubview(line);
        }
        // Added after its label and line, so each transparent button sits on top and receives the
        // taps for its row.
        auto button = std::make_shared<ui::Button>(ui::Rect{0, h * double(i), boxW, h});
        button->setTag(int(i));
        button->addTarget(this, &QBReportView::alertViewDissmiss, ui::ControlEventTouchUpInside);
        box->addSubview(button);
    }
    auto bg = reportBg;
    ui::View::animate(0.25, [bg] { bg->setAlpha(1); });
}

void QBReportView::alertViewDissmiss(ui::Control& sender) {
    if (QBPlayerLiveReportView::isReason(sender.tag()))
        ContentManager::showHint(QBPlayerLiveReportView::thanksText(), ui::Application::shared().keyWindow());
    // The block captures a strong reference, so the sheet stays alive until removeFromSuperview
    // runs.
    auto keep = self();
    ui::View::animate(0.5, [keep] { keep->removeFromSuperview(); });
}
