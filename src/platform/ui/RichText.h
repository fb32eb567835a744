#pragma once
// The rich-text container and label of the chat list: runs of text, bundle images, embedded views and
// link runs, laid out for a width (reporting the text height); the label shows a laid-out container, places
// its embedded views and reports taps on links to its delegate.
#include "platform/base/Utf16.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class RichLabel;

class RichTextContainer {
public:
    RichTextContainer() = default;

    // Settings (defaults as the chat list expects them to be).
    Color textColor{51, 51, 51, 1};
    Font font = Font::system(15);
    double lineSpacing = 2;
    double paragraphSpacing = 0;
    double characterSpacing = 1;
    int numberOfLines = 0;  // 0: unlimited

    void appendText(const std::string& text, std::optional<Font> font = std::nullopt,
                    std::optional<Color> color = std::nullopt);
    // A link: `data` comes back to the label's delegate on a tap. underlineStyle 0: none.
    void appendLink(const std::string& text, const std::string& data, std::optional<Font> font = std::nullopt,
                    std::optional<Color> color = std::nullopt, int underlineStyle = 1);
    // A bundle image drawn at `size`, one character position.
    void appendImage(const std::string& name, Size size);
    // An embedded view at its frame size, one character position.
    void appendView(const View::Ptr& view);
    // An image shown in place of the characters of `range` (UTF-16 positions of the container's text).
    void addImage(const std::string& name, Size size, base::Range range);
    // Room for `positions` more positions, so composing a row does not grow the storage step by step.
    void reserve(size_t positions);
    // Back to a new container (default settings, no content, not laid out), keeping its storage for the
    // next content: lists that drop rows as fast as they add them compose the new ones in the old ones.
    void clear();

    // Positions: one per UTF-16 unit of text, one per appended image or view.
    size_t length() const { return units_.size(); }
    // The UTF-16 unit at a position (U+FFFC for images and views; 0 past the end).
    char16_t characterAt(size_t pos) const { return pos < units_.size() ? units_[pos].ch : 0; }
    // Text with U+FFFC at image and view positions, and the plain text without them.
    std::string text() const;
    std::string plainText() const;
    const std::vector<View::Ptr>& views() const { return views_; }
    std::vector<std::string> imageNames() const;

    struct Link {
        base::Range range;
        std::string data;
        Font font;
        Color color;
        int underlineStyle;
    };
    const std::vector<Link>& links() const { return links_; }
    // Font and colour in effect at a position.
    Font fontAt(size_t pos) const;
    Color colorAt(size_t pos) const;

    // Lays the content out in `width` (<= 0: one line); answers and keeps the text height.
    double layoutForWidth(double width);
    double textHeight() const { return height_; }
    double laidOutWidth() const { return width_; }
    Size textSize() const { return {usedWidth_, height_}; }
    // After layout: where each position was placed (images covering a range use the range's first slot).
    Rect rectForPosition(size_t pos) const;
    // After layout: the frame an embedded view takes (its own offset inside its slot kept).
    Rect frameForView(size_t viewIndex) const;
    // The link under a point of the laid-out content, if any.
    const Link* linkAtPoint(Point p) const;

private:
    // Font and colour of a run; a unit names its run's style instead of carrying its own copies.
    struct Style {
        std::optional<Font> font;
        std::optional<Color> color;
    };
    struct Unit {
        char16_t ch = 0;
        int style = -1;  // index into styles_; -1: the container's font and colour
        int link = -1;
        int image = -1;  // index into images_
        int view = -1;   // index into views_
        int cover = -1;  // index into rangeImages_ of the range starting here
    };
    int styleFor(const std::optional<Font>& f, const std::optional<Color>& c);
    const Font& fontRef(size_t pos) const;
    std::vector<Style> styles_;
    struct ImageRun {
        std::string name;
        Size size;
    };
    std::vector<Unit> units_;
    std::vector<ImageRun> images_;
    std::vector<View::Ptr> views_;
    struct ViewSlot {
        Rect frame;  // as appended
        size_t position;
    };
    std::vector<ViewSlot> viewSlots_;  // one per view
    std::vector<Link> links_;
    std::vector<std::pair<base::Range, int>> rangeImages_;  // range -> images_ index
    std::vector<Rect> rects_;
    double width_ = 0, height_ = 0, usedWidth_ = 0;
};

class RichLabelDelegate {
public:
    virtual ~RichLabelDelegate() = default;
    virtual void didSelectLinkWithData(RichLabel& label, const std::string& data) {}
};

class RichLabel : public View {
public:
    RichLabel();
    explicit RichLabel(const Rect& frame);

    const std::shared_ptr<RichTextContainer>& textContainer() const { return container_; }
    // Shows the container; its embedded views move into this label.
    void setTextContainer(const std::shared_ptr<RichTextContainer>& c);
    void setDelegate(Weak<RichLabelDelegate> d) { delegate_ = d; }
    RichLabelDelegate* delegate() const { return delegate_.get(); }
    std::string text() const { return container_ ? container_->plainText() : std::string(); }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void describeDetails(std::string& out) const override;

private:
    std::shared_ptr<RichTextContainer> container_;
    Weak<RichLabelDelegate> delegate_;
};

} // namespace ui
