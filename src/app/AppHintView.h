#pragma once
// The hint the application shows: a text-only toast or a progress hint (spinner and text) on a rounded
// dark panel centred in its view. It removes itself from its view when it hides.
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class AppHintView : public ui::View {
public:
    enum class Mode { Text, Indeterminate };

    // Adds a hint to the view (shown at once; the show animation is the kit's fade).
    static std::shared_ptr<AppHintView> showHUDAddedTo(const std::shared_ptr<ui::View>& view, bool animated);

    explicit AppHintView(const ui::Rect& frame);

    void setMode(Mode m);
    Mode mode() const { return mode_; }
    void setLabelText(const std::string& text);
    const std::string& labelText() const { return label_->text(); }
    void setMargin(double m) { margin_ = m; setNeedsLayout(); }
    double margin() const { return margin_; }
    void setOpacity(double o);
    double opacity() const { return opacity_; }
    // Offset of the panel from the view's centre.
    void setYOffset(double y) { yOffset_ = y; setNeedsLayout(); }
    double yOffset() const { return yOffset_; }
    bool removeFromSuperViewOnHide = false;

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    bool isHidden() const { return hiddenByHint_; }

    std::shared_ptr<ui::View> panel() const { return panel_; }
    void layoutSubviews() override;
    void describeDetails(std::string& out) const override;

    static constexpr double kDefaultMargin = 20;
    static constexpr double kDefaultOpacity = 0.8;
    static constexpr double kAnimationDuration = 0.3;

private:
    Mode mode_ = Mode::Indeterminate;
    double margin_ = kDefaultMargin;
    double opacity_ = kDefaultOpacity;
    double yOffset_ = 0;
    bool hiddenByHint_ = false;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::View> spinner_;
};
