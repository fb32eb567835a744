/*
 * Builds a translucent rounded box centred over a host view, holding a 37-point indicator square
 * above a bold title and a detail label, and fades it in and out with the view animation helper.
 * show appends a Record to a process-wide history, and the setters keep that record in step while
 * the hint is showing; resetHistory bumps a generation number so that older hints stop writing
 * into it. Each show or hide bumps hideSeq_, so only the latest hide's fade completion reaches
 * done(). done() cancels delayed hides, detaches the view when asked and fires the completion
 * once.
 */
#include "platform/kits/HintView.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/ui/TextMetrics.h"

namespace kits {

namespace {
// A function-local static, so the history exists on first use whatever the order of static
// initialisation.
std::vector<HintView::Record>& records() {
    static std::vector<HintView::Record> r;
    return r;
}
// Bumped by resetHistory, so a hint shown before a reset never rewrites a later hint's record.
unsigned historyGeneration = 0;
} // namespace

// The host's bounds are copied only here, and a null host gives an empty rect. The hint starts at
// alpha 0, so it stays invisible until show() fades it in.
HintView::HintView(ui::View* view) : ui::View(view ? view->bounds() : ui::Rect()) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    box_ = ui::View::make<ui::View>();
    box_->layer().cornerRadius = 10;
    indicator_ = ui::View::make<ui::View>(ui::Rect(0, 0, 37, 37));
    indicator_->setAccessibilityIdentifier("hint.indicator");
    label_ = ui::View::make<ui::Label>();
    label_->setFont(ui::Font::boldSystem(16));
    label_->setTextColor(ui::Color::white());
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setNumberOfLines(0);
    details_ = ui::View::make<ui::Label>();
    details_->setFont(ui::Font::boldSystem(12));
    details_->setTextColor(ui::Color::white());
    details_->setTextAlignment(ui::TextAlignment::Center);
    details_->setNumberOfLines(0);
    addSubview(box_);
    box_->addSubview(indicator_);
    box_->addSubview(label_);
    box_->addSubview(details_);
    setAlpha(0);
}

// Cancels a delayed hide queued by hide(animated, afterDelay), which is keyed on this pointer and
// would otherwise run against a destroyed hint.
HintView::~HintView() { base::RunLoop::main().cancelAllPerforms(this); }

HintView::Ptr HintView::showHUDAddedTo(ui::View* view, bool animated) {
    auto hud = std::make_shared<HintView>(view);
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

// Walks the subviews from last to first, so when a view holds several hints the most recently
// added one is returned.
HintView::Ptr HintView::HUDForView(const ui::View* view) {
    if (!view) return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto h = std::dynamic_pointer_cast<HintView>(*it)) return h;
    return nullptr;
}

// Marks the hint for removal before hiding it, so done() detaches it from the view.
bool HintView::hideHUDForView(ui::View* view, bool animated) {
    auto h = HUDForView(view);
    if (!h) return false;
    h->setRemoveFromSuperViewOnHide(true);
    h->hide(animated);
    return true;
}

void HintView::setMode(HintMode m) { mode_ = m; updateRecord(); setNeedsLayout(); }
void HintView::setLabelText(const std::string& t) { labelText_ = t; label_->setText(t); updateRecord(); setNeedsLayout(); }
void HintView::setDetailsLabelText(const std::string& t) { detailsText_ = t; details_->setText(t); updateRecord(); setNeedsLayout(); }
void HintView::setMargin(double m) { margin_ = m; updateRecord(); setNeedsLayout(); }
void HintView::setOpacity(double o) { opacity_ = o; updateRecord(); setNeedsLayout(); }
// The vertical offset is not part of Record, so unlike the other setters this one skips
// updateRecord.
void HintView::setYOffset(double y) { yOffset_ = y; setNeedsLayout(); }

void HintView::layoutSubviews() {
    indicator_->setHidden(mode_ == HintMode::Text);
    box_->setBackgroundColor(ui::Color::rgb(0, 0, 0, opacity_));
    // Text may use the host width less two margins on each side, one outside and one inside the
    // box. For example, width 320 and margin 20 give 240; narrow hosts are clamped at zero.
    double maxWidth = std::max(0.0, bounds().width() - 4 * margin_);
    ui::Size ls = labelText_.empty() ? ui::Size{} : label_->sizeThatFits({maxWidth, 1e9});
    ui::Size ds = detailsText_.empty() ? ui::Size{} : details_->sizeThatFits({maxWidth, 1e9});
    double w = std::max({ls.width, ds.width, mode_ == HintMode::Text ? 0.0 : 37.0});
    // Example: in Indeterminate mode with a 20-tall label and no details, h = 37 + 4 + 20 = 61,
    // and the box is 101 tall with margin 20. In Text mode the same label gives h = 20.
    double h = (mode_ == HintMode::Text ? 0 : 37 + (ls.height > 0 ? 4 : 0)) + ls.height + ds.height;
    double boxW = w + 2 * margin_, boxH = h + 2 * margin_;
    // Centres the box in the hint's bounds, then moves it down by yOffset.
    box_->setFrame(ui::Rect((bounds().width() - boxW) / 2, (bounds().height() - boxH) / 2 + yOffset_, boxW, boxH));
    double y = margin_;
    if (mode_ != HintMode::Text) {
        indicator_->setFrame(ui::Rect((boxW - 37) / 2, y, 37, 37));
        y += 37 + (ls.height > 0 ? 4 : 0);
    }
    label_->setFrame(ui::Rect(margin_, y, w, ls.height));
    details_->setFrame(ui::Rect(margin_, y + ls.height, w, ds.height));
}

void HintView::show(bool animated) {
    // Bumping the sequence makes a fade-out completion still pending from an earlier hide stale,
    // so a re-shown hint is not removed by it.
    ++hideSeq_;
    showing_ = true;
    // record_ is the index that the push below will get, and recordGeneration_ ties that index to
    // the current history.
    record_ = records().size();
    recordGeneration_ = historyGeneration;
    records().push_back({labelText_, detailsText_, mode_, margin_, opacity_});
    setNeedsLayout();
    // Lays out before fading in, so the box appears at its final size rather than growing while
    // visible.
    layoutIfNeeded();
    if (animated) ui::View::animate(kFadeDuration, [this] { setAlpha(1); });
    else setAlpha(1);
}

void HintView::hide(bool animated) {
    // A second hide while already hidden does nothing, so done() and the completion run at most
    // once per show.
    if (!showing_) return;
    showing_ = false;
    // seq identifies this hide; the fade completion calls done() only if no show or hide came
    // after it.
    unsigned long long seq = ++hideSeq_;
    auto self = std::static_pointer_cast<HintView>(shared_from_this());
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    // The completion holds only a weak pointer, so it neither keeps a released hint alive nor
    // touches one that is gone.
    std::weak_ptr<HintView> weak = self;
    ui::View::animate(kFadeDuration, [this] { setAlpha(0); }, [weak, seq](bool) {
        if (auto h = weak.lock(); h && h->hideSeq_ == seq) h->done();
    });
}

// Keyed on this pointer and "hideDelayed". Both done() and the destructor cancel every perform for
// this pointer, so an earlier plain hide also drops this timer.
void HintView::hide(bool animated, double afterDelay) {
    std::weak_ptr<HintView> weak = std::static_pointer_cast<HintView>(shared_from_this());
    base::RunLoop::main().performAfterDelay(this, "hideDelayed", afterDelay, [weak, animated] {
        if (auto h = weak.lock()) h->hide(animated);
    });
}

void HintView::done() {
    // The strong reference keeps the hint alive through removeFromSuperview, which may drop its
    // last other owner, until the completion has run.
    auto keep = shared_from_this();
    base::RunLoop::main().cancelAllPerforms(this);
    if (removeOnHide_) removeFromSuperview();
    // Moving the block out clears completion_, so it fires once even if done() runs again after a
    // later show.
    if (auto c = std::move(completion_)) c();
}

void HintView::describeDetails(std::string& out) const {
    out += mode_ == HintMode::Text ? " hint(text)" : " hint(progress)";
    if (!labelText_.empty()) out += " text=\"" + labelText_ + "\"";
}

const std::vector<HintView::Record>& HintView::history() { return records(); }
void HintView::resetHistory() {
    records().clear();
    ++historyGeneration;
}

// A hint is usually given its text right after it is shown: its record follows what it shows.
void HintView::updateRecord() {
    // Skips the update when the hint is not showing, when the history was reset since show (the
    // generation differs), or when the index is past the end after a clear.
    if (!showing_ || recordGeneration_ != historyGeneration || record_ >= records().size()) return;
    records()[record_] = {labelText_, detailsText_, mode_, margin_, opacity_};
}

} // namespace kits
