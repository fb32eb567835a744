/*
 * Declares the segment list, the selection index and the per-state title styling. Indexes out of
 * range are ignored by the setters and give empty or false values from the getters.
 */
#pragma once
// A segmented control: titled (or pictured) segments of equal width; a tap selects one and sends
// value-changed.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include <map>

namespace ui {

class SegmentedControl : public Control {
public:
    // Means no selection. An out-of-range setSelectedSegmentIndex also produces this value.
    static constexpr int NoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& titles);
    explicit SegmentedControl(const Rect& frame);

    int numberOfSegments() const { return int(segments_.size()); }
    int selectedSegmentIndex() const { return selected_; }
    // Set by code: no event.
    void setSelectedSegmentIndex(int i);
    void insertSegmentWithTitle(const std::string& title, int at, bool animated = false);
    void insertSegmentWithImage(const Image& image, int at, bool animated = false);
    void removeSegmentAtIndex(int i, bool animated = false);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(int i) const;
    void setTitle(const std::string& title, int segment);
    Image imageForSegmentAtIndex(int i) const;
    void setImage(const Image& image, int segment);
    bool isEnabledForSegmentAtIndex(int i) const;
    void setEnabled(bool e, int segment);
    // A momentary control styles the tapped segment and then keeps no selection.
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }
    // Title font and colour per state (normal/selected).
    void setTitleTextAttributes(const Font& f, const Color& c, unsigned state);
    Color titleColorForState(unsigned state) const;

    void touchesEnded(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;
    void describeDetails(std::string& out) const override;

private:
    // One column. Its label is created by rebuild and added as a subview; removal takes the label
    // out of the superview.
    struct Segment {
        std::string title;
        Image image;
        bool enabled = true;
        std::shared_ptr<Label> label;
    };
    void rebuild();
    std::vector<Segment> segments_;
    // Holds an index into segments_ or NoSegment, kept in step by inserts and removals.
    int selected_ = NoSegment;
    bool momentary_ = false;
    // Font and colour keyed by control state, looked up exactly. Only the font falls back to the
    // normal state.
    std::map<unsigned, std::pair<Font, Color>> titleAttributes_;
};

} // namespace ui
