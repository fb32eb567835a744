/*
 * Declares a Control subclass that stores title, attributed title, title colour, image and
 * background image per control state. It shows the current state's values through a label and an
 * image view it creates. Subclasses can move the image and title through the three rect methods,
 * and images can also come from URLs through an image-loading hook.
 */
#pragma once
// A button: title, title colour, image and background image per state, with fallback to the normal state.
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include <map>

namespace ui {

// Custom differs from the other types in its title font size (18 against 15) and its default title
// colour (white, against the tint colour or light gray when disabled).
enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    explicit Button(ButtonType type, const Rect& frame = {});
    static std::shared_ptr<Button> withType(ButtonType type) { return std::make_shared<Button>(type); }

    ButtonType buttonType() const { return type_; }

    virtual void setTitle(const std::string& title, unsigned state = ControlStateNormal);
    void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
    void setImage(const Image& image, unsigned state = ControlStateNormal);
    void setBackgroundImage(const Image& image, unsigned state = ControlStateNormal);
    // An attributed title that resolves for the current state, including through fallback, takes
    // precedence over every plain title.
    void setAttributedTitle(const AttributedString& title, unsigned state = ControlStateNormal);
    // Through the image-loading hook, with the placeholder meanwhile.
    void setImageWithUrl(const std::string& url, unsigned state, const Image& placeholder = {});
    void setBackgroundImageWithUrl(const std::string& url, unsigned state, const Image& placeholder = {});

    // What was set for exactly that state (nullptr/null when nothing).
    const std::string* titleForState(unsigned state) const;
    std::optional<Color> titleColorForState(unsigned state) const;
    Image imageForState(unsigned state) const;
    Image backgroundImageForState(unsigned state) const;

    // What shows now: the current state's value, else the normal state's.
    std::string currentTitle() const;
    // Besides the fallback, an unset colour has defaults that depend on the type and on being
    // enabled.
    Color currentTitleColor() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;
    std::optional<AttributedString> currentAttributedTitle() const;

    // Raw pointers to views the button keeps alive; they stay valid as long as the button does.
    Label* titleLabel() const { return titleLabel_.get(); }
    ImageView* imageView() const { return imageView_.get(); }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    // These setters only mark layout as needed; frames change on the next layout pass.
    void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool a) { adjustsImageWhenHighlighted_ = a; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }

    // Subclasses place the picture and the title in rectangles of their own.
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    // Not virtual; it returns the bounds unchanged.
    Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }

    void setEnabled(bool e) override;
    void setSelected(bool s) override;
    void setHighlighted(bool h) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void describeDetails(std::string& out) const override;

private:
    void setup();
    void refresh();
    template <class M> static const typename M::mapped_type* lookup(const M& m, unsigned state);
    Size titleSize() const;

    ButtonType type_ = ButtonType::Custom;
    // Keyed by the control state bits, including combined states such as selected with
    // highlighted.
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Image> images_;
    std::map<unsigned, Image> backgrounds_;
    std::map<unsigned, AttributedString> attributedTitles_;
    // The URL last requested for each state; a load result is applied only if it still matches.
    std::map<unsigned, std::string> imageUrls_, backgroundUrls_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    // Content insets are applied to the bounds to give the content rect and are added in
    // sizeThatFits; title and image insets change only their own rects.
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsImageWhenHighlighted_ = true, showsTouch_ = false;
};

} // namespace ui
