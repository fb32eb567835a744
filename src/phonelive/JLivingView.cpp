#include "phonelive/JLivingView.h"

#include "app/CustomDialogView.h"

JLivingView::JLivingView(const ui::Rect& frame, bool isHorizontal) : ui::View(frame) {
    double W = width(), H = height();
    setBackgroundColor(ui::Color::clear());

    topView = std::make_shared<ui::View>(ui::Rect{0, 0, W, 44});
    topView->setBackgroundColor(ui::Color::clear());
    addSubview(topView);
    exitButton = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    exitButton->setTag(kExit);
    exitButton->setImage(ui::Image::named("Arrow_white"));
    exitButton->addTarget(this, &JLivingView::showAlertExit, ui::ControlEventTouchUpInside);
    topView->addSubview(exitButton);
    auto rowButton = [&](int index, int tag, const char* image) {
        auto b = std::make_shared<ui::Button>(ui::Rect{W - 186 + index * 44, 0, 44, 44});
        b->setTag(tag);
        b->setImage(ui::Image::named(image));
        b->addTarget(this, &JLivingView::onClickLivingViewButtonType, ui::ControlEventTouchUpInside);
        topView->addSubview(b);
        return b;
    };
    magicButton = rowButton(0, kBeauty, "Alive_magic_close");
    cameraChangeButton = rowButton(1, kCamera, "Alive_changeCamera");
    lightButton = rowButton(2, kTorch, "Alive_light_close");
    dmButton = rowButton(3, kChat, "Alive_DM_show");

    ui::Rect list = isHorizontal ? ui::Rect{5, 49, 200, H - 64} : ui::Rect{10, H / 2, 200, H / 2 - 10};
    tableView = std::make_shared<LiveDMTableView>(list, ui::TableViewStyle::Plain);
    addSubview(tableView);

    timeLabel = std::make_shared<JTimeLabel>(ui::Rect{W - 115, H - 33, 110, 28});
    addSubview(timeLabel);

    startBg = std::make_shared<ui::View>(bounds());
    startBg->setBackgroundColor(ui::Color::rgb(34, 41, 48));
    addSubview(startBg);
    backButton = std::make_shared<ui::Button>(ui::Rect{10, 10, 80, 30});
    backButton->setImage(ui::Image::named("live_backButton"));
    backButton->addTarget(this, &JLivingView::onClickBgButtonBack, ui::ControlEventTouchUpInside);
    startBg->addSubview(backButton);
    startButton = std::make_shared<ui::Button>(ui::Rect{(W - 255) / 2, (H - 255) / 2, 255, 255});
    startButton->setTag(kStart);
    startButton->setImage(ui::Image::named("Alive_start"));
    startButton->addTarget(this, &JLivingView::onClickLivingViewButtonType, ui::ControlEventTouchUpInside);
    startBg->addSubview(startButton);

    indicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicatorView->setFrame(startButton->frame());
    addSubview(indicatorView);
}

JLivingView::~JLivingView() {
    if (tableView) tableView->timeInvalied();
}

void JLivingView::onClickLivingViewButtonType(ui::Control& sender) {
    auto* button = dynamic_cast<ui::Button*>(&sender);
    if (auto d = delegate.get(); d && button) d->jlivingView(*this, *button);
}

void JLivingView::showAlertExit() {
    auto dialog = CustomDialogView::initWithTitle("提示", "确定退出直播吗?", {"取消", "确定"});
    ui::Weak<JLivingView> self(this);
    dialog->showWithCompletion([self](long index) {
        auto view = self.get();
        if (!view || index != 1) return;
        view->timeLabel->timerLabel->pause();
        view->onClickLivingViewButtonType(*view->exitButton);
    });
}

void JLivingView::onClickBgButtonBack() {
    if (auto d = delegate.get()) d->dismissLiveShowViewController();
}

std::shared_ptr<ButtonPeople> JLivingView::peoButton() {
    if (!peoButton_) {
        peoButton_ = std::make_shared<ButtonPeople>(ui::Rect{10, height() - 25, 80, 20});
        peoButton_->setImage(ui::Image::named("button_num"));
        peoButton_->setBackgroundColor(ui::Color{0, 0, 0, 0.2});
        peoButton_->setTitle("00");
        peoButton_->layer().cornerRadius = 6;
        peoButton_->setClipsToBounds(true);
    }
    return peoButton_;
}
