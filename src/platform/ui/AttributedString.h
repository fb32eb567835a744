#pragma once
// Rich text: a text with attributes over UTF-16 ranges (font, colours, underline, link, inline image).
// An inline image takes one position, the object replacement character U+FFFC.
#include "platform/base/Utf16.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

struct TextAttachment {
    Image image;
    Rect bounds;  // zero: the image's own size
    bool operator==(const TextAttachment&) const = default;
};

struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<Color> backgroundColor;
    std::optional<int> underlineStyle;
    std::optional<std::string> link;
    std::optional<TextAttachment> attachment;
    std::optional<double> kern;
    std::optional<double> lineSpacing;
    std::optional<TextAlignment> alignment;
    bool operator==(const TextAttributes&) const = default;
    // Fields set in `o` override these.
    void merge(const TextAttributes& o);
};

class AttributedString {
public:
    using Range = base::Range;
    static constexpr char32_t kAttachmentCharacter = 0xfffc;

    AttributedString() = default;
    explicit AttributedString(const std::string& text, const TextAttributes& attrs = {});
    // One inline image.
    static AttributedString withAttachment(const TextAttachment& a);

    std::string string() const;
    size_t length() const { return text_.size(); }
    const std::u16string& utf16() const { return text_; }
    bool empty() const { return text_.empty(); }

    void append(const AttributedString& other);
    void append(const std::string& text, const TextAttributes& attrs = {});
    void replaceCharacters(Range r, const std::string& text);
    void replaceCharacters(Range r, const AttributedString& other);
    void insert(const AttributedString& other, size_t at);
    void deleteCharacters(Range r);
    AttributedString substring(Range r) const;

    // Merges the given attribute fields over the range.
    void addAttributes(const TextAttributes& attrs, Range r);
    // Replaces all attributes over the range.
    void setAttributes(const TextAttributes& attrs, Range r);
    void setColor(const Color& c, Range r);
    void setFont(const Font& f, Range r);
    void setColor(const Color& c) { setColor(c, {0, length()}); }
    void setFont(const Font& f) { setFont(f, {0, length()}); }
    // Attributes at a position (empty past the end); `effective` gets the run's range.
    TextAttributes attributesAt(size_t pos, Range* effective = nullptr) const;

    struct Run {
        Range range;
        TextAttributes attributes;
    };
    std::vector<Run> runs() const;
    // Inline images with their positions, in order.
    std::vector<std::pair<size_t, TextAttachment>> attachments() const;

    bool operator==(const AttributedString&) const = default;

private:
    struct Span {
        size_t length;
        TextAttributes attrs;
        bool operator==(const Span&) const = default;
    };
    Range clamp(Range r) const;
    size_t splitAt(size_t pos);  // index of the span starting at pos
    void normalize();
    std::u16string text_;
    std::vector<Span> spans_;
};

} // namespace ui
