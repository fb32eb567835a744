/*
 * Builds rich text as a vector of UTF-16 units, each naming a shared style, link, inline image,
 * embedded view or covering image by index. layoutForWidth breaks the units into lines and records
 * one rect per unit, which rectForPosition, frameForView and linkAtPoint read afterwards.
 * RichLabel holds a container through a shared pointer, moves its views in as subviews, lays it
 * out again when its width changes and sends link taps to its delegate.
 */
#include "platform/ui/RichText.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>

namespace ui {

namespace {
// A row holds a few styles, images and views: room for four at the first spares the steps of growing.
template <class V> V& small(V& v) {
    // Capacity that clear() kept counts, so a reused container skips this step.
    if (v.capacity() == 0) v.reserve(4);
    return v;
}
} // namespace

int RichTextContainer::styleFor(const std::optional<Font>& f, const std::optional<Color>& c) {
    if (!f && !c) return -1;
    // Runs mostly repeat the style before them.
    if (!styles_.empty() && styles_.back().font == f && styles_.back().color == c) return int(styles_.size()) - 1;
    // Only the last style is compared, so alternating styles A, B, A make three entries.
    small(styles_).push_back({f, c});
    return int(styles_.size()) - 1;
}

void RichTextContainer::reserve(size_t positions) { units_.reserve(units_.size() + positions); }

void RichTextContainer::clear() {
    // Settings are copied one by one from a fresh container and the vectors are cleared rather
    // than replaced, so their capacity stays.
    static const RichTextContainer kNew;
    textColor = kNew.textColor;
    font = kNew.font;
    lineSpacing = kNew.lineSpacing;
    paragraphSpacing = kNew.paragraphSpacing;
    characterSpacing = kNew.characterSpacing;
    numberOfLines = kNew.numberOfLines;
    styles_.clear();
    units_.clear();
    images_.clear();
    views_.clear();
    viewSlots_.clear();
    links_.clear();
    rangeImages_.clear();
    rects_.clear();
    width_ = kNew.width_, height_ = kNew.height_, usedWidth_ = kNew.usedWidth_;
}

void RichTextContainer::appendText(const std::string& text, std::optional<Font> f, std::optional<Color> c) {
    std::u32string cps = TextMetrics::codePoints(text);
    if (cps.empty()) return;
    int style = styleFor(f, c);
    // Code points bound the units from below; a pair takes two.
    if (units_.capacity() < units_.size() + cps.size())
        units_.reserve(std::max(units_.size() + cps.size(), units_.capacity() * 2));
    auto add = [&](char16_t ch) {
        Unit u;
        u.ch = ch;
        u.style = style;
        units_.push_back(u);
    };
    for (char32_t cp : cps) {
        if (cp < 0x10000) {
            add(char16_t(cp));
        } else {
            // Code points above U+FFFF become a surrogate pair: U+1F600 gives 0xD83D and then
            // 0xDE00.
            add(char16_t(0xd800 + ((cp - 0x10000) >> 10)));
            add(char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff)));
        }
    }
}

void RichTextContainer::appendLink(const std::string& text, const std::string& data, std::optional<Font> f,
                                   std::optional<Color> c, int underlineStyle) {
    // The link covers exactly the units the text added; empty text still records a link of length
    // 0.
    size_t start = units_.size();
    appendText(text, f, c);
    int index = int(links_.size());
    for (size_t i = start; i < units_.size(); ++i) units_[i].link = index;
    // A missing font or colour is resolved against the container settings now, so later changes to
    // font or textColor do not reach the link record.
    links_.push_back({{start, units_.size() - start}, data, f.value_or(font), c.value_or(textColor), underlineStyle});
}

void RichTextContainer::appendImage(const std::string& name, Size size) {
    Unit u;
    u.ch = 0xfffc;
    u.image = int(images_.size());
    small(images_).push_back({name, size});
    units_.push_back(u);
}

void RichTextContainer::appendView(const View::Ptr& view) {
    if (!view) return;
    Unit u;
    u.ch = 0xfffc;
    u.view = int(views_.size());
    small(views_).push_back(view);
    // The view's frame is captured at append time, and layout reads this copy rather than the
    // view.
    small(viewSlots_).push_back({view->frame(), units_.size()});
    units_.push_back(u);
}

void RichTextContainer::addImage(const std::string& name, Size size, base::Range range) {
    // A range outside the text is dropped, not drawn over other runs.
    if (range.length == 0 || range.location >= units_.size() || range.length > units_.size() - range.location) return;
    // A range overlapping any earlier covering range is dropped too: with [2,5) taken, [4,6) is
    // refused and [5,6) is accepted.
    for (auto& [r, idx] : rangeImages_)
        if (range.location < r.end() && r.location < range.end()) return;
    units_[range.location].cover = int(rangeImages_.size());
    small(rangeImages_).emplace_back(range, int(images_.size()));
    small(images_).push_back({name, size});
}

std::string RichTextContainer::text() const {
    std::u16string u;
    u.reserve(units_.size());
    for (auto& unit : units_) u += unit.ch;
    return TextMetrics::fromUtf16(u);
}

std::string RichTextContainer::plainText() const {
    std::u16string u;
    u.reserve(units_.size());
    for (auto& unit : units_)
        if (unit.image < 0 && unit.view < 0) u += unit.ch;
    return TextMetrics::fromUtf16(u);
}

std::vector<std::string> RichTextContainer::imageNames() const {
    std::vector<std::string> out;
    for (auto& i : images_) out.push_back(i.name);
    return out;
}

const Font& RichTextContainer::fontRef(size_t pos) const {
    if (pos < units_.size() && units_[pos].style >= 0) {
        const auto& f = styles_[size_t(units_[pos].style)].font;
        if (f) return *f;
    }
    return font;
}

Font RichTextContainer::fontAt(size_t pos) const { return fontRef(pos); }

Color RichTextContainer::colorAt(size_t pos) const {
    if (pos < units_.size() && units_[pos].style >= 0) {
        const auto& c = styles_[size_t(units_[pos].style)].color;
        if (c) return *c;
    }
    return textColor;
}

double RichTextContainer::layoutForWidth(double width) {
    width_ = width;
    const size_t n = units_.size();
    // Every rect is reset, so units left unplaced by a line limit stay zero-sized, and linkAtPoint
    // ignores zero-width rects.
    rects_.assign(n, Rect{});
    // One item at a time: a covered range is one image item; the second half of a surrogate pair joins the
    // item before it.
    auto isLow = [](char16_t ch) { return ch >= 0xdc00 && ch <= 0xdfff; };
    double y = 0, x = 0, lineH = 0, used = 0;
    int lines = 0;
    size_t lineStart = 0;
    auto finishLine = [&](size_t end) {
        if (lines > 0) y += lineSpacing;
        for (size_t p = lineStart; p < end; ++p) rects_[p].origin.y = y;
        used = std::max(used, x);
        // A line whose items all have zero height takes the container font's line height.
        y += lineH > 0 ? lineH : font.lineHeight();
        ++lines;
        x = 0, lineH = 0, lineStart = end;
    };
    bool full = false;
    for (size_t i = 0; i < n;) {
        if (numberOfLines > 0 && lines >= numberOfLines) { full = true; break; }
        const Unit& u = units_[i];
        size_t count = 1;
        double w, h;
        bool newline = false;
        if (u.cover >= 0) {
            const auto& [range, image] = rangeImages_[size_t(u.cover)];
            const auto& img = images_[size_t(image)];
            // A covering image consumes its whole range as one item: a range of 3 over "abc" gives
            // all three units the same image-wide rect.
            count = range.length;
            w = img.size.width + characterSpacing, h = img.size.height;
        } else if (u.view >= 0) {
            const Rect& fr = viewSlots_[size_t(u.view)].frame;
            // A view's slot reaches to its frame's max corner, so its offset inside the slot adds
            // to the width and height.
            w = fr.maxX() + characterSpacing, h = fr.maxY();
        } else if (u.image >= 0) {
            const auto& img = images_[size_t(u.image)];
            w = img.size.width + characterSpacing, h = img.size.height;
        } else {
            const Font& f = fontRef(i);
            h = f.lineHeight();
            if (u.ch == '\n') {
                w = 0, newline = true;
            } else {
                // A high surrogate is measured as U+10000, and its low half joins this item below,
                // so the pair takes one advance.
                char32_t cp = (u.ch >= 0xd800 && u.ch <= 0xdbff) ? 0x10000 : u.ch;
                w = TextMetrics::advance(cp, f) + characterSpacing;
            }
        }
        while (i + count < n && units_[i + count].cover < 0 && isLow(units_[i + count].ch)) ++count;
        size_t end = i + count;
        // A newline ends its line with itself on it, then adds paragraphSpacing before the next
        // line.
        if (newline) {
            lineH = std::max(lineH, h);
            finishLine(end);
            y += paragraphSpacing;
            i = end;
            continue;
        }
        // Wraps before an item that would pass the width by more than 1e-9, but never before the
        // first item on a line. An item wider than the width therefore sits alone on an overlong
        // line, and a width <= 0 never wraps.
        if (width > 0 && i > lineStart && x + w > width + 1e-9) finishLine(i);
        if (numberOfLines > 0 && lines >= numberOfLines) { full = true; break; }
        for (size_t p = i; p < end; ++p) rects_[p] = {x, 0, w, h};
        x += w;
        lineH = std::max(lineH, h);
        i = end;
    }
    // A text ending in a newline adds no empty line, since lineStart already equals n. When the
    // line limit stopped layout, the units from lineStart on were never placed.
    if (lineStart < n && !full) finishLine(n);
    height_ = y;
    // A lone 130-wide image laid out in width 100 reports a used width of 100.
    usedWidth_ = width > 0 ? std::min(used, width) : used;
    return height_;
}

Rect RichTextContainer::rectForPosition(size_t pos) const { return pos < rects_.size() ? rects_[pos] : Rect{}; }

Rect RichTextContainer::frameForView(size_t i) const {
    if (i >= views_.size()) return {};
    // The view's own x and y inside its appended frame are added to the slot's origin, and its
    // size stays as appended.
    Rect slot = rectForPosition(viewSlots_[i].position);
    Rect f = viewSlots_[i].frame;
    return {slot.x() + f.x(), slot.y() + f.y(), f.width(), f.height()};
}

const RichTextContainer::Link* RichTextContainer::linkAtPoint(Point p) const {
    for (auto& l : links_)
        for (size_t i = l.range.location; i < l.range.end() && i < rects_.size(); ++i) {
            Rect r = rects_[i];
            if (r.width() > 0 && r.contains(p)) return &l;
        }
    return nullptr;
}

// --- label

RichLabel::RichLabel() = default;
RichLabel::RichLabel(const Rect& frame) : View(frame) {}

void RichLabel::setTextContainer(const std::shared_ptr<RichTextContainer>& c) {
    // Views of the previous container leave only if this label is still their superview, and
    // setting the same container again keeps them.
    if (container_ && container_ != c)
        for (auto& v : container_->views())
            if (v->superview() == this) v->removeFromSuperview();
    container_ = c;
    if (c)
        for (auto& v : c->views()) addSubview(v);
    setNeedsLayout();
}

void RichLabel::layoutSubviews() {
    if (!container_) return;
    // The container is laid out again only when the width changed since its last layout.
    if (container_->laidOutWidth() != width()) container_->layoutForWidth(width());
    const auto& views = container_->views();
    for (size_t i = 0; i < views.size(); ++i) views[i]->setFrame(container_->frameForView(i));
}

Size RichLabel::sizeThatFits(Size size) const {
    if (!container_) return {0, 0};
    // Measures on a copy, so the shown container keeps its layout for the label's own width; a
    // size width <= 0 uses the label's width.
    RichTextContainer copy = *container_;
    copy.layoutForWidth(size.width > 0 ? size.width : width());
    return copy.textSize();
}

void RichLabel::touchesEnded(const std::vector<Touch>& touches) {
    if (!container_ || touches.empty()) return;
    // A tap on a link stops here even when no delegate is set, and other taps pass up the
    // responder chain.
    if (const auto* link = container_->linkAtPoint(touches.front().locationIn(this))) {
        if (auto d = delegate_.get()) d->didSelectLinkWithData(*this, link->data);
        return;
    }
    View::touchesEnded(touches);
}

void RichLabel::describeDetails(std::string& out) const {
    if (container_) out += " text=\"" + container_->plainText() + "\"";
}

} // namespace ui
