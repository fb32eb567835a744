// Temporary bodies; replaced file by file.
#include "gifts/GiftAnimation.h"
#include "gifts/GiftCombo.h"
#include "gifts/ModelGiftData.h"
#include "gifts/QBGiftAnimationView.h"
#include "gifts/QBGiftView.h"
#include "chat/SocketMessageVO.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

// Each modelFields here returns an empty field table, and each parser ignores the reply and
// returns a model holding only default values.
const ModelFields& ModelGiftDetail::modelFields() const { static ModelFields f; return f; }
std::shared_ptr<ModelGiftDetail> ModelGiftDetail::parsingJSonWithDictionary(const base::Value&) { return std::make_shared<ModelGiftDetail>(); }
const ModelFields& ModelGiftData::modelFields() const { static ModelFields f; return f; }
std::shared_ptr<ModelGiftData> ModelGiftData::parsingJSonWithGiftData(const base::Value&) { return std::make_shared<ModelGiftData>(); }
const ModelFields& GiftModel::modelFields() const { static ModelFields f; return f; }

// The top view keeps its two flags; every other member does nothing.
QBGiftTopView::QBGiftTopView(bool h, bool o) : isHorizontal_(h), isOutDoor_(o) {}
std::shared_ptr<QBGiftTopView> QBGiftTopView::initWithHorizontal(bool h, bool o) { return std::make_shared<QBGiftTopView>(h, o); }
void QBGiftTopView::getGiftMoneyDictionary(const base::Value&) {}
void QBGiftTopView::setAttribute(const std::shared_ptr<ui::Label>&, const std::string&) {}
void QBGiftTopView::onClickButtonRecharge() {}
void QBGiftTopView::layoutSubviews() {}

QBGiftImage::QBGiftImage(const ui::Rect& f, bool, bool) : ui::View(f) {}
std::shared_ptr<QBGiftImage> QBGiftImage::initWithFrame(const ui::Rect& f, bool h, bool o) { return std::make_shared<QBGiftImage>(f, h, o); }
void QBGiftImage::getGiftImageData(const std::shared_ptr<ModelGiftDetail>&) {}
void QBGiftImage::onClickButtonGiftImg(ui::Button&) {}
// Returns empty text for any prices.
std::string QBGiftImage::priceText(const std::string&, const std::string&, const std::string&) { return {}; }

QBGiftDetailView::QBGiftDetailView(const ui::Rect& f, bool h, bool o) : ui::View(f), isHorizontal_(h), isOutDoor_(o) {}
std::shared_ptr<QBGiftDetailView> QBGiftDetailView::initWithFrame(const ui::Rect& f, bool h, bool o) { return std::make_shared<QBGiftDetailView>(f, h, o); }
void QBGiftDetailView::getGiftDetails(const std::vector<std::shared_ptr<ModelGiftDetail>>&) {}
void QBGiftDetailView::QBGiftImageDidSelectedItem(QBGiftImage&, ui::Button&) {}

QBGiftBottomView::QBGiftBottomView(bool h, bool) : isHorizontal_(h) {}
QBGiftBottomView::~QBGiftBottomView() = default;
std::shared_ptr<QBGiftBottomView> QBGiftBottomView::initWithHorizontal(bool h, bool o) { return std::make_shared<QBGiftBottomView>(h, o); }
void QBGiftBottomView::onClickButtonSend(ui::Button&) {}
void QBGiftBottomView::duration(double, const ui::Rect&, bool) {}
// Returns empty text for any input.
std::string QBGiftBottomView::leadingDigits(const std::string&) { return {}; }
void QBGiftBottomView::layoutSubviews() {}
void QBGiftBottomView::monitorKeyboardNotification() {}
void QBGiftBottomView::removeKeyboardNotification() {}

QBGiftView::QBGiftView(const ui::Rect& f, bool h, bool o) : ui::View(f), isHorizontal_(h), isOutDoor_(o) {}
// The new view is added to s only when s is non-null.
std::shared_ptr<QBGiftView> QBGiftView::initWithFrame(const ui::Rect& f, bool h, bool o, const std::shared_ptr<ui::View>& s) {
    auto v = std::make_shared<QBGiftView>(f, h, o);
    if (s) s->addSubview(v);
    return v;
}
void QBGiftView::getGiftViewDataOfSendingGifts(const QBGiftRoom& room) { infoModel_ = room; }
void QBGiftView::show() {}
void QBGiftView::hide() {}
void QBGiftView::gotoRechargeViewController() {}
void QBGiftView::QBGiftDetailViewDidSelectedItem(QBGiftDetailView&, ui::Button&, QBGiftImage&) {}
void QBGiftView::giftBottomViewDidButtonSend(ui::Button&, const std::string&) {}
void QBGiftView::giftBottomViewChangeFrame(const ui::Rect&, double, bool) {}
void QBGiftView::getGiftDetailsWithCid(const std::string&, std::function<void(const base::Value&)>) {}
void QBGiftView::sendGiftWithCid(const std::string&, const std::string&, const std::string&, std::function<void(const base::Value&)>) {}
void QBGiftView::applySendReply(const base::Value&) {}
std::shared_ptr<ui::Button> QBGiftView::buttonTopView() { return buttonTopView_; }
std::shared_ptr<ui::ActivityIndicatorView> QBGiftView::indicatorView() { return indicatorView_; }
void QBGiftView::getGiftData() {}

// The current set is a function-local static, created on first call and destroyed at exit.
std::shared_ptr<ComboDictionaries>& comboDictionaries() { static auto d = std::make_shared<ComboDictionaries>(); return d; }
// Same key layout: uid, the 0x1F character, then gift id.
std::string comboKey(const std::string& uid, const std::string& gift) { return uid + "\x1f" + gift; }
GiftComboHost::GiftComboHost() : alive_(std::make_shared<char>()) {}
// Only cancels this host's delayed performs; banners are not stopped.
GiftComboHost::~GiftComboHost() { base::RunLoop::main().cancelAllPerforms(this); }
void GiftComboHost::initGiftAnimation() { comboDictionaries() = std::make_shared<ComboDictionaries>(); }
// These queue methods do nothing: no message is routed, queued or shown.
void GiftComboHost::giftAni(const std::shared_ptr<SocketMessageVO>&, bool) {}
void GiftComboHost::circularReference() {}
void GiftComboHost::removeGiftAniView() {}
void GiftComboHost::stopGiftCombos() {}
// Reports no pending retry in every case.
bool GiftComboHost::hasPendingGiftRetry() const { return false; }

GiftAnimation::GiftAnimation() = default;
GiftAnimation::~GiftAnimation() = default;
// Keeps only num as number_ and location as locations_; images, names, start count and the
// full-screen flag are ignored, so layout_ stays Portrait and isCounting() is false.
std::shared_ptr<GiftAnimation> GiftAnimation::initWithImgurl(const std::string&, const std::string&, const std::string&,
    const std::string&, const std::string& num, const std::string&, bool, int location) {
    auto g = std::make_shared<GiftAnimation>();
    g->number_ = num;
    g->locations_ = location;
    return g;
}
void GiftAnimation::giftChangeNumber() {}
void GiftAnimation::giftChangeNumber2() {}
void GiftAnimation::giftChangeNumber3() {}
void GiftAnimation::removeSelf() {}
void GiftAnimation::removeSelfQuan() {}
void GiftAnimation::removeSelfQuanIOS7() {}
void GiftAnimation::withNumString(const std::string&) {}
void GiftAnimation::stop() {}
// Reports no pending end check in every case.
bool GiftAnimation::hasPendingEndCheck() const { return false; }
// Returns an empty address for any path.
std::string GiftAnimation::giftImageAddress(const std::string&) { return {}; }
// Returns the whole text whatever the count.
std::string GiftAnimation::prefixCodePoints(const std::string& t, size_t) { return t; }
// Counts bytes, so a two-byte UTF-8 character counts as 2.
size_t GiftAnimation::codePointCount(const std::string& t) { return t.size(); }

QBGiftAnimationView::QBGiftAnimationView() = default;
std::shared_ptr<QBGiftAnimationView> QBGiftAnimationView::init() { return std::make_shared<QBGiftAnimationView>(); }
void QBGiftAnimationView::getGiftView(const SocketMessageVO&) {}
void QBGiftAnimationView::aniViewShow() {}
void QBGiftAnimationView::aniViewHide() {}
void QBGiftAnimationView::addAnimationWithLabelGiftNum(const std::shared_ptr<ui::Label>&) {}
