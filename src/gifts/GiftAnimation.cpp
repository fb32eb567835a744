/*
 * Shows one gift banner that slides in from the left, counts a combo number up with digit images,
 * then slides out. Creation reads the starting count for the banner's key from the shared combo
 * dictionaries, builds the subviews and, after the 0.3 s slide-in, starts a timer that repeats
 * every kStep seconds. Each tick raises the count toward that key's comboTargets value and pops
 * the digits. At the target the timer stops and an end check runs kHold seconds later, either
 * resuming the count or freeing the entries and sliding out.
 */
#include "gifts/GiftAnimation.h"

#include "app/QuibraTools.h"
#include "chat/SocketMessageVO.h"
#include "gifts/GiftCombo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cstdlib>

namespace {
const char* const kEndCheck = "endCheck";
const double kStep = 0.333;
const double kHold = 2.0;
} // namespace

GiftAnimation::GiftAnimation() = default;

GiftAnimation::~GiftAnimation() { base::log("-[GiftAnimation dealloc]"); }

// Counts UTF-8 lead bytes: every byte not of the form 10xxxxxx starts a code point, so "é" (two
// bytes) counts 1.
size_t GiftAnimation::codePointCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Stops at the lead byte of code point count+1, so a multibyte character is never split; a count
// past the end returns the whole text.
std::string GiftAnimation::prefixCodePoints(const std::string& text, size_t count) {
    size_t n = 0, i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == count) break;
            ++n;
        }
    }
    return text.substr(0, i);
}

std::string GiftAnimation::giftImageAddress(const std::string& path) { return QuibraTools::imageURLWithPath(path); }

double GiftAnimation::scale() const {
    // k is the screen height over a design height: 414 in FullScreen, else 736. A 667-high
    // portrait screen gives k ≈ 0.906.
    double design = layout_ == Layout::FullScreen ? 414 : 736;
    return ui::Screen::mainScreen().height() / design;
}

ui::Rect GiftAnimation::slotFrame(double x) const {
    double k = scale(), w = ui::Screen::mainScreen().width();
    // Each location sits 70 lower than the one before it. In portrait the stack starts below a
    // 16:9 area of the screen width, otherwise 3/16 of the width down. Location 1, portrait, width
    // 375: 70 + 100 + 210.9 = 380.9, then times k.
    double top = layout_ == Layout::Portrait ? 70 * locations_ + 100 + w * 9 / 16 : 70 * locations_ + 60 + w * 3 / 16;
    return {x * k, top * k, 296 * k, 50 * k};
}

std::shared_ptr<GiftAnimation> GiftAnimation::initWithImgurl(const std::string& imgurl, const std::string& usrName,
                                                             const std::string& giftName, const std::string& giftData,
                                                             const std::string& num, const std::string& startNum,
                                                             bool isfullScreen, int location) {
    auto banner = std::make_shared<GiftAnimation>();
    banner->number_ = num;
    banner->locations_ = location;
    banner->dicts_ = comboDictionaries();
    auto it = banner->dicts_->comboMessages.find(num);
    if (it != banner->dicts_->comboMessages.end() && it->second) {
        const auto& m = *it->second;
        // The combo message under num supplies the before and now counts; when both are 1 the
        // count starts at 0, otherwise at the before count.
        long long bef = base::intValue(base::Value(m.send_gift_bef_num)), now = base::intValue(base::Value(m.send_gift_now_num));
        banner->upNum_ = bef == 1 && now == 1 ? 0 : static_cast<int>(bef);
    }
    if (isfullScreen) {
        const std::string& version = ui::Device::current().systemVersion();
        // atof reads the leading number of the version; below 8.0 picks OlderFullScreen, and an
        // empty version counts as not older.
        bool older = !version.empty() && std::atof(version.c_str()) < 8.0;
        banner->layout_ = older ? Layout::OlderFullScreen : Layout::FullScreen;
    }
    // Starts one banner width (296) off the left edge, then the animation brings it to x 0.
    banner->setFrame(banner->slotFrame(-296));
    banner->build(imgurl, usrName, giftName, giftData, startNum);
    ui::View::animate(0.3, [&] { banner->setFrame(banner->slotFrame(0)); },
                      [banner](bool) {
                          // Counting starts only if nothing ended the banner during the slide-in;
                          // the captured pointer keeps the banner alive until then.
                          if (!banner->ended_) banner->startCounting();
                      });
    return banner;
}

void GiftAnimation::build(const std::string& imgurl, const std::string& usrName, const std::string& giftName,
                          const std::string& giftData, const std::string& startNum) {
    double k = scale();
    bool full = layout_ == Layout::FullScreen;
    background_ = std::make_shared<ui::ImageView>(bounds());
    background_->setImage(ui::Image::named("giftAni"));
    addSubview(background_);

    avatar_ = std::make_shared<ui::ImageView>(ui::Rect{9 * k, 9 * k, 32 * k, 32 * k});
    avatar_->layer().cornerRadius = 16 * k;
    avatar_->setClipsToBounds(true);
    kits::ImageCache::setImageWithURL(*avatar_, imgurl, ui::Image::named("quibra_default"));
    addSubview(avatar_);

    // Names longer than 8 code points are cut to 8 followed by "...".
    std::string name = codePointCount(usrName) > 8 ? prefixCodePoints(usrName, 8) + "..." : usrName;
    useName_ = std::make_shared<ui::Label>(ui::Rect{50 * k, 8 * k, 30, 16 * k});
    useName_->setText(name);
    useName_->setFont(ui::Font::boldSystem(full ? 16 : 16 * k));
    useName_->setTextColor(ui::Color::red());
    useName_->sizeToFit();
    addSubview(useName_);
    // The bottom of the name anchors the second row (sent label, gift name, sign and digits), and
    // pop reuses it.
    nameBottom_ = useName_->frame().maxY();

    sentLabel_ = std::make_shared<ui::Label>(ui::Rect{useName_->x(), nameBottom_ + (full ? 1 : 2) * k, 30, 14 * k});
    sentLabel_->setText("送出");
    sentLabel_->setFont(ui::Font::boldSystem(14 * k));
    sentLabel_->setTextColor(ui::Color::black());
    sentLabel_->sizeToFit();
    addSubview(sentLabel_);

    giftNameLabel_ = std::make_shared<ui::Label>(ui::Rect{sentLabel_->frame().maxX() + 5, nameBottom_ + (full ? 2 : 3) * k, 30, 14 * k});
    giftNameLabel_->setText(giftName);
    giftNameLabel_->setFont(ui::Font::boldSystem(14 * k));
    giftNameLabel_->setTextColor(ui::Color::red());
    giftNameLabel_->sizeToFit();
    addSubview(giftNameLabel_);

    chengHao_ = std::make_shared<ui::ImageView>(ui::Rect{140 * k, nameBottom_ + 1 * k, 18 * k, 18 * k});
    chengHao_->setImage(ui::Image::named("chenghao"));
    addSubview(chengHao_);

    double x = chengHao_->frame().maxX() + 5 * k;
    for (int i = 0; i < 4; ++i) {
        nums_[i] = std::make_shared<ui::ImageView>(ui::Rect{x, nameBottom_ - 5 * k, 20 * k, 24 * k});
        x = nums_[i]->frame().maxX();
        // In portrait only the first digit slot shows; withNumString unhides as many slots as a
        // number needs.
        if (i > 0 && layout_ == Layout::Portrait) nums_[i]->setHidden(true);
        addSubview(nums_[i]);
    }

    // Placed after the fourth digit slot even when that slot is hidden.
    giftPicture_ = std::make_shared<ui::ImageView>(ui::Rect{nums_[3]->frame().maxX() + 2 * k, -3 * k, 45 * k, 45 * k});
    giftPicture_->setBackgroundColor(ui::Color::yellow());
    giftPicture_->layer().cornerRadius = 5;
    giftPicture_->setClipsToBounds(true);
    giftPicture_->setImage(ui::Image::named("quibra_default"));
    std::string address = giftImageAddress(giftData);
    // With an empty address the default image stays.
    if (!address.empty()) kits::ImageCache::setImageWithURL(*giftPicture_, address, ui::Image::named("quibra_default"));
    addSubview(giftPicture_);

    withNumString(startNum);
}

void GiftAnimation::setDigit(int index, const std::string& digit) {
    nums_[index]->setImage(ui::Image::named("num_" + digit));
    ++digitSets_;
}

void GiftAnimation::withNumString(const std::string& s) {
    size_t len = s.size();
    // A one-character string shows upNum_ in the first slot, not the character passed in.
    if (len == 1) {
        setDigit(0, std::to_string(upNum_));
        return;
    }
    // Lengths 0 and above 4 change nothing.
    if (len < 2 || len > 4) return;
    for (size_t i = 1; i < len; ++i) nums_[i]->setHidden(false);
    if (len == 4) {
        for (int i = 0; i < 4; ++i) setDigit(i, s.substr(i, 1));
        return;
    }
    // For 2 or 3 digits, the leading digits are redrawn only when they differ from the last ones
    // shown (tu1_, tu2_), and the last digit always is. "19" to "20" sets both slots; "21" to "22"
    // sets only slot 1.
    std::string d1 = s.substr(0, 1), d2 = s.substr(1, 1);
    if (d1 != tu1_) setDigit(0, d1);
    if (len == 3 && d2 != tu2_) setDigit(1, d2);
    setDigit(static_cast<int>(len) - 1, s.substr(len - 1, 1));
    tu1_ = d1;
    if (len == 3) tu2_ = d2;
}

long long GiftAnimation::target() const {
    const auto& targets = comboDictionaries()->comboTargets;
    auto it = targets.find(number_);
    // A key with no target reads 0, so the first step ends the count.
    return it == targets.end() ? 0 : base::intValue(base::Value(it->second));
}

void GiftAnimation::startCounting() {
    // Never starts a second timer, and never restarts an ended banner.
    if (timer_ || ended_) return;
    auto self = std::static_pointer_cast<GiftAnimation>(shared_from_this());
    // The timer holds the banner strongly until it is invalidated.
    timer_ = base::Timer::scheduled(kStep, true, [self](base::Timer&) {
        switch (self->layout_) {
        case Layout::Portrait: self->giftChangeNumber(); break;
        case Layout::FullScreen: self->giftChangeNumber2(); break;
        case Layout::OlderFullScreen: self->giftChangeNumber3(); break;
        }
    });
}

void GiftAnimation::giftChangeNumber() { step(); }
void GiftAnimation::giftChangeNumber2() { step(); }
void GiftAnimation::giftChangeNumber3() { step(); }

void GiftAnimation::step() {
    // The count only goes up and never passes the target; at or above it the banner holds.
    if (upNum_ < target()) {
        ++upNum_;
        withNumString(std::to_string(upNum_));
        pop();
    }
    // Also runs right after the increment that reaches the target. With upNum_ 9 and target 10,
    // one tick shows 10, pops, stops the timer and queues the end check.
    if (upNum_ >= target()) {
        if (timer_) timer_->invalidate();
        timer_.reset();
        auto self = std::static_pointer_cast<GiftAnimation>(shared_from_this());
        // Queued under this pointer, the same key hasPendingEndCheck and cancelAllPerforms use.
        base::RunLoop::main().performAfterDelay(this, kEndCheck, kHold, [self] {
            switch (self->layout_) {
            case Layout::Portrait: self->removeSelf(); break;
            case Layout::FullScreen: self->removeSelfQuan(); break;
            case Layout::OlderFullScreen: self->removeSelfQuanIOS7(); break;
            }
        });
    }
}

void GiftAnimation::pop() {
    double k = scale(), nb = nameBottom_;
    // Places the sign and the four digit slots. The first call enlarges them (sign 20, digits 22 ×
    // 27.6); a second 0.1 s animation brings them back to the build's sizes (18, 20 × 24).
    auto place = [this, k, nb](double signX, double signSize, double numW, double numH, double firstGap, double gap) {
        chengHao_->setFrame({signX * k, nb + 1 * k, signSize * k, signSize * k});
        double x = chengHao_->frame().maxX() + firstGap * k;
        for (int i = 0; i < 4; ++i) {
            nums_[i]->setFrame({x, nb - 5 * k, numW * k, numH * k});
            x = nums_[i]->frame().maxX() + gap;
        }
    };
    auto self = std::static_pointer_cast<GiftAnimation>(shared_from_this());
    ui::View::animate(0.1, [&] { place(142, 20, 22, 27.6, 5, 2); },
                      [self, place](bool) {
                          // The shrink is skipped if the banner ended in between.
                          if (self->ended_) return;
                          ui::View::animate(0.1, [&] { place(140, 18, 20, 24, 4, -1); });
                      });
}

void GiftAnimation::removeSelf() { endCheck(); }
void GiftAnimation::removeSelfQuan() { endCheck(); }
void GiftAnimation::removeSelfQuanIOS7() { endCheck(); }

bool GiftAnimation::hasPendingEndCheck() const { return base::RunLoop::main().pendingPerforms(this) > 0; }

void GiftAnimation::endCheck() {
    if (ended_) return;
    // If the target rose during the hold, counting resumes, and a later step queues a new check.
    if (target() > upNum_) {
        startCounting();
        return;
    }
    freeEntries();
    slideOut();
}

void GiftAnimation::freeEntries() {
    // Only entries that still hold this banner's key, in the set it was made in.
    auto& current = comboDictionaries();
    // When the dictionary set has been replaced, these entries are not the banner's own, so
    // nothing is erased.
    if (current != dicts_) return;
    auto& d = *current;
    std::string slot = std::to_string(locations_);
    auto it = d.comboSlots.find(slot);
    // When the slot now holds another key, it belongs to another banner and is left alone.
    if (it == d.comboSlots.end() || it->second != number_) return;
    d.comboSlots.erase(it);
    d.comboTargets.erase(number_);
    d.comboMessages.erase(number_);
}

void GiftAnimation::slideOut() {
    ended_ = true;
    auto self = std::static_pointer_cast<GiftAnimation>(shared_from_this());
    // Slides back to -296, then removes the view and cancels any queued end check.
    ui::View::animate(0.3, [&] { setFrame(slotFrame(-296)); }, [self](bool) {
        self->removeFromSuperview();
        base::RunLoop::main().cancelAllPerforms(self.get());
    });
}

void GiftAnimation::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    base::RunLoop::main().cancelAllPerforms(this);
    // Frees the entries only if endCheck has not already done so; slideOut sets ended_ right after
    // freeing.
    if (!ended_) freeEntries();
    ended_ = true;
    // Removed at once, with no slide-out.
    removeFromSuperview();
}
