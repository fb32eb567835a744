/*
 * Builds the gift-sending sheet in one of three layouts chosen at creation: compact or large by
 * screen height, or a single-row full-screen form. The constructor prefers a stored "money" object
 * over the balances passed in, builds the tiles, balances, recharge button and bottom bar, and
 * subscribes to keyboard notifications that move the bottom bar. Tapping a tile records the gift
 * id in tag and its index in aryTag, and the quick-count buttons and the text field set the count.
 * A tap above the panel either closes the keyboard or fades the sheet out, resets tag to kNoGift
 * and removes it.
 */
#include "legacyroom/giftView.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <cstdlib>

namespace {
const ui::Color kRed = ui::Color::red();
const ui::Color kGreyLine = ui::Color::rgb(208, 207, 211);

// Returns an empty string for non-objects, absent keys and null, so a missing name or price yields
// empty text instead of failing.
std::string field(const base::Value& gift, const char* key) {
    if (!gift.is_object() || !gift.contains(key) || gift[key].is_null()) return {};
    return base::describe(gift[key]);
}

// Cuts by UTF-16 units rather than bytes, mapped to a UTF-8 offset, so a multi-byte character is
// not split.
std::string utf16Prefix(const std::string& s, size_t units) {
    return s.substr(0, base::utf8OffsetOfUtf16(s, units));
}
} // namespace

std::shared_ptr<giftView> giftView::initWithSmallScreen(const base::Value& gifts, const base::Value& money,
                                                        const base::Value& images) {
    // Above 667 points the large layout, at or below it the compact one: every screen gets a sheet.
    Form f = ui::Screen::mainScreen().height() > 667 ? Form::Large : Form::Compact;
    return std::make_shared<giftView>(f, gifts, money, images);
}

std::shared_ptr<giftView> giftView::initWithFullScreen(const base::Value& gifts, const base::Value& money,
                                                       const base::Value& images) {
    return std::make_shared<giftView>(Form::FullScreen, gifts, money, images);
}

// Missing, null or empty values read as "0". Longer text is first reduced to its integer part and
// then, if still over five units, cut by four digits with 万 added. For example, "123456.78"
// becomes "123456" and then "12万".
std::string giftView::balanceText(const base::Value& d, const std::string& key) {
    std::string text = "0";
    if (d.is_object() && d.contains(key) && !d[key].is_null()) {
        text = base::describe(d[key]);
        if (text.empty()) text = "0";
    }
    if (base::utf16Length(text) > 5) text = std::to_string(base::intValue(base::Value(text)));
    size_t len = base::utf16Length(text);
    if (len > 5) text = utf16Prefix(text, len - 4) + "万";
    return text;
}

// Builds the price from price1 and price2 and drops whichever parses as zero; non-numeric text
// also parses as zero. When both are zero, the second check runs last and leaves price1 with 晶币.
// Index 5 shows price3 regardless. Only the large form adds a space before 晶豆.
std::string giftView::priceText(const base::Value& gift, size_t index, Form form) {
    std::string p1 = field(gift, "price1"), p2 = field(gift, "price2"), p3 = field(gift, "price3");
    std::string text = form == Form::Large ? p1 + "晶币/" + p2 + " 晶豆" : p1 + "晶币/" + p2 + "晶豆";
    if (std::atof(p1.c_str()) == 0) text = p2 + "晶豆";
    if (std::atof(p2.c_str()) == 0) text = p1 + "晶币";
    if (index == 5) text = p3 + "仙豆";
    return text;
}

giftView::giftView(Form form, const base::Value& gifts, const base::Value& money, const base::Value& images)
    : allAry(gifts.is_array() ? gifts : base::Value::array()), form_(form) {
    setTag(kViewTag);
    auto stored = base::UserDefaults::standard().objectForKey("money");
    // A stored money object takes precedence; the passed value is used only when no object is
    // stored.
    dictionary = stored.is_object() ? stored : money;
    if (form_ != Form::FullScreen) base::log("-----------" + base::describe(money) + "--------------");
    build(images);
    auto& nc = base::NotificationCenter::defaultCenter();
    // Both observer lambdas capture this, which is why the destructor removes the observers.
    nc.addObserver(this, ui::KeyboardWillShowNotification, [this](const base::Notification& n) { readyLiveKeyboardWillShow(n); });
    nc.addObserver(this, ui::KeyboardWillHideNotification, [this](const base::Notification& n) { readyLiveKeyboardWillHide(n); });
}

giftView::~giftView() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    base::log("------- -[giftView dealloc]");
}

void giftView::build(const base::Value& images) {
    double W = legacyroom::screenWidth(), H = legacyroom::screenHeight();
    // The sheet covers the whole screen, and the clear area above the panel catches cancel taps.
    setFrame({0, 0, W, H});
    setBackgroundColor(ui::Color::clear());
    bool full = form_ == Form::FullScreen, large = form_ == Form::Large;
    double panelH = full ? 145 : large ? 335 : 240;
    // The panel sits right above the 45-point bottom bar; the compact form on a 667-tall screen
    // starts at 667 - 45 - 240 = 382.
    double panelY = H - 45 - panelH;
    actionSheetView = ui::View::make(ui::Rect{0, panelY, W, panelH});
    upView = ui::View::make(ui::Rect{0, H - 45, W, 45});
    ui::Color back = full ? ui::Color::black().withAlpha(0.8) : ui::Color::rgb(250, 250, 250);
    actionSheetView->setBackgroundColor(back);
    upView->setBackgroundColor(back);

    auto cancelArea = ui::View::make(ui::Rect{0, 0, W, panelY});
    cancelArea->setBackgroundColor(ui::Color::clear());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &giftView::tappedCancel);
    cancelArea->addGestureRecognizer(tap);
    if (!full) {
        double s = W * 7 / 270;
        auto header = ui::View::make<ui::ImageView>(ui::Image::named(large ? "c" : "closegift"));
        header->setFrame({0, panelY - s, W, s});
        addSubview(header);
    }
    addSubview(actionSheetView);
    addSubview(upView);
    // cancelArea is added last, so it is on top, but it covers only the region above the panel.
    addSubview(cancelArea);

    // Gift tiles.
    double L = std::max(W, H);
    double tile = full ? 70 : large ? 80 : 60;
    // Gaps spread the tiles evenly: the compact form uses (W - 180) / 4, which is 48.75 at W =
    // 375. The full-screen form spaces one row across the longer side.
    double gap = full ? (L - 420) / 7 : large ? (W - 240) / 4 : (W - 180) / 4;
    for (size_t i = 0; i < allAry.size(); ++i) {
        int c = full ? int(i) : int(i % 3), r = full ? 0 : int(i / 3);
        // Row 0 sits one row-step above row 1. In the compact form, row 0 gets y = 240 - 140 - 60
        // = 40 and row 1 gets y = 240 - 40 - 60 = 140.
        double bottomAbove = full ? 55 : large ? 55 + 135.0 * (1 - r) : 40 + 100.0 * (1 - r);
        auto b = ui::Button::withType(ui::ButtonType::Custom);
        // The tag is the index into allAry, which sendGift reads back.
        b->setTag(int(i));
        b->setFrame({c * (gap + tile) + gap, panelH - bottomAbove - tile, tile, tile});
        b->layer().cornerRadius = full || large ? 10 : 8;
        b->setClipsToBounds(true);
        // A missing or non-string image entry gives an empty URL, leaving the quibra_default
        // placeholder.
        std::string url = images.is_array() && i < images.size() && images[i].is_string() ? images[i].get<std::string>() : "";
        b->setImageWithUrl(url, ui::ControlStateNormal, ui::Image::named("quibra_default"));
        b->addTarget(this, &giftView::sendGift, ui::ControlEventTouchUpInside);
        actionSheetView->addSubview(b);
        tiles.push_back(b);
        auto name = ui::View::make<ui::Label>();
        name->setText(field(allAry[i], "name"));
        name->setTextColor(full ? ui::Color::white() : ui::Color::rgb(87, 87, 87));
        if (form_ == Form::Compact) name->setFont(ui::Font::system(13));
        name->sizeToFit();
        name->setFrame({b->frame().midX() - name->width() / 2, b->frame().maxY() + (form_ == Form::Compact ? 2 : 5),
                        name->width(), name->height()});
        actionSheetView->addSubview(name);
        auto price = ui::View::make<ui::Label>();
        price->setText(priceText(allAry[i], i, form_));
        price->setTextColor(kRed);
        // The full-screen price font scales with the longer screen side, reaching 11 points at
        // 736.
        price->setFont(ui::Font::system(full ? L * 11 / 736 : 10));
        price->sizeToFit();
        price->setFrame({b->frame().midX() - price->width() / 2, name->frame().maxY() + (form_ == Form::Compact ? 2 : 5),
                         price->width(), price->height()});
        actionSheetView->addSubview(price);
        priceLabels.push_back(price);
    }

    // Balances and recharge.
    std::vector<std::string> texts = {"晶币:", balanceText(dictionary, "money_one_get"), "晶豆:",
                                      balanceText(dictionary, "money_two_get")};
    // The full-screen form puts the balances and the recharge button in the bottom bar; the other
    // forms put them in the panel.
    ui::View* balanceHost = full ? upView.get() : actionSheetView.get();
    rechargeButton = ui::Button::withType(ui::ButtonType::Custom);
    rechargeButton->setImage(ui::Image::named("chongzhi1"));
    rechargeButton->layer().cornerRadius = 5;
    rechargeButton->addTarget(this, &giftView::chongZhi, ui::ControlEventTouchUpInside);
    if (full) rechargeButton->setFrame({W < 500 ? 5.0 : 15.0, 45 - 10 - 26.8156425, 60, 26.8156425});
    else if (large) rechargeButton->setFrame({W - 20 - 60, 40, 60, 26.8156425});
    else rechargeButton->setFrame({W - 10 - 53, 30, 53, 24});
    balanceHost->addSubview(rechargeButton);
    for (int i = 0; i < 4; ++i) {
        auto l = ui::View::make<ui::Label>();
        // Tags 100 to 103. Odd indexes hold the values in red; even indexes hold the right-aligned
        // captions.
        l->setTag(100 + i);
        l->setText(texts[size_t(i)]);
        bool value = i % 2 == 1;
        l->setTextColor(value ? kRed : full ? ui::Color::white() : ui::Color::black());
        if (!value) l->setTextAlignment(ui::TextAlignment::Right);
        l->setFont(ui::Font::system(value ? (large ? 16 : 14) : (large ? 17 : 15)));
        if (full) l->setFrame({rechargeButton->frame().maxX() + 10 + 50.0 * i, 7.5, 50, 30});
        else l->setFrame({10 + (large ? 55.0 : 50.0) * i, large ? 40.0 : 30.0, 50, 25});
        balanceHost->addSubview(l);
    }

    // Bottom bar: quick counts, count label and field, send button.
    sendButton = ui::Button::withType(ui::ButtonType::Custom);
    sendButton->setTitle("赠送");
    sendButton->setTitleColor(ui::Color::white());
    sendButton->setBackgroundColor(kRed);
    sendButton->layer().cornerRadius = 6;
    sendButton->addAction([this](ui::Control&) { sendGiftTo(); }, ui::ControlEventTouchUpInside);
    textField = ui::View::make<ui::TextField>();
    // The count starts at 1, and sendGift resets it to 1 when a different tile is picked.
    textField->setText("1");
    textField->setTextAlignment(ui::TextAlignment::Center);
    textField->setDelegate(this);
    auto countLabel = ui::View::make<ui::Label>();
    countLabel->setText("数量:");
    countLabel->setTextAlignment(ui::TextAlignment::Right);
    if (full) {
        sendButton->setFrame({W - 5 - 60, 7.5, 60, 30});
        textField->setFrame({sendButton->frame().maxX() - 70 - 50, 7.5, 50, 30});
        textField->setBackgroundColor(ui::Color::white());
        textField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        countLabel->setFrame({textField->frame().maxX() - 55 - 40, 7.5, 40, 30});
        countLabel->setTextColor(ui::Color::white());
    } else {
        countLabel->setFrame({W / 2, 7.5, 40, 30});
        double fw = large ? 55 : 50, gapF = large ? 10 : 7;
        textField->setFrame({countLabel->frame().maxX() + gapF, 7.5, fw, 30});
        textField->layer().cornerRadius = 8;
        textField->layer().borderWidth = 0.5;
        textField->layer().borderColor = large ? ui::Color::rgb(220, 220, 220) : kGreyLine;
        double sx = textField->frame().maxX() + gapF;
        sendButton->setFrame({sx, 7.5, W - 10 - sx, 30});
        sendButton->titleLabel()->setFont(ui::Font::system(large ? 16 : 15));
    }
    std::vector<std::string> counts = {"20", "10", "5"};
    for (int i = 0; i < 3; ++i) {
        auto b = ui::Button::withType(ui::ButtonType::Custom);
        b->setTitle(counts[size_t(i)]);
        // Outside full screen, the three 50-point buttons are spaced evenly: W = 375 gives g ≈
        // 10.7.
        double g = (W - 300) / 7;
        if (!full) b->setFrame({i * (g + 50) + g, 7.5, 50, 30});
        else if (W > 666) b->setFrame({countLabel->frame().x() - 145 + 65.0 * i - 50, 7.5, 50, 30});
        else b->setFrame({(H <= 500 ? 260.0 : 265.0) + 45 * i, 10, 40, 25});
        plain(b);
        if (!full) b->setBackgroundColor(ui::Color::clear());
        b->addTarget(this, &giftView::num, ui::ControlEventTouchUpInside);
        upView->addSubview(b);
        quickCounts.push_back(b);
    }
    upView->addSubview(countLabel);
    upView->addSubview(textField);
    upView->addSubview(sendButton);
}

void giftView::plain(const std::shared_ptr<ui::Button>& b) {
    b->setBackgroundColor(ui::Color::white());
    b->setTitleColor(ui::Color::rgb(90, 90, 90));
    b->layer().borderWidth = 0.5;
    b->layer().borderColor = ui::Color::rgb(228, 228, 228);
}

void giftView::showInView() {
    if (auto w = legacyroom::appWindow()) w->addSubview(self());
    ui::View::animate(0.45, [this] { setAlpha(1); });
}

void giftView::sendGift(ui::Control& tileControl) {
    auto tile = std::static_pointer_cast<ui::Button>(tileControl.self());
    // The tile's tag is the gift index. An out-of-range tag leaves tag unchanged but still sets
    // aryTag.
    size_t i = size_t(tile->tag());
    if (i < allAry.size()) tag = base::intValue(allAry[i].is_object() && allAry[i].contains("id") ? allAry[i]["id"] : base::Value());
    aryTag = long(i);
    // Only one selection frame exists at a time; the previous one is removed before a new one is
    // added to this tile.
    if (btnImage) btnImage->removeFromSuperview();
    // Picking a different tile resets the count to 1 and restores the plain look of the
    // highlighted quick-count button. Picking the same tile again keeps both.
    if (tile != shbtn) {
        textField->setText("1");
        if (shangBtn) plain(shangBtn);
    }
    btnImage = ui::View::make<ui::ImageView>(ui::Image::named("giftKuang"));
    btnImage->setBackgroundColor(ui::Color::clear());
    btnImage->setFrame(tile->bounds());
    tile->addSubview(btnImage);
    shbtn = tile;
}

// Restores the previously highlighted button, highlights this one and copies its title into the
// field, so the field holds the last chosen count.
void giftView::num(ui::Control& c) {
    auto b = std::static_pointer_cast<ui::Button>(c.self());
    if (shangBtn) plain(shangBtn);
    b->setBackgroundColor(kRed);
    b->setTitleColor(ui::Color::white());
    b->layer().borderColor = kRed;
    textField->setText(b->currentTitle());
    shangBtn = b;
}

void giftView::chongZhi() {
    if (auto d = delegate.get()) d->goChongZhiViewController();
}

bool giftView::textFieldShouldBeginEditing(ui::TextField& f) {
    f.setKeyboardType(ui::KeyboardType::NumberPad);
    return true;
}

// Typing clears the quick-count highlight, and every edit is accepted.
bool giftView::shouldChangeCharactersInRange(ui::TextField&, base::Range, const std::string&) {
    if (shangBtn) plain(shangBtn);
    return true;
}

// keyboard is set so the next cancel tap only closes the keyboard. The bar moves only when the
// keyboard rises (begin.y > end.y); end.y = 409 on a 667 screen puts the bar at 667 - 258 - 45 =
// 364.
void giftView::readyLiveKeyboardWillShow(const base::Notification& n) {
    keyboard = true;
    auto begin = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameBeginUserInfoKey);
    auto end = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey);
    double H = legacyroom::screenHeight(), W = legacyroom::screenWidth();
    if (begin.height > 0 && begin.y > end.y) {
        double k = std::floor(H - end.y);
        ui::View::animate(ui::keyboardAnimationDuration(n.userInfo), [this, H, W, k] { upView->setFrame({0, H - k - 45, W, 45}); });
    }
}

// The bar always returns to the screen's bottom edge.
void giftView::readyLiveKeyboardWillHide(const base::Notification& n) {
    double H = legacyroom::screenHeight(), W = legacyroom::screenWidth();
    ui::View::animate(ui::keyboardAnimationDuration(n.userInfo), [this, H, W] { upView->setFrame({0, H - 45, W, 45}); });
}

// Cancelling takes two stages: with the keyboard up, a tap only ends editing. The next tap fades
// the sheet out, resets tag to kNoGift, and removes the sheet after the fade through a weak
// reference, so a view that is already gone is left alone.
void giftView::tappedCancel() {
    if (keyboard) {
        keyboard = false;
        endEditing(true);
        return;
    }
    std::weak_ptr<ui::View> weak = self();
    ui::View::animate(0.45, [this] {
        setAlpha(0);
        tag = kNoGift;
    }, [weak](bool) {
        if (auto v = weak.lock()) v->removeFromSuperview();
    });
}
