/*
 * Builds and drives the full-screen live player overlay: a top bar of room controls, a bottom bar
 * with play, refresh, chat field and comment toggle, side gift and lock buttons, a treasure box
 * and the scrolling comment lanes beneath them. Each button handler either forwards a numeric code
 * to the delegate, through sendMessage for values or sendControl for the tapped control, or slides
 * out a lazily created side panel. Side panels are attached to the key window rather than to this
 * view, and dispose detaches them. The chosen comment area, the comment switch and the stream type
 * are read from and written to PlayManager, so they outlast this view. Keyboard notifications move
 * the bottom bar above the keyboard and back.
 */
#include "liveroom/QBPlayerLiveFullScreenView.h"

#include "app/Buttons.h"
#include "chat/QBDanmu.h"
#include "chat/QBDanmuHolder.h"
#include "chat/QBDanmuVO.h"
#include "chat/SocketMessageVO.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"
#include "roompanels/QBPlayerLiveBoxClaim.h"
#include "service/UserManager.h"

namespace {

const ui::Color kLineGrey(71, 71, 71, 1);

// Signed in means UserManager reports a non-empty uid; this gates the chat field, the treasure box
// and how the comment switch is first read.
bool signedIn() { return !UserManager::getUid().empty(); }

std::shared_ptr<ui::View> keyWindow() { return ui::Application::shared().keyWindow(); }

} // namespace

QBPlayerLiveFullScreenView::QBPlayerLiveFullScreenView()
{
    // Only a main screen exactly 736 points tall gets the larger fonts; every other height uses
    // the smaller sizes.
    bool big = ui::Screen::mainScreen().height() == 736;
    fontBig_ = big ? 15 : 13;
    titleFont_ = big ? 15 : 14;
    fieldFont_ = big ? 17 : 15;
    playState = true;
    keyboardShowState = false;
    coverControlsShowType = 0;

    danmu = std::make_shared<QBDanmu>();
    // The comment holder is added first, so the bars, buttons and box added later are drawn above
    // the lanes.
    addSubview(danmu->danmuHolder());

    fullScreenTopView = std::make_shared<ui::View>();
    fullScreenTopView->setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    backButton = makeButton("live_back_icon", &QBPlayerLiveFullScreenView::onClickBackButton);
    titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText("Zeririro");
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setTextAlignment(ui::TextAlignment::Left);
    titleLabel->setFont(ui::Font::system(titleFont_));
    reportButton = makeButton("jubao", &QBPlayerLiveFullScreenView::onClickReportButton);
    streamChooseButton = std::make_shared<ButtonImgRight>();
    streamChooseButton->setImage(ui::Image::named("play_arrow_down"));
    streamChooseButton->setTitleColor(ui::Color::white());
    streamChooseButton->titleLabel()->setFont(ui::Font::system(fontBig_));
    streamChooseButton->addTarget(this, &QBPlayerLiveFullScreenView::onClickStreamChooseButton,
                                  ui::ControlEventTouchUpInside);
    recommandButton = makeButton("", &QBPlayerLiveFullScreenView::onClickRecommandButton);
    recommandButton->setTitle("房间推荐");
    recommandButton->titleLabel()->setFont(ui::Font::system(fontBig_));
    subscribeButton = makeButton("", &QBPlayerLiveFullScreenView::onClickSubscribeButton);
    subscribeButton->setTitle("未订阅");
    subscribeButton->titleLabel()->setFont(ui::Font::system(fontBig_));
    settingButton = makeButton("settings_third", &QBPlayerLiveFullScreenView::onClickSettingButton);
    for (auto& line : lineViews) {
        line = std::make_shared<ui::View>();
        line->setBackgroundColor(kLineGrey);
    }
    // Subviews are added in this order, so a later entry is drawn above an earlier one where their
    // frames overlap.
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             backButton, titleLabel, reportButton, streamChooseButton, recommandButton, subscribeButton, settingButton,
             lineViews[0], lineViews[1], lineViews[2], lineViews[3], lineViews[4]})
        fullScreenTopView->addSubview(v);

    fullScreenBottomView = std::make_shared<ui::View>();
    fullScreenBottomView->setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    playButton = makeButton("button_play", &QBPlayerLiveFullScreenView::onClickPlayButton);
    refreshButton = makeButton("button_refresh", &QBPlayerLiveFullScreenView::onClickRefreshButton);
    beansButton = makeButton("playlive_bean", &QBPlayerLiveFullScreenView::onClickBeansButton);
    barrageButton = makeButton("danmu_show", &QBPlayerLiveFullScreenView::onClickBarrageButton);
    // The selected state shows the hide image, so a selected button means comments are turned off.
    barrageButton->setImage(ui::Image::named("danmu_hide"), ui::ControlStateSelected);
    barrageButton->setContentMode(ui::ContentMode::ScaleAspectFit);
    // A signed-in viewer sees the stored switch, with selected as its inverse; a signed-out viewer
    // always has the switch forced back on.
    if (signedIn()) {
        barrageButton->setSelected(!PlayManager::getSwitch());
    } else {
        PlayManager::setSwitch(true);
    }
    textField = std::make_shared<ui::TextField>();
    textField->setPlaceholder("说点什么吧～～～～");
    textField->setFont(ui::Font::system(fieldFont_));
    textField->setBackgroundColor(ui::Color::white());
    textField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textField->setReturnKeyType(ui::ReturnKeyType::Send);
    textField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textField->setDelegate(this);
    // The chat field's left view is a 61-point container holding the 60-point hot-word button and
    // a thin separator at x 60.
    auto left = std::make_shared<ui::View>(ui::Rect{0, 0, 61, 35});
    hotWordButton = makeButton("", &QBPlayerLiveFullScreenView::onClickHotWordButton);
    hotWordButton->setFrame({0, 0, 60, 35});
    hotWordButton->setTitle("热词");
    hotWordButton->setTitleColor(ui::Color(190, 190, 190, 1));
    hotWordButton->titleLabel()->setFont(ui::Font::system(fieldFont_));
    auto hotLine = std::make_shared<ui::View>(ui::Rect{60, 7.5, 0.8, 20});
    hotLine->setBackgroundColor(ui::Color(190, 190, 190, 1));
    left->addSubview(hotWordButton);
    left->addSubview(hotLine);
    textField->setLeftView(left);
    textField->setLeftViewMode(ui::TextFieldViewMode::Always);
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{playButton, lineViews[5], refreshButton, textField,
                                                                   barrageButton, lineViews[6], beansButton})
        fullScreenBottomView->addSubview(v);

    giftButton = makeButton("", &QBPlayerLiveFullScreenView::onClickGiftButton);
    giftButton->setBackgroundImage(ui::Image::named("playlive_gift"));
    lockButton = makeButton("nolock", &QBPlayerLiveFullScreenView::onClickLockButton);

    addSubview(fullScreenTopView);
    addSubview(fullScreenBottomView);
    addSubview(giftButton);
    addSubview(lockButton);
    boxView_ = QBPlayerLiveBoxView::init();
    boxView_->setDelegate(this);
    boxView_->setHidden(true);
    addSubview(boxView_);

    auto& center = base::NotificationCenter::defaultCenter();
    // The observers capture this, so they must be removed before the object goes away, which the
    // destructor does first.
    center.addObserver(this, ui::KeyboardWillShowNotification,
                       [this](const base::Notification& n) { keyboardWillShow(n); });
    center.addObserver(this, ui::KeyboardWillHideNotification,
                       [this](const base::Notification& n) { keyboardWillHide(n); });
}

QBPlayerLiveFullScreenView::~QBPlayerLiveFullScreenView()
{
    // Observers are removed before dispose, so no keyboard callback can reach a half-torn-down
    // view.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    dispose();
    base::log("-[QBPlayerLiveFullScreenView dealloc]");
}

void QBPlayerLiveFullScreenView::dispose()
{
    // The disposed_ flag lets dispose be called explicitly and again from the destructor without
    // stopping the comment engine twice.
    if (disposed_) return;
    disposed_ = true;
    if (danmu) danmu->dispose();
    // The panels live on the key window, not in this layer: they go with it.
    for (auto panel : std::initializer_list<std::shared_ptr<ui::View>>{reportView_, streamChooseView_, recommandView_,
                                                                      settingView_, hotWordView_})
        if (panel) panel->removeFromSuperview();
    reportView_.reset();
    streamChooseView_.reset();
    recommandView_.reset();
    settingView_.reset();
    hotWordView_.reset();
}

std::shared_ptr<ui::Button> QBPlayerLiveFullScreenView::makeButton(const std::string& image,
                                                                   void (QBPlayerLiveFullScreenView::*action)())
{
    // Every control made here is a custom button wired to fire the given member function on
    // touch-up-inside; an empty image name leaves it without an image.
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    if (!image.empty()) b->setImage(ui::Image::named(image));
    b->addTarget(this, action, ui::ControlEventTouchUpInside);
    return b;
}

void QBPlayerLiveFullScreenView::layoutSubviews()
{
    double W = width(), H = height();
    // Each top-bar button is a tenth of the width. For example, W = 736 gives bw = 73.6, so the
    // setting button sits at x 662.4 and the buttons to its left step back by bw plus one point
    // for each separator.
    viewW = W / 2;
    viewH = 44;
    statusH = 20;
    lineH = 14;
    buttonW = viewW / 5;
    double bw = buttonW;

    fullScreenTopView->setFrame({0, 0, W, 64});
    backButton->setFrame({0, 20, 44, 44});
    // The top bar is laid out right to left from the setting button, so each separator and button
    // takes its x from the frame placed just before it, and the title fills whatever is left next
    // to the back button.
    lineViews[0]->setFrame({backButton->frame().maxX(), 34, 1, 16});
    settingButton->setFrame({W - bw, 20, bw, 44});
    lineViews[4]->setFrame({settingButton->frame().x() - 1, 34, 1, 16});
    subscribeButton->setFrame({lineViews[4]->frame().x() - bw, 20, bw, 44});
    lineViews[3]->setFrame({subscribeButton->frame().x() - 1, 34, 1, 16});
    recommandButton->setFrame({lineViews[3]->frame().x() - bw, 20, bw, 44});
    lineViews[2]->setFrame({recommandButton->frame().x() - 1, 34, 1, 16});
    streamChooseButton->setFrame({lineViews[2]->frame().x() - bw, 20, bw, 44});
    lineViews[1]->setFrame({streamChooseButton->frame().x() - 1, 34, 1, 16});
    reportButton->setFrame({lineViews[1]->frame().x() - bw, 20, bw, 44});
    double titleX = lineViews[0]->frame().maxX() + 10;
    titleLabel->setFrame({titleX, 20, reportButton->frame().x() - lineViews[0]->frame().maxX(), 44});

    // While the keyboard is up, the bottom bar keeps the y set by keyboardWillShow, so a relayout
    // does not drop it back under the keyboard.
    double bottomY = keyboardShowState ? fullScreenBottomView->frame().y() : H - 44;
    fullScreenBottomView->setFrame({0, bottomY, W, 44});
    playButton->setFrame({10, 7, 30, 30});
    lineViews[5]->setFrame({playButton->frame().maxX() + 10, 9.5, 1, 25});
    refreshButton->setFrame({lineViews[5]->frame().maxX() + 10, 9.5, 25, 25});
    beansButton->setFrame({W - 40, 7, 30, 30});
    lineViews[6]->setFrame({beansButton->frame().x() - 11, 9.5, 1, 25});
    barrageButton->setFrame({lineViews[6]->frame().x() - 40, 7, 30, 30});
    // The field fills the gap between refresh and barrage. Refresh ends at x 86, so the field
    // starts at 96 and is W minus 197 wide, which is 539 for W = 736.
    double fieldX = refreshButton->frame().maxX() + 10;
    textField->setFrame({fieldX, 4.5, barrageButton->frame().x() - refreshButton->frame().maxX() - 20, 35});

    // Gift and lock buttons are vertically centred. For H = 414, y = 172 + 20 = 192, which puts
    // the box at y 237, ten points below the gift button.
    giftButton->setFrame({W - 55, (H - 70) / 2 + 20, 35, 35});
    lockButton->setFrame({20, (H - 70) / 2 + 20, 35, 35});

    if (liveModel) refreshView();
    layoutLanes();
    if (signedIn() && boxView_) boxView_->setupFrame(W - 65, giftButton->frame().maxY() + 10);
}

void QBPlayerLiveFullScreenView::layoutLanes()
{
    double W = width(), H = height();
    // The stored area "0" puts the lanes in the top half and "1" in the bottom half. Any other
    // value uses the full view, and a value other than "2" is overwritten with "2".
    base::Value stored = PlayManager::getBarrageType();
    std::string area = stored.is_string() ? stored.get<std::string>() : "";
    ui::Rect r{0, 0, W, H};
    if (area == "0") r = {0, 0, W, H / 2};
    else if (area == "1") r = {0, H / 2, W, H / 2};
    else if (area != "2") PlayManager::setBarrageType("2");
    // Relaying the lanes drops the comments in flight: only when the area really changed.
    if (laneArea_ && *laneArea_ == r) return;
    laneArea_ = r;
    // laneLayouts counts every time the lanes are actually re-laid, whether here or from the
    // settings panel.
    ++laneLayouts;
    danmu->danmuHolder()->initFrame(r);
}

void QBPlayerLiveFullScreenView::loadingPlayerLiveFullScreenWithData(const std::shared_ptr<QBModelLive>& model)
{
    // A null model is ignored and leaves the current model and titles in place.
    if (!model) return;
    liveModel = model;
    base::Value type = PlayManager::getLiveStreamType();
    // A stream type that is missing, not a string, or not one of BD, SD or HD leaves the stream
    // button's title unchanged.
    std::string key = type.is_string() ? type.get<std::string>() : "";
    if (key == "BD") streamChooseButton->setTitle("标清");
    else if (key == "SD") streamChooseButton->setTitle("高清");
    else if (key == "HD") streamChooseButton->setTitle("超清");
    // A subscription flag of 1 sets the light-grey title and 0 the white one; any other value
    // leaves the button as it was.
    long long desrc = base::intValue(base::Value(model->is_desrc));
    if (desrc == 1) {
        subscribeButton->setTitle("已订阅");
        subscribeButton->setTitleColor(ui::Color::lightGray());
    } else if (desrc == 0) {
        subscribeButton->setTitle("未订阅");
        subscribeButton->setTitleColor(ui::Color::white());
    }
    refreshView();
}

void QBPlayerLiveFullScreenView::refreshView()
{
    if (liveModel) titleLabel->setText(liveModel->channel);
}

void QBPlayerLiveFullScreenView::showFullScreenView()
{
    setHidden(false);
    // Showing restores full opacity on every overlay control and un-hides the view itself.
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{fullScreenTopView, fullScreenBottomView, giftButton,
                                                                   lockButton})
        v->setAlpha(1);
    if (boxView_) boxView_->setAlpha(1);
}

void QBPlayerLiveFullScreenView::hideFullScreenView()
{
    for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{fullScreenTopView, giftButton, lockButton})
        v->setAlpha(0);
    if (boxView_) boxView_->setAlpha(0);
    // While the keyboard is up, the bottom bar stays visible so the chat field can still be seen.
    if (!keyboardShowState) fullScreenBottomView->setAlpha(0);
}

void QBPlayerLiveFullScreenView::loadingBarrageMessage(const std::shared_ptr<SocketMessageVO>& message)
{
    // With the switch off, the incoming message is dropped and the lanes are closed, not queued.
    if (!PlayManager::getSwitch()) {
        closeBarrage();
        return;
    }
    if (message) {
        auto vo = QBDanmuVO::initWithBaseVO(message);
        // A message whose uid matches the signed-in uid is flagged as the viewer's own; an empty
        // uid never matches.
        if (!message->uid.empty() && message->uid == UserManager::getUid()) vo->setIsMyself(true);
        danmu->addDanmu(vo);
    }
    openBarrage();
    PlayManager::setSwitch(true);
}

void QBPlayerLiveFullScreenView::openBarrage() { danmu->open(); }
void QBPlayerLiveFullScreenView::closeBarrage() { danmu->close(); }

void QBPlayerLiveFullScreenView::cancelKeyboardEditing()
{
    // When the field is not editing, this does nothing, so handlers may call it unconditionally.
    if (!textField->isEditing()) return;
    textField->setText("");
    textField->resignFirstResponder();
}

void QBPlayerLiveFullScreenView::sendMessage(long long type, const std::optional<std::string>& message)
{
    // Both relays do nothing when the weak delegate has gone. Message codes in use: 0 stream, 1
    // setting, 2 recommendation, 3 report closed, 4 chat text, 5 hot word, 8 lock, 9 play state,
    // 10 refresh.
    if (auto d = delegate.get()) d->fullScreenViewDidSelectControlsMessage(*this, type, message);
}

void QBPlayerLiveFullScreenView::sendControl(long long type, ui::View* controls)
{
    // Control codes in use: 0 report, 1 stream, 2 recommendation, 3 subscribe, 4 setting, 7 beans,
    // 8 hot word, 9 gift, 10 chat refused because the viewer is not signed in.
    if (auto d = delegate.get()) d->fullScreenViewDidSelectControls(*this, type, controls);
}

// --- buttons

void QBPlayerLiveFullScreenView::onClickBackButton()
{
    cancelKeyboardEditing();
    if (auto d = delegate.get()) d->fullScreenViewDidSelectBackButton(*this, *backButton);
}

void QBPlayerLiveFullScreenView::onClickReportButton()
{
    cancelKeyboardEditing();
    reportView()->setHidden(false);
    sendControl(0, reportButton.get());
}

void QBPlayerLiveFullScreenView::onClickStreamChooseButton()
{
    auto panel = streamChooseView();
    // Stream data is loaded only when a model with a non-null stream list is present; otherwise
    // the panel shows whatever it already held.
    if (liveModel && !liveModel->streamList.is_null()) panel->loadingStreamData(liveModel);
    panel->setHidden(false);
    // The stream panel is created just past the right edge and slides in until its right side
    // lines up with the view.
    slide(panel, width() - kStreamPanelWidth, false);
    sendControl(1, streamChooseButton.get());
}

void QBPlayerLiveFullScreenView::onClickRecommandButton()
{
    cancelKeyboardEditing();
    auto panel = recommandView();
    if (liveModel) panel->loadingRecommandViewData(liveModel);
    panel->setHidden(false);
    slide(panel, width() - kSidePanelWidth, false);
    sendControl(2, recommandButton.get());
}

void QBPlayerLiveFullScreenView::onClickSubscribeButton() { sendControl(3, subscribeButton.get()); }

void QBPlayerLiveFullScreenView::onClickSettingButton()
{
    cancelKeyboardEditing();
    sendControl(4, settingButton.get());
    auto panel = settingView();
    panel->setHidden(false);
    // Volume and brightness are re-read inside the animation block, so the panel shows current
    // values each time it opens.
    ui::View::animate(0.3, [this, panel] {
        panel->getVolumValueAndLightValue();
        panel->setOrigin({width() - kSidePanelWidth, 0});
    });
}

void QBPlayerLiveFullScreenView::onClickPlayButton()
{
    // The play state toggles before the message is sent, so the delegate gets the new state, with
    // 1 meaning playing.
    playState = !playState;
    playButton->setImage(ui::Image::named(playState ? "button_play" : "button_stop"));
    sendMessage(9, std::to_string(playState ? 1 : 0));
}

void QBPlayerLiveFullScreenView::onClickRefreshButton() { sendMessage(10, std::nullopt); }

void QBPlayerLiveFullScreenView::onClickBarrageButton()
{
    // Tapping flips between hidden and shown and stores the new switch, so later incoming messages
    // follow it.
    if (barrageButton->isSelected()) {
        barrageButton->setSelected(false);
        PlayManager::setSwitch(true);
        openBarrage();
    } else {
        barrageButton->setSelected(true);
        PlayManager::setSwitch(false);
        closeBarrage();
    }
}

void QBPlayerLiveFullScreenView::onClickBeansButton()
{
    cancelKeyboardEditing();
    sendControl(7, beansButton.get());
}

void QBPlayerLiveFullScreenView::onClickHotWordButton()
{
    cancelKeyboardEditing();
    auto panel = hotWordView();
    panel->setHidden(false);
    // The hot-word panel starts one panel width to the left of the view and slides in to x 0.
    slide(panel, 0, false);
    sendControl(8, hotWordButton.get());
}

void QBPlayerLiveFullScreenView::onClickGiftButton()
{
    cancelKeyboardEditing();
    sendControl(9, giftButton.get());
}

void QBPlayerLiveFullScreenView::onClickLockButton()
{
    cancelKeyboardEditing();
    // As with play, the new lock state is sent, with 1 meaning locked.
    isLock = !isLock;
    lockButton->setImage(ui::Image::named(isLock ? "lock" : "nolock"));
    sendMessage(8, std::to_string(isLock ? 1 : 0));
}

// --- chat field

bool QBPlayerLiveFullScreenView::textFieldShouldBeginEditing(ui::TextField&)
{
    // A signed-out viewer never gets the keyboard; the delegate is told with control code 10 and
    // no control.
    if (signedIn()) return true;
    sendControl(10, nullptr);
    return false;
}

bool QBPlayerLiveFullScreenView::textFieldShouldReturn(ui::TextField& f)
{
    // The text is sent before cancelKeyboardEditing clears the field; the other order would send
    // an empty string.
    sendMessage(4, f.text());
    cancelKeyboardEditing();
    return true;
}

void QBPlayerLiveFullScreenView::touchesBegan(const std::vector<ui::Touch>& touches)
{
    // Any touch on the overlay ends editing, which dismisses the keyboard.
    endEditing(true);
    ui::View::touchesBegan(touches);
}

void QBPlayerLiveFullScreenView::keyboardWillShow(const base::Notification& n)
{
    keyboardShowState = true;
    ui::KeyboardFrame begin = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameBeginUserInfoKey);
    ui::KeyboardFrame end = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey);
    // The bar only moves when the keyboard actually rises, meaning its start frame has height and
    // its end y is above its start y.
    if (begin.height > 0 && begin.y - end.y > 0) {
        double W = width();
        ui::View::animate(ui::keyboardAnimationDuration(n.userInfo), [this, end, W] {
            // keyboardShowState is already true here, so hideFullScreenView fades the top controls
            // but leaves the bottom bar visible while it rides up.
            hideFullScreenView();
            fullScreenBottomView->setFrame({0, end.y - 44, W, 44});
        });
    }
}

void QBPlayerLiveFullScreenView::keyboardWillHide(const base::Notification& n)
{
    // Clearing the flag first means hideFullScreenView inside the animation also fades the bottom
    // bar once it is back at the bottom.
    keyboardShowState = false;
    double W = width(), H = height();
    ui::View::animate(ui::keyboardAnimationDuration(n.userInfo), [this, W, H] {
        fullScreenBottomView->setFrame({0, H - 44, W, 44});
        hideFullScreenView();
    });
}

// --- panels

ui::Rect QBPlayerLiveFullScreenView::panelFrame(double x, double w) const { return {x, 0, w, height()}; }

void QBPlayerLiveFullScreenView::slide(const std::shared_ptr<ui::View>& panel, double x, bool hideAfter)
{
    // The completion holds only a weak reference, so a panel released in the meantime is not kept
    // alive just to be hidden.
    std::weak_ptr<ui::View> weak = panel;
    ui::View::animate(
        0.3, [panel, x] { panel->setOrigin({x, panel->y()}); },
        [weak, hideAfter](bool) {
            if (auto p = weak.lock(); p && hideAfter) p->setHidden(true);
        });
}

// hasPanel reports whether the panel for a cover constant has been created yet; unknown constants
// report false.
bool QBPlayerLiveFullScreenView::hasPanel(long long cover) const
{
    switch (cover) {
    case CoverStream: return streamChooseView_ != nullptr;
    case CoverRecommend: return recommandView_ != nullptr;
    case CoverSetting: return settingView_ != nullptr;
    case CoverReport: return reportView_ != nullptr;
    case CoverHotWord: return hotWordView_ != nullptr;
    default: return false;
    }
}

std::shared_ptr<QBPlayerLiveReportView> QBPlayerLiveFullScreenView::reportView()
{
    if (!reportView_) {
        ui::Screen& s = ui::Screen::mainScreen();
        // The report panel spans the whole main screen and is attached only if a key window
        // exists.
        reportView_ = std::make_shared<QBPlayerLiveReportView>(ui::Rect{0, 0, s.width(), s.height()});
        reportView_->setDelegate(this);
        reportView_->setHidden(true);
        if (auto w = keyWindow()) w->addSubview(reportView_);
    }
    return reportView_;
}

std::shared_ptr<QBPlayerLiveStreamChooseView> QBPlayerLiveFullScreenView::streamChooseView()
{
    if (!streamChooseView_) {
        // Each side panel is created once, hidden and placed off-screen, then reused by later taps
        // until dispose releases it.
        streamChooseView_ = std::make_shared<QBPlayerLiveStreamChooseView>(panelFrame(width(), kStreamPanelWidth));
        streamChooseView_->streamDelegate = this;
        streamChooseView_->setHidden(true);
        if (auto w = keyWindow()) w->addSubview(streamChooseView_);
    }
    return streamChooseView_;
}

std::shared_ptr<QBPlayerLiveRecommandView> QBPlayerLiveFullScreenView::recommandView()
{
    if (!recommandView_) {
        recommandView_ = std::make_shared<QBPlayerLiveRecommandView>(panelFrame(width(), kSidePanelWidth));
        recommandView_->setRecommendViewDelegate(this);
        recommandView_->setHidden(true);
        if (auto w = keyWindow()) w->addSubview(recommandView_);
    }
    return recommandView_;
}

std::shared_ptr<QBPlayerLiveSettingView> QBPlayerLiveFullScreenView::settingView()
{
    if (!settingView_) {
        settingView_ = std::make_shared<QBPlayerLiveSettingView>(panelFrame(width(), kSidePanelWidth));
        settingView_->settingDelegate = this;
        settingView_->setHidden(true);
        if (auto w = keyWindow()) w->addSubview(settingView_);
    }
    return settingView_;
}

std::shared_ptr<QBPlayerLiveHotWordView> QBPlayerLiveFullScreenView::hotWordView()
{
    if (!hotWordView_) {
        hotWordView_ = std::make_shared<QBPlayerLiveHotWordView>(panelFrame(-kSidePanelWidth, kSidePanelWidth));
        hotWordView_->setHotWordViewDelegate(this);
        hotWordView_->setHidden(true);
        if (auto w = keyWindow()) w->addSubview(hotWordView_);
    }
    return hotWordView_;
}

void QBPlayerLiveFullScreenView::liveReportView(QBPlayerLiveReportView& view)
{
    // Closing the report panel hides it in place, keeping it for reuse.
    view.setHidden(true);
    sendMessage(3, std::nullopt);
}

void QBPlayerLiveFullScreenView::streamChoose(QBPlayerLiveStreamChooseView& view, const std::string& stream,
                                              const std::string& type)
{
    // The lanes are closed before a stream or room switch so old comments do not carry over.
    closeBarrage();
    sendMessage(0, stream);
    streamChooseButton->setTitle(type);
    // Picking a stream slides the panel back past the right edge and hides it once the slide
    // finishes.
    if (streamChooseView_) slide(streamChooseView_, width(), true);
}

void QBPlayerLiveFullScreenView::recommendChoose(QBPlayerLiveRecommandView& view, const std::string& cid)
{
    closeBarrage();
    sendMessage(2, cid);
    if (recommandView_) slide(recommandView_, width(), true);
}

void QBPlayerLiveFullScreenView::settingViewDidSelectControlsMessage(QBPlayerLiveSettingView&, long long type,
                                                                     const std::string& message)
{
    if (type == 0) {
        ui::Screen& s = ui::Screen::mainScreen();
        // The settings path sizes the lanes from the main screen rather than this view, and
        // re-lays them only when the rectangle differs from the current area.
        double Ws = s.width(), Hs = s.height();
        std::optional<ui::Rect> r;
        if (message == "0") r = ui::Rect{0, 0, Ws, Hs / 2};
        else if (message == "1") r = ui::Rect{0, Hs / 2, Ws, Hs / 2};
        else if (message == "2") r = ui::Rect{0, 0, Ws, Hs};
        if (r && (!laneArea_ || *laneArea_ != *r)) {
            laneArea_ = r;
            ++laneLayouts;
            danmu->danmuHolder()->initFrame(*r);
        }
        // The message is stored even when it matched no area; on the next layout, layoutLanes
        // treats such a value as full view and rewrites it as "2".
        PlayManager::setBarrageType(message);
    } else if (type == 3) {
        sendMessage(1, message);
    }
}

void QBPlayerLiveFullScreenView::settingViewDidSelectControlsValue(QBPlayerLiveSettingView&, long long type,
                                                                   float value)
{
    if (type == 1) {
        // Slider types 1 and 2 reach the delegate as value codes 6 and 7; other types are ignored.
        if (auto d = delegate.get()) d->fullScreenViewDidSelectControlsValue(*this, 6, value);
    } else if (type == 2) {
        if (auto d = delegate.get()) d->fullScreenViewDidSelectControlsValue(*this, 7, value);
    }
}

void QBPlayerLiveFullScreenView::hotWordView(QBPlayerLiveHotWordView&, const std::string& phrase)
{
    sendMessage(5, phrase);
    if (hotWordView_) slide(hotWordView_, -kSidePanelWidth, true);
}

// --- treasure box

void QBPlayerLiveFullScreenView::boxView(QBPlayerLiveBoxView& box, const base::Value& key)
{
    if (!liveModel) return;
    // Claiming needs a loaded model for its cid; box.self() is cast back to the box type so the
    // claim holds the box itself.
    QBPlayerLiveBoxClaim::claim(std::static_pointer_cast<QBPlayerLiveBoxView>(box.self()), key, liveModel->cid);
}

void QBPlayerLiveFullScreenView::removeBoxView()
{
    if (!boxView_) return;
    // The box timer is stopped before the box is detached and released; boxRemoved_ records that
    // the box has been removed.
    boxView_->setTimerDestroy();
    boxView_->removeFromSuperview();
    boxView_.reset();
    boxRemoved_ = true;
}
