// Temporary bodies; replaced file by file.
#include "roompanels/MissionCell.h"
#include "roompanels/MissionTableViewController.h"
#include "roompanels/NewMissionModel.h"
#include "roompanels/ObtainModel.h"
#include "roompanels/QBBeanView.h"
#include "roompanels/QBModelMission.h"
#include "roompanels/QBPlayerLiveBoxClaim.h"
#include "roompanels/QBPlayerLiveBoxView.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// One process-wide instance, created on first call. None of the timer calls below changes it.
QBPlayerLiveBoxTimeModel& QBPlayerLiveBoxTimeModel::sharedInstance() { static QBPlayerLiveBoxTimeModel m; return m; }
// Each timer step returns at once, so the box countdown never starts, pauses, resumes or resets.
void QBPlayerLiveBoxTimeModel::setupTimeRunning() {}
void QBPlayerLiveBoxTimeModel::boxTimeRunning() {}
void QBPlayerLiveBoxTimeModel::setupTimeDestroy() {}
void QBPlayerLiveBoxTimeModel::setupTimePause() {}
void QBPlayerLiveBoxTimeModel::setupTimeContinue() {}
void QBPlayerLiveBoxTimeModel::reset() {}

QBPlayerLiveBoxView::QBPlayerLiveBoxView() = default;
// Only fixes the box at (x, y) with a 55 × 75 size.
void QBPlayerLiveBoxView::setupFrame(double x, double y) { setFrame({x, y, 55, 75}); }
// Setup, timer, open/close, delegate and tap handlers all return without effect.
void QBPlayerLiveBoxView::setTimeKeyDictionary() {}
void QBPlayerLiveBoxView::setBoxTimeView() {}
void QBPlayerLiveBoxView::setTimerRunning() {}
void QBPlayerLiveBoxView::setTimerDestroy() {}
void QBPlayerLiveBoxView::setBoxViewOpen() {}
void QBPlayerLiveBoxView::setBoxViewClose() {}
void QBPlayerLiveBoxView::boxTimeRunningDelegate() {}
void QBPlayerLiveBoxView::boxTimeDestroyDelegate() {}
void QBPlayerLiveBoxView::onClickBoxButton(ui::Button&) {}
// Gives an empty text whatever number is passed.
std::string QBPlayerLiveBoxView::timeText(int) { return {}; }
// These getters create their view on the first call and return the same object afterwards. They
// never add it as a subview.
std::shared_ptr<ui::Label> QBPlayerLiveBoxView::successLabel() { if (!successLabel_) successLabel_ = std::make_shared<ui::Label>(); return successLabel_; }
std::shared_ptr<ui::Button> QBPlayerLiveBoxView::boxButton() { if (!boxButton_) boxButton_ = std::make_shared<ui::Button>(); return boxButton_; }
std::shared_ptr<ui::Label> QBPlayerLiveBoxView::timeLabel() { if (!timeLabel_) timeLabel_ = std::make_shared<ui::Label>(); return timeLabel_; }
void QBPlayerLiveBoxView::writeBack() {}

// Both ignore their arguments, send nothing and leave the box view unchanged.
void QBPlayerLiveBoxClaim::claim(const std::shared_ptr<QBPlayerLiveBoxView>&, const base::Value&, const std::string&) {}
void QBPlayerLiveBoxClaim::applyReply(const std::shared_ptr<QBPlayerLiveBoxView>&, const base::Value&) {}

const ModelFields& ObtainModel::modelFields() const { static ModelFields f; return f; }
// Always returns a new default model, never null, whatever the reply holds.
std::shared_ptr<ObtainModel> ObtainModel::parseJsonWithData(const base::Value&) { return std::make_shared<ObtainModel>(); }

QBBeanView::QBBeanView(const ui::Rect& f, bool h, bool o) : ui::View(f), isHorizontal_(h), isOutDoor_(o) {}
// Attaches the new view to s only when s is non-null; the view is returned either way.
std::shared_ptr<QBBeanView> QBBeanView::initWithFrame(const ui::Rect& f, bool h, bool o, const std::shared_ptr<ui::View>& s) {
    auto v = std::make_shared<QBBeanView>(f, h, o);
    if (s) s->addSubview(v);
    return v;
}
// Showing, loading and tapping do nothing. shouldReceiveTouch accepts every touch.
void QBBeanView::show() {}
void QBBeanView::getUserBeanDataDetail() {}
void QBBeanView::refreshUserBeanDataWithNextLVExp(const std::string&, const std::string&) {}
void QBBeanView::onClickButtonGiveBean(ui::Button&) {}
void QBBeanView::addTapGes() {}
bool QBBeanView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&) { return true; }
void QBBeanView::onTapBeanView() {}
void QBBeanView::layoutSubviews() {}

// No fields are mapped and every parse returns an empty list.
const ModelFields& QBModelMission::modelFields() const { static ModelFields f; return f; }
std::vector<std::shared_ptr<QBModelMission>> QBModelMission::parseJsonWithDictionary(const base::Value&) { return {}; }
const ModelFields& NewMissionModel::modelFields() const { static ModelFields f; return f; }
std::vector<std::shared_ptr<NewMissionModel>> NewMissionModel::parseJsonWithData(const base::Value&) { return {}; }

MissionCell::MissionCell(const std::string& id) : ui::TableViewCell(ui::TableViewCellStyle::Default, id) {}
// Ignores the table and makes a new cell on every call.
std::shared_ptr<MissionCell> MissionCell::settingCellWithTableView(ui::TableView&) { return std::make_shared<MissionCell>(); }
// Both setters only store the model in the same member; neither fills any view.
void MissionCell::setSignUpTypeWithModel(const std::shared_ptr<QBModelMission>& m) { model_ = m; }
void MissionCell::setMissionModel(const std::shared_ptr<QBModelMission>& m) { model_ = m; }
// Does nothing unless clickAction has been set.
void MissionCell::onClickButton() { if (clickAction) clickAction(); }
void MissionCell::layoutSubviews() {}
void MissionCell::prepareForReuse() {}
void MissionCell::fill(const std::shared_ptr<QBModelMission>&) {}

MissionTableViewController::MissionTableViewController() = default;
// Only runs the base viewDidLoad; drawingUI and the data loads below do nothing.
void MissionTableViewController::viewDidLoad() { CustomViewController::viewDidLoad(); }
void MissionTableViewController::drawingUI() {}
void MissionTableViewController::getTaskData() {}
void MissionTableViewController::signIn() {}
void MissionTableViewController::claimTask(long long) {}
// Zero rows for every section. The cell, height and selection callbacks return a fresh cell, no
// height, or nothing.
int MissionTableViewController::numberOfRowsInSection(ui::TableView&, int) { return 0; }
std::shared_ptr<ui::TableViewCell> MissionTableViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return std::make_shared<MissionCell>(); }
std::optional<double> MissionTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return std::nullopt; }
void MissionTableViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {}
