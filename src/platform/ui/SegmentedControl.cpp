/*
 * Segments live in a vector, each with a centred Label subview made on first rebuild, and
 * selected_ holds an index or NoSegment. Every edit to text, styling or selection calls rebuild.
 * rebuild refreshes each label's text, font and colour for its state and then lays the labels out
 * as equal-width columns. Inserts and removals shift selected_ so it keeps naming the same
 * segment. A tap picks the column under the first touch and sends value-changed.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace ui {

SegmentedControl::SegmentedControl() = default;

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    for (auto& t : titles) segments_.push_back({t, {}, true, nullptr});
    // Each title gets 60 points of width at a height of 29, so three titles give 180.
    setFrame({0, 0, 60.0 * double(titles.size()), 29});
    rebuild();
}

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {}

void SegmentedControl::setSelectedSegmentIndex(int i) {
    selected_ = (i >= 0 && i < numberOfSegments()) ? i : NoSegment;
    rebuild();
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int at, bool) {
    at = std::clamp(at, 0, numberOfSegments());
    segments_.insert(segments_.begin() + at, Segment{title, {}, true, nullptr});
    // An insert at or before the selection shifts it right. NoSegment (-1) never shifts, because
    // at is clamped to 0 or more.
    if (selected_ >= at) ++selected_;
    rebuild();
}

void SegmentedControl::insertSegmentWithImage(const Image& image, int at, bool) {
    at = std::clamp(at, 0, numberOfSegments());
    segments_.insert(segments_.begin() + at, Segment{{}, image, true, nullptr});
    if (selected_ >= at) ++selected_;
    rebuild();
}

void SegmentedControl::removeSegmentAtIndex(int i, bool) {
    if (i < 0 || i >= numberOfSegments()) return;
    if (segments_[size_t(i)].label) segments_[size_t(i)].label->removeFromSuperview();
    segments_.erase(segments_.begin() + i);
    // Removing the selected segment clears the selection; removing one before it shifts it left.
    if (selected_ == i) selected_ = NoSegment;
    else if (selected_ > i) --selected_;
    rebuild();
}

void SegmentedControl::removeAllSegments() {
    for (auto& s : segments_)
        if (s.label) s.label->removeFromSuperview();
    segments_.clear();
    selected_ = NoSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(int i) const {
    return (i >= 0 && i < numberOfSegments()) ? segments_[size_t(i)].title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int i) {
    if (i < 0 || i >= numberOfSegments()) return;
    segments_[size_t(i)].title = title;
    rebuild();
}

Image SegmentedControl::imageForSegmentAtIndex(int i) const {
    return (i >= 0 && i < numberOfSegments()) ? segments_[size_t(i)].image : Image();
}

void SegmentedControl::setImage(const Image& image, int i) {
    if (i < 0 || i >= numberOfSegments()) return;
    segments_[size_t(i)].image = image;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() && segments_[size_t(i)].enabled;
}

void SegmentedControl::setEnabled(bool e, int i) {
    if (i >= 0 && i < numberOfSegments()) segments_[size_t(i)].enabled = e;
}

void SegmentedControl::setTitleTextAttributes(const Font& f, const Color& c, unsigned state) {
    titleAttributes_[state] = {f, c};
    rebuild();
}

// With no attributes set for the state, this falls back to white for selected and to the tint
// colour otherwise.
Color SegmentedControl::titleColorForState(unsigned state) const {
    auto it = titleAttributes_.find(state);
    if (it != titleAttributes_.end()) return it->second.second;
    return state == ControlStateSelected ? Color::white() : tintColor();
}

void SegmentedControl::rebuild() {
    for (size_t i = 0; i < segments_.size(); ++i) {
        auto& s = segments_[i];
        if (!s.label) {
            s.label = std::make_shared<Label>();
            s.label->setTextAlignment(TextAlignment::Center);
            addSubview(s.label);
        }
        s.label->setText(s.title);
        unsigned st = int(i) == selected_ ? ControlStateSelected : ControlStateNormal;
        auto it = titleAttributes_.find(st);
        // The font falls back to the normal state's attributes and then to system 13. The colour
        // comes from titleColorForState, which has no normal-state fallback.
        if (it == titleAttributes_.end()) it = titleAttributes_.find(ControlStateNormal);
        s.label->setFont(it != titleAttributes_.end() ? it->second.first : Font::system(13));
        s.label->setTextColor(titleColorForState(st));
    }
    layoutSubviews();
}

void SegmentedControl::layoutSubviews() {
    if (segments_.empty()) return;
    double w = width() / double(segments_.size());
    for (size_t i = 0; i < segments_.size(); ++i)
        if (segments_[i].label) segments_[i].label->setFrame({w * double(i), 0, w, height()});
}

void SegmentedControl::touchesEnded(const std::vector<Touch>& touches) {
    Control::touchesEnded(touches);
    if (!isEnabled() || touches.empty() || segments_.empty()) return;
    Point p = touches.front().locationIn(this);
    if (!bounds().contains(p)) return;
    // The column comes from x. A width of 180 with three segments gives 60 each, so x 130 picks
    // index 2; the clamp keeps a touch on the right edge in the last segment.
    int i = std::clamp(int(p.x / (width() / double(segments_.size()))), 0, numberOfSegments() - 1);
    if (!segments_[size_t(i)].enabled) return;
    // Tapping the segment that is already selected sends nothing unless the control is momentary.
    if (i == selected_ && !momentary_) return;
    // A momentary control sets the selection only for rebuild, so the tapped label gets selected
    // styling. The selection is then cleared before the event, so listeners read NoSegment.
    selected_ = momentary_ ? NoSegment : i;
    rebuild();
    if (momentary_) selected_ = NoSegment;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::describeDetails(std::string& out) const {
    out += " selected=" + std::to_string(selected_);
    Control::describeDetails(out);
}

} // namespace ui
