/*
 * Keeps titles, colours, images and backgrounds in maps keyed by the control state bits. Each
 * setter stores its value and calls refresh, which resolves the current state's values through
 * lookup, pushes them into the title label and image view, and lays them out. The URL setters show
 * a placeholder at once and replace it only if the loader's answer still matches the URL recorded
 * for that state. Layout places the image and then the title side by side, as one block aligned
 * within the content rect.
 */
#include "platform/ui/Button.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>

namespace ui {

Button::Button() { setup(); }
Button::Button(const Rect& frame) : Control(frame) { setup(); }
Button::Button(ButtonType type, const Rect& frame) : Control(frame), type_(type) { setup(); }

void Button::setup() {
    titleLabel_ = std::make_shared<Label>();
    // Custom buttons get a system font of size 18; all other types get 15.
    titleLabel_->setFont(Font::system(type_ == ButtonType::Custom ? 18 : 15));
    titleLabel_->setHidden(true);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setHidden(true);
    addSubview(imageView_);
    addSubview(titleLabel_);
}

// Tries the exact state, then selected alone when the selected bit is set, then normal. With
// entries only for normal and selected, selected plus highlighted gets the selected entry and
// highlighted alone the normal one. The pointer points into the map and lasts until the map
// changes.
template <class M>
const typename M::mapped_type* Button::lookup(const M& m, unsigned state) {
    auto it = m.find(state);
    if (it != m.end()) return &it->second;
    // Selected and highlighted together fall back to selected, then to normal.
    if (state & ControlStateSelected) {
        it = m.find(ControlStateSelected);
        if (it != m.end()) return &it->second;
    }
    it = m.find(ControlStateNormal);
    return it != m.end() ? &it->second : nullptr;
}

void Button::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    refresh();
}

void Button::setTitleColor(const Color& color, unsigned state) {
    titleColors_[state] = color;
    refresh();
}

void Button::setImage(const Image& image, unsigned state) {
    // A null image removes the entry so the state falls back through lookup; erasing the URL makes
    // any pending load for this state drop its result.
    if (image.isNull()) images_.erase(state);
    else images_[state] = image;
    imageUrls_.erase(state);
    refresh();
}

void Button::setBackgroundImage(const Image& image, unsigned state) {
    if (image.isNull()) backgrounds_.erase(state);
    else backgrounds_[state] = image;
    backgroundUrls_.erase(state);
    refresh();
}

void Button::setAttributedTitle(const AttributedString& title, unsigned state) {
    attributedTitles_[state] = title;
    refresh();
}

void Button::setImageWithUrl(const std::string& url, unsigned state, const Image& placeholder) {
    // setImage erases the stored URL, so it must run before the new URL is recorded.
    setImage(placeholder, state);
    imageUrls_[state] = url;
    if (url.empty() || !imageLoader()) return;
    auto alive = lifeToken();
    imageLoader()(url, [this, alive, url, state](const Image& img) {
        // The weak token tells whether the button still exists before this is touched; a null
        // result leaves the placeholder in place.
        if (alive.expired() || img.isNull()) return;
        auto it = imageUrls_.find(state);
        // A later call for the same state replaces the URL, so an older load that finishes late is
        // ignored.
        if (it == imageUrls_.end() || it->second != url) return;
        images_[state] = img;
        refresh();
    });
}

void Button::setBackgroundImageWithUrl(const std::string& url, unsigned state, const Image& placeholder) {
    setBackgroundImage(placeholder, state);
    backgroundUrls_[state] = url;
    if (url.empty() || !imageLoader()) return;
    auto alive = lifeToken();
    imageLoader()(url, [this, alive, url, state](const Image& img) {
        if (alive.expired() || img.isNull()) return;
        auto it = backgroundUrls_.find(state);
        if (it == backgroundUrls_.end() || it->second != url) return;
        backgrounds_[state] = img;
        refresh();
    });
}

const std::string* Button::titleForState(unsigned state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? nullptr : &it->second;
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    auto it = titleColors_.find(state);
    if (it == titleColors_.end()) return std::nullopt;
    return it->second;
}

Image Button::imageForState(unsigned state) const {
    auto it = images_.find(state);
    return it == images_.end() ? Image() : it->second;
}

Image Button::backgroundImageForState(unsigned state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? Image() : it->second;
}

std::string Button::currentTitle() const {
    // An attributed title that resolves for the current state wins over the plain titles.
    if (auto a = currentAttributedTitle()) return a->string();
    auto p = lookup(titles_, state());
    return p ? *p : std::string();
}

Color Button::currentTitleColor() const {
    if (auto p = lookup(titleColors_, state())) return *p;
    // Without an explicit colour, a disabled non-custom button is light gray; a custom one is
    // white in every state, and others use the tint colour.
    if (!isEnabled() && type_ != ButtonType::Custom) return Color::lightGray();
    return type_ == ButtonType::Custom ? Color::white() : tintColor();
}

Image Button::currentImage() const {
    auto p = lookup(images_, state());
    return p ? *p : Image();
}

Image Button::currentBackgroundImage() const {
    auto p = lookup(backgrounds_, state());
    return p ? *p : Image();
}

std::optional<AttributedString> Button::currentAttributedTitle() const {
    auto p = lookup(attributedTitles_, state());
    if (!p) return std::nullopt;
    return *p;
}

void Button::refresh() {
    auto attributed = currentAttributedTitle();
    if (attributed) titleLabel_->setAttributedText(*attributed);
    else titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setHidden(titleLabel_->text().empty());
    Image img = currentImage();
    imageView_->setImage(img);
    imageView_->setHidden(img.isNull());
    // Layout runs at once as well as being marked, so frames follow the new content without
    // waiting for a layout pass.
    setNeedsLayout();
    layoutSubviews();
}

void Button::setEnabled(bool e) {
    Control::setEnabled(e);
    refresh();
}

void Button::setSelected(bool s) {
    Control::setSelected(s);
    refresh();
}

void Button::setHighlighted(bool h) {
    Control::setHighlighted(h);
    refresh();
}

Size Button::titleSize() const {
    if (titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({0, 0});
}

Rect Button::contentRectForBounds(const Rect& b) const { return b.inset(contentInsets_); }

// With area x 10, width 100 and a block 40 wide, left gives 10, right 70, and anything else
// centres it at 40.
static double alignX(ContentHorizontalAlignment a, const Rect& area, double w) {
    switch (a) {
    case ContentHorizontalAlignment::Left: return area.x();
    case ContentHorizontalAlignment::Right: return area.maxX() - w;
    default: return area.x() + (area.width() - w) / 2;
    }
}

Rect Button::imageRectForContentRect(const Rect& c) const {
    Image img = currentImage();
    if (img.isNull()) return {c.midX(), c.midY(), 0, 0};
    Size is = img.size;
    // The title width is counted so the image and title align as one block, image first. With
    // content {0,0,100,40}, centred alignment, a 20 by 20 image and a title 40 wide, the total is
    // 60 and the image gets {20,10,20,20} before its insets.
    Size ts = titleSize();
    double total = is.width + ts.width;
    double x = alignX(contentHorizontalAlignment(), c, total);
    Rect r{x, c.y() + (c.height() - is.height) / 2, is.width, is.height};
    return r.inset(imageInsets_).offsetBy(0, 0);
}

Rect Button::titleRectForContentRect(const Rect& c) const {
    Size ts = titleSize();
    Image img = currentImage();
    double iw = img.isNull() ? 0 : img.size.width;
    double total = iw + ts.width;
    // The title starts after the image width, 40 in that example, and its width is cut to what is
    // left up to maxX, never below zero.
    double x = alignX(contentHorizontalAlignment(), c, total) + iw;
    double w = std::min(ts.width, std::max(0.0, c.maxX() - x));
    Rect r{x, c.y() + (c.height() - ts.height) / 2, w, ts.height};
    return r.inset(titleInsets_);
}

void Button::layoutSubviews() {
    Rect c = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(c));
    titleLabel_->setFrame(titleRectForContentRect(c));
}

// The given size is ignored. Title and image sit side by side with the content insets added, and a
// background image can only enlarge the result to its own size; title and image insets are not
// counted.
Size Button::sizeThatFits(Size) const {
    Size ts = titleSize();
    Image img = currentImage();
    Size is = img.isNull() ? Size{} : img.size;
    Image bg = currentBackgroundImage();
    double w = ts.width + is.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(ts.height, is.height) + contentInsets_.top + contentInsets_.bottom;
    if (!bg.isNull()) w = std::max(w, bg.size.width), h = std::max(h, bg.size.height);
    return {w, h};
}

void Button::describeDetails(std::string& out) const {
    std::string t = currentTitle();
    if (!t.empty()) out += " title=\"" + t + "\"";
    Image i = currentImage();
    if (!i.isNull()) out += " image=" + i.identifier();
    Image b = currentBackgroundImage();
    if (!b.isNull()) out += " background=" + b.identifier();
    Control::describeDetails(out);
}

} // namespace ui
