#pragma once
// The hint kit: a progress hint (spinner and text) or a text-only toast laid over a view. It shows
// and hides with a short fade on the run loop; hidden hints can remove themselves from their view.
// Every hint shown is recorded so tests can read toasts that are already gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace kits {

enum class HintMode { Indeterminate, Text };

class HintView : public ui::View {
public:
    using Ptr = std::shared_ptr<HintView>;
    static constexpr double kFadeDuration = 0.3;

    // A hint covering `view`'s bounds (not yet added).
    explicit HintView(ui::View* view);
    ~HintView() override;
    // Creates a hint, adds it to `view` and shows it.
    static Ptr showHUDAddedTo(ui::View* view, bool animated);
    // Hides the topmost hint of `view`; false when it has none.
    static bool hideHUDForView(ui::View* view, bool animated);
    static Ptr HUDForView(const ui::View* view);

    HintMode mode() const { return mode_; }
    void setMode(HintMode m);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& t);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(const std::string& t);
    // Padding around the content (kit default 20) and the box's background opacity (kit default 0.8).
    double margin() const { return margin_; }
    void setMargin(double m);
    double opacity() const { return opacity_; }
    void setOpacity(double o);
    double yOffset() const { return yOffset_; }
    void setYOffset(double y);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }
    void setCompletionBlock(std::function<void()> fn) { completion_ = std::move(fn); }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    // Shown and not hidden since.
    bool isShowing() const { return showing_; }

    ui::Label& label() { return *label_; }
    void layoutSubviews() override;
    void describeDetails(std::string& out) const override;

    struct Record {
        std::string text;
        std::string details;
        HintMode mode;
        double margin, opacity;
    };
    // Every hint shown since the last reset, oldest first.
    static const std::vector<Record>& history();
    static void resetHistory();

private:
    void done();
    void updateRecord();
    size_t record_ = 0;
    unsigned recordGeneration_ = ~0u;
    HintMode mode_ = HintMode::Indeterminate;
    std::string labelText_, detailsText_;
    double margin_ = 20, opacity_ = 0.8, yOffset_ = 0;
    bool removeOnHide_ = false, showing_ = false;
    unsigned long long hideSeq_ = 0;
    std::function<void()> completion_;
    std::shared_ptr<ui::View> box_, indicator_;
    std::shared_ptr<ui::Label> label_, details_;
};

} // namespace kits
