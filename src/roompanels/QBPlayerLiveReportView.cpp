/*
 * Builds and runs the small report box: a 300×200 translucent rounded box centred in the view
 * holds four stacked buttons separated by thin black lines. Each button's tag is its index into
 * reportTitles(), and onClickButton uses that tag. Any tap calls the delegate's liveReportView
 * inside a 0.3 s animation block. Every tag except 3 also gets the thanks toast on the key window.
 */
#include "roompanels/QBPlayerLiveReportView.h"

#include "app/ContentManager.h"
#include "app/QuibraTools.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

QBPlayerLiveReportView::QBPlayerLiveReportView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    box = std::make_shared<ui::View>(ui::Rect{(frame.width() - 300) / 2, (frame.height() - 200) / 2, 300, 200});
    box->setBackgroundColor(ui::Color::rgb(255, 255, 255, 0.7));
    box->layer().cornerRadius = 10;
    box->setClipsToBounds(true);
    addSubview(box);
    // Three 1 pt steps are taken out of the 200 pt height, so each button is h = 49.25 high and
    // starts at (h + 1) * i. The fourth button therefore ends at 3 * 50.25 + 49.25 = 200, flush
    // with the box bottom.
    const double h = (200.0 - 3) / 4;
    const auto& titles = reportTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
        if (i >= 1) {
            auto line = std::make_shared<ui::View>(ui::Rect{30, h * double(i), 240, 1});
            line->setBackgroundColor(ui::Color::black());
            box->addSubview(line);
        }
        auto button = std::make_shared<ui::Button>(ui::Rect{0, (h + 1) * double(i), 300, h});
        button->setTitle(titles[i]);
        button->titleLabel()->setFont(ui::Font::system(15));
        // Index 3 is the "取消" row and is the only title drawn in the accent colour.
        button->setTitleColor(i == 3 ? OMLCustomTools::getColor("#007aff") : ui::Color::black());
        button->setTag(int(i));
        button->addTarget(this, &QBPlayerLiveReportView::onClickButton, ui::ControlEventTouchUpInside);
        box->addSubview(button);
    }
}

const std::vector<std::string>& QBPlayerLiveReportView::reportTitles() {
    static const std::vector<std::string> titles{"盗播", "传播色情/暴力/反动/不良信息", "其他", "取消"};
    return titles;
}

const std::string& QBPlayerLiveReportView::thanksText() {
    static const std::string text = "感谢您对ZeririRO的支持的支持";
    return text;
}

void QBPlayerLiveReportView::onClickButton(ui::Control& sender) {
    int tag = sender.tag();
    // The animation block keeps a strong reference, so the view outlives the block even if the
    // delegate removes it there.
    auto keep = self();
    ui::View::animate(0.3, [this, keep] {
        if (auto* d = delegate_.get()) d->liveReportView(*this);
    });
    // showHint is called as soon as animate returns; it does not wait for any completion.
    if (isReason(tag)) ContentManager::showHint(thanksText(), ui::Application::shared().keyWindow());
}
