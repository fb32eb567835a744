#include "platform/ui/RichText.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>

namespace ui {

void RichTextContainer::appendText(const std::string& text, std::optional<Font> f, std::optional<Color> c) {
    for (char16_t ch : TextMetrics::toUtf16(text)) {
        Unit u;
        u.ch = ch;
        u.font = f;
        u.color = c;
        units_.push_back(u);
    }
}

void RichTextContainer::appendLink(const std::string& text, const std::string& data, std::optional<Font> f,
                                   std::optional<Color> c, int underlineStyle) {
    size_t start = units_.size();
    appendText(text, f, c);
    int index = int(links_.size());
    for (size_t i = start; i < units_.size(); ++i) units_[i].link = index;
    links_.push_back({{start, units_.size() - start}, data, f.value_or(font), c.value_or(textColor), underlineStyle});
}

void RichTextContainer::appendImage(const std::string& name, Size size) {
    Unit u;
    u.ch = 0xfffc;
    u.image = int(images_.size());
    images_.push_back({name, size});
    units_.push_back(u);
}

void RichTextContainer::appendView(const View::Ptr& view) {
    if (!view) return;
    Unit u;
    u.ch = 0xfffc;
    u.view = int(views_.size());
    views_.push_back(view);
    viewFrames_.push_back(view->frame());
    viewPositions_.push_back(units_.size());
    units_.push_back(u);
}

void RichTextContainer::addImage(const std::string& name, Size size, base::Range range) {
    // A range outside the text is dropped, not drawn over other runs.
    if (range.length == 0 || range.location >= units_.size() || range.length > units_.size() - range.location) return;
    for (auto& [r, idx] : rangeImages_)
        if (range.location < r.end() && r.location < range.end()) return;
    rangeImages_.emplace_back(range, int(images_.size()));
    images_.push_back({name, size});
}

std::string RichTextContainer::text() const {
    std::u16string u;
    for (auto& unit : units_) u += unit.ch;
    return TextMetrics::fromUtf16(u);
}

std::string RichTextContainer::plainText() const {
    std::u16string u;
    for (auto& unit : units_)
        if (unit.image < 0 && unit.view < 0) u += unit.ch;
    return TextMetrics::fromUtf16(u);
}

std::vector<std::string> RichTextContainer::imageNames() const {
    std::vector<std::string> out;
    for (auto& i : images_) out.push_back(i.name);
    return out;
}

Font RichTextContainer::fontAt(size_t pos) const {
    return pos < units_.size() && units_[pos].font ? *units_[pos].font : font;
}

Color RichTextContainer::colorAt(size_t pos) const {
    return pos < units_.size() && units_[pos].color ? *units_[pos].color : textColor;
}

double RichTextContainer::layoutForWidth(double width) {
    width_ = width;
    rects_.assign(units_.size(), Rect{});
    // Items in order: a covered range becomes one image item.
    struct Item {
        size_t first, count;
        double w, h;
        bool newline;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < units_.size();) {
        auto covered = std::find_if(rangeImages_.begin(), rangeImages_.end(),
                                    [&](auto& p) { return p.first.location == i; });
        if (covered != rangeImages_.end()) {
            const auto& img = images_[size_t(covered->second)];
            items.push_back({i, covered->first.length, img.size.width + characterSpacing, img.size.height, false});
            i += covered->first.length;
            continue;
        }
        const Unit& u = units_[i];
        Font f = fontAt(i);
        if (u.view >= 0) {
            Rect fr = viewFrames_[size_t(u.view)];
            items.push_back({i, 1, fr.maxX() + characterSpacing, fr.maxY(), false});
        } else if (u.image >= 0) {
            const auto& img = images_[size_t(u.image)];
            items.push_back({i, 1, img.size.width + characterSpacing, img.size.height, false});
        } else if (u.ch == '\n') {
            items.push_back({i, 1, 0, f.lineHeight(), true});
        } else if (u.ch >= 0xdc00 && u.ch <= 0xdfff && i > 0) {
            items.back().count += 1;  // second half of a pair
        } else {
            char32_t cp = (u.ch >= 0xd800 && u.ch <= 0xdbff) ? 0x10000 : u.ch;
            items.push_back({i, 1, TextMetrics::advance(cp, f) + characterSpacing, f.lineHeight(), false});
        }
        ++i;
    }
    double y = 0, x = 0, lineH = 0, used = 0;
    int lines = 0;
    size_t lineStart = 0;
    auto finishLine = [&](size_t end) {
        if (lines > 0) y += lineSpacing;
        for (size_t k = lineStart; k < end; ++k)
            for (size_t p = items[k].first; p < items[k].first + items[k].count; ++p) rects_[p].origin.y = y;
        used = std::max(used, x);
        y += lineH > 0 ? lineH : font.lineHeight();
        ++lines;
        x = 0, lineH = 0, lineStart = end;
    };
    for (size_t k = 0; k < items.size(); ++k) {
        if (numberOfLines > 0 && lines >= numberOfLines) break;
        Item& it = items[k];
        if (it.newline) {
            lineH = std::max(lineH, it.h);
            finishLine(k + 1);
            y += paragraphSpacing;
            continue;
        }
        if (width > 0 && k > lineStart && x + it.w > width + 1e-9) finishLine(k);
        if (numberOfLines > 0 && lines >= numberOfLines) break;
        for (size_t p = it.first; p < it.first + it.count; ++p) rects_[p] = {x, 0, it.w, it.h};
        x += it.w;
        lineH = std::max(lineH, it.h);
    }
    if (lineStart < items.size() && !(numberOfLines > 0 && lines >= numberOfLines)) finishLine(items.size());
    height_ = y;
    usedWidth_ = width > 0 ? std::min(used, width) : used;
    return height_;
}

Rect RichTextContainer::rectForPosition(size_t pos) const { return pos < rects_.size() ? rects_[pos] : Rect{}; }

Rect RichTextContainer::frameForView(size_t i) const {
    if (i >= views_.size()) return {};
    Rect slot = rectForPosition(viewPositions_[i]);
    Rect f = viewFrames_[i];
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
    if (container_->laidOutWidth() != width()) container_->layoutForWidth(width());
    const auto& views = container_->views();
    for (size_t i = 0; i < views.size(); ++i) views[i]->setFrame(container_->frameForView(i));
}

Size RichLabel::sizeThatFits(Size size) const {
    if (!container_) return {0, 0};
    RichTextContainer copy = *container_;
    copy.layoutForWidth(size.width > 0 ? size.width : width());
    return copy.textSize();
}

void RichLabel::touchesEnded(const std::vector<Touch>& touches) {
    if (!container_ || touches.empty()) return;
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
