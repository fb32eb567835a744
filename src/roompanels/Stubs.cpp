// Temporary bodies so the room can build against these classes while they are filled in.
#include "roompanels/FanChartsNoneCell.h"
#include "roompanels/FanChartsTableCell.h"
#include "roompanels/FanLevelView.h"
#include "roompanels/ModelFanCharts.h"
#include "roompanels/QBPlayerLiveAdView.h"
#include "roompanels/QBPlayerLiveBottomDetailView.h"
#include "roompanels/QBPlayerLiveBottomRankView.h"
#include "roompanels/QBPlayerLiveBottomSliderView.h"
#include "roompanels/QBPlayerLiveBottomView.h"
#include "roompanels/QBPlayerLiveHotWordView.h"
#include "roompanels/QBPlayerLiveRecommandView.h"
#include "roompanels/QBPlayerLiveReportView.h"
#include "roompanels/QBPlayerLiveSubscribeBanner.h"
#include "roompanels/QBPlayerLiveViewRecommendModel.h"
#include "roompanels/QBReportView.h"
#include "roompanels/SubscribView.h"
#include "roompanels/SubscribleModel.h"
#include "room/QBModelLive.h"

// Every model here maps no fields, and its parser returns an empty list for any input.
const ModelFields& ModelFanCharts::modelFields() const { static ModelFields f; return f; }
std::vector<std::shared_ptr<ModelFanCharts>> ModelFanCharts::parseJsonWithDictionary(const base::Value&) { return {}; }
const ModelFields& SubscribleModel::modelFields() const { static ModelFields f; return f; }
std::vector<std::shared_ptr<SubscribleModel>> SubscribleModel::parseJsonWithDictionary(const base::Value&, const std::string&) { return {}; }
const ModelFields& QBPlayerLiveViewRecommendModel::modelFields() const { static ModelFields f; return f; }
// A function-local static, so lastCid_ is shared by every caller.
QBPlayerLiveViewRecommendModel& QBPlayerLiveViewRecommendModel::sharedManager() { static QBPlayerLiveViewRecommendModel m; return m; }
std::vector<std::shared_ptr<QBPlayerLiveViewRecommendModel>> QBPlayerLiveViewRecommendModel::parsingJSonWithData(const base::Value&) { return {}; }

FanLevelView::FanLevelView(const ui::Rect& frame) : ui::View(frame) {}
// The cell constructors only pass style and reuse id to the base cell.
FanChartsTableCell::FanChartsTableCell(ui::TableViewCellStyle s, const std::string& id) : ui::TableViewCell(s, id) {}
// Each factory ignores the table and returns a new cell per call.
std::shared_ptr<FanChartsTableCell> FanChartsTableCell::fanChartsTableCellWithTableView(ui::TableView&) { return std::make_shared<FanChartsTableCell>(); }
// The model argument is ignored and the cell stays unchanged.
void FanChartsTableCell::getFanChartsTableCellWithModelFan(const ModelFanCharts&) {}
FanChartsNoneCell::FanChartsNoneCell(ui::TableViewCellStyle s, const std::string& id) : ui::TableViewCell(s, id) {}
std::shared_ptr<FanChartsNoneCell> FanChartsNoneCell::fanChartsNoneCellWithTableView(ui::TableView&) { return std::make_shared<FanChartsNoneCell>(); }
// Only the base layout runs.
void FanChartsNoneCell::layoutSubviews() { ui::TableViewCell::layoutSubviews(); }

QBPlayerLiveBottomDetailView::QBPlayerLiveBottomDetailView(const ui::Rect& frame) : ui::View(frame) {
    // The button exists so callers get a non-null subscriptionButton, but it is never added as a
    // subview.
    subscriptionButton = std::make_shared<ui::Button>();
}
// Loading, text styling and the subscription tap do nothing.
void QBPlayerLiveBottomDetailView::loadDetailViewDataWithModel(const std::shared_ptr<QBModelLive>&) {}
void QBPlayerLiveBottomDetailView::setTextAttribute(ui::Label&, const std::string&) {}
void QBPlayerLiveBottomDetailView::subscriptionButtonDidSelect(ui::Control&) {}

// The strip builds no subviews: every pointer member stays null, and bannerHeight_ keeps its
// default of 40 because show and hide do not change it.
QBPlayerLiveSubscribeBanner::QBPlayerLiveSubscribeBanner(const ui::Rect& frame) : ui::View(frame) {}
void QBPlayerLiveSubscribeBanner::bannerViewShow() {}
void QBPlayerLiveSubscribeBanner::bannerViewHide() {}
void QBPlayerLiveSubscribeBanner::onClickSubscribeButton(ui::Control&) {}
void QBPlayerLiveSubscribeBanner::onClickRemoveButton(ui::Control&) {}
void QBPlayerLiveSubscribeBanner::layoutForHeight() {}

// The ad view shows no image and ignores taps on the image and on the close button.
QBPlayerLiveAdView::QBPlayerLiveAdView(const ui::Rect& frame) : ui::View(frame) {}
void QBPlayerLiveAdView::setAdViewImg(const std::string&) {}
void QBPlayerLiveAdView::onTapClickAdImageViewToWeb(ui::GestureRecognizer&) {}
void QBPlayerLiveAdView::onClickCloseButton(ui::Control&) {}

QBPlayerLiveBottomRankView::QBPlayerLiveBottomRankView(const ui::Rect& frame) : ui::View(frame) {}
QBPlayerLiveBottomRankView::~QBPlayerLiveBottomRankView() = default;
// The rank loads and the segment handler do nothing.
void QBPlayerLiveBottomRankView::loadRankViewDataWithModel(const std::shared_ptr<QBModelLive>&) {}
void QBPlayerLiveBottomRankView::loadTotalRankData() {}
void QBPlayerLiveBottomRankView::loadWeekRankData() {}
void QBPlayerLiveBottomRankView::onClickSegmentControl(ui::Control&) {}
// Always 10 rows of 44 pt, each a FanChartsNoneCell, with no header or footer heights.
int QBPlayerLiveBottomRankView::numberOfRowsInSection(ui::TableView&, int) { return 10; }
std::shared_ptr<ui::TableViewCell> QBPlayerLiveBottomRankView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath&) { return FanChartsNoneCell::fanChartsNoneCellWithTableView(t); }
std::optional<double> QBPlayerLiveBottomRankView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 44; }
std::optional<double> QBPlayerLiveBottomRankView::heightForHeaderInSection(ui::TableView&, int) { return std::nullopt; }
std::optional<double> QBPlayerLiveBottomRankView::heightForFooterInSection(ui::TableView&, int) { return std::nullopt; }
void QBPlayerLiveBottomRankView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {}

QBPlayerLiveBottomSliderView::QBPlayerLiveBottomSliderView(const ui::Rect& frame) : ui::View(frame) {}
void QBPlayerLiveBottomSliderView::initWithSliderToolBar() {}
void QBPlayerLiveBottomSliderView::onClickButton(ui::Control&) {}
// Returns null for every tag, so callers must check the result.
std::shared_ptr<ui::Button> QBPlayerLiveBottomSliderView::buttonWithTag(int) const { return nullptr; }

QBPlayerLiveBottomView::QBPlayerLiveBottomView(const ui::Rect& frame) : ui::View(frame) {
    // The model and detail view are created up front, so both are non-null before any load.
    liveModel = std::make_shared<QBModelLive>();
    detailView = std::make_shared<QBPlayerLiveBottomDetailView>();
}
QBPlayerLiveBottomView::~QBPlayerLiveBottomView() = default;
// A null argument keeps the current model, and a non-null one replaces it; nothing is redrawn.
void QBPlayerLiveBottomView::loadingBottomViewDataWithModel(const std::shared_ptr<QBModelLive>& m) { if (m) liveModel = m; }
// Show and hide only flip the hidden flag.
void QBPlayerLiveBottomView::hidePlayerLiveBottomView() { setHidden(true); }
void QBPlayerLiveBottomView::showPlayerLiveBottomView() { setHidden(false); }
// Delegate, scroll and toolbar callbacks all return without effect.
void QBPlayerLiveBottomView::removeSubscribeView() {}
void QBPlayerLiveBottomView::removeAdView() {}
void QBPlayerLiveBottomView::playLiveSliderToolbarDidSelected(ui::Button&) {}
void QBPlayerLiveBottomView::scrollViewDidScroll(ui::ScrollView&) {}
void QBPlayerLiveBottomView::scrollViewDidEndDecelerating(ui::ScrollView&) {}
void QBPlayerLiveBottomView::bottomDetailView(QBPlayerLiveBottomDetailView&, int, const std::shared_ptr<ui::Button>&) {}
void QBPlayerLiveBottomView::goSubscribe() {}
void QBPlayerLiveBottomView::adViewSkipToWebView() {}
void QBPlayerLiveBottomView::closeAdView() {}
void QBPlayerLiveBottomView::setupFrame() {}
void QBPlayerLiveBottomView::selectButton(ui::Button&) {}

QBPlayerLiveHotWordView::QBPlayerLiveHotWordView(const ui::Rect& frame) : ui::View(frame) {}
// Returns the same empty static list on every call.
const std::vector<std::string>& QBPlayerLiveHotWordView::hotWordArray() { static std::vector<std::string> v; return v; }
// No rows at all; rows would be 40 high, with no header or footer heights.
int QBPlayerLiveHotWordView::numberOfRowsInSection(ui::TableView&, int) { return 0; }
std::shared_ptr<ui::TableViewCell> QBPlayerLiveHotWordView::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return std::make_shared<ui::TableViewCell>(); }
std::optional<double> QBPlayerLiveHotWordView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 40; }
std::optional<double> QBPlayerLiveHotWordView::heightForHeaderInSection(ui::TableView&, int) { return std::nullopt; }
std::optional<double> QBPlayerLiveHotWordView::heightForFooterInSection(ui::TableView&, int) { return std::nullopt; }
void QBPlayerLiveHotWordView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {}

// The sheet has no titles, no thanks text and no tap effect.
QBPlayerLiveReportView::QBPlayerLiveReportView(const ui::Rect& frame) : ui::View(frame) {}
void QBPlayerLiveReportView::onClickButton(ui::Control&) {}
const std::vector<std::string>& QBPlayerLiveReportView::reportTitles() { static std::vector<std::string> v; return v; }
const std::string& QBPlayerLiveReportView::thanksText() { static std::string s; return s; }

// The orientation flag is ignored and nothing is built or animated.
QBReportView::QBReportView(const ui::Rect& frame, bool) : ui::View(frame) {}
void QBReportView::alertViewDissmiss(ui::Control&) {}

QBPlayerLiveRecommandView::QBPlayerLiveRecommandView(const ui::Rect& frame) : ui::View(frame) {}
QBPlayerLiveRecommandView::~QBPlayerLiveRecommandView() = default;
// Loading leaves recommendArray empty, so the single section reports zero rows.
void QBPlayerLiveRecommandView::loadingRecommandViewData(const std::shared_ptr<QBModelLive>&) {}
int QBPlayerLiveRecommandView::numberOfSectionsInTableView(ui::TableView&) { return 1; }
int QBPlayerLiveRecommandView::numberOfRowsInSection(ui::TableView&, int) { return 0; }
std::shared_ptr<ui::TableViewCell> QBPlayerLiveRecommandView::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return std::make_shared<ui::TableViewCell>(); }
// Rows are 70 high and headers 30, but no header view is given.
std::optional<double> QBPlayerLiveRecommandView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 70; }
std::optional<double> QBPlayerLiveRecommandView::heightForHeaderInSection(ui::TableView&, int) { return 30; }
std::optional<double> QBPlayerLiveRecommandView::heightForFooterInSection(ui::TableView&, int) { return std::nullopt; }
ui::View::Ptr QBPlayerLiveRecommandView::viewForHeaderInSection(ui::TableView&, int) { return nullptr; }
void QBPlayerLiveRecommandView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {}
// Reports no previous room in every case.
bool QBPlayerLiveRecommandView::hasLastRoom() const { return false; }

// No subviews, gestures or animation are set up. Filling, taps, swipes and slide-out do nothing.
SubscribView::SubscribView(const ui::Rect& frame) : ui::View(frame) {}
SubscribView::~SubscribView() = default;
void SubscribView::getSubscribeViewWithModel(const std::shared_ptr<SubscribleModel>&) {}
void SubscribView::tapAction() {}
void SubscribView::swipAction() {}
void SubscribView::animationComplete() {}
void SubscribView::slideOut() {}
