#include "phonelive/EmotionAttributedString.h"

#include "platform/base/Utf16.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {
constexpr int kEmojiCount = 104;
// The font the layout falls back to where the text carries none.
const ui::Font& defaultFont() {
    static const ui::Font f = ui::Font::system(12);
    return f;
}
} // namespace

ui::Rect EmotionAttributedString::boundsWithSize(const ui::AttributedString& text, ui::Size size) {
    ui::Size s = ui::measureAttributed(text, defaultFont(), size.width);
    if (size.height > 0 && s.height > size.height) s.height = size.height;
    return {0, 0, s.width, s.height};
}

std::vector<std::string> EmotionAttributedString::emojiStringArray() {
    std::vector<std::string> codes;
    codes.reserve(kEmojiCount);
    for (int i = 1; i <= kEmojiCount; ++i) codes.push_back("[f:" + std::to_string(i) + "]");
    return codes;
}

bool EmotionAttributedString::isEmojiCode(std::u16string_view code) {
    // "[f:" + decimal 1..104 without leading zero + "]"
    if (code.size() < 5 || code.size() > 7 || code.substr(0, 3) != u"[f:" || code.back() != u']') return false;
    auto digits = code.substr(3, code.size() - 4);
    if (digits.front() == u'0') return false;
    int n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        n = n * 10 + (c - u'0');
    }
    return n >= 1 && n <= kEmojiCount;
}

ui::Rect EmotionAttributedString::boundsForString(const std::string& text, ui::Size size,
                                                  const ui::TextAttributes& attributes) {
    return boundsWithSize(emotionAttributedStringFrom(text, attributes), size);
}

ui::AttributedString EmotionAttributedString::emotionAttributedStringFrom(const std::string& text,
                                                                          const ui::TextAttributes& attributes) {
    ui::AttributedString rich(text, attributes);
    for (const auto& a : attachmentsForAttributedString(rich)) {
        rich.replaceCharacters({size_t(a.range.location), size_t(a.range.length)},
                               ui::AttributedString::withAttachment(a));
    }
    return rich;
}

std::vector<TQTextAttachment> EmotionAttributedString::attachmentsForAttributedString(ui::AttributedString& text) {
    std::vector<TQTextAttachment> found;
    std::u16string candidate;
    for (size_t i = 0; i < text.length(); ++i) {
        char16_t c = text.utf16()[i];
        bool open = !candidate.empty() && candidate.front() == u'[';
        if (c != u'[' && !open) continue;
        if (c == u'[' && open) candidate.clear();  // a new "[" starts a new candidate
        candidate.push_back(c);
        if (c != u']' && i + 1 != text.length()) continue;
        if (isEmojiCode(candidate)) {
            size_t at = i + 1 - candidate.size();
            text.replaceCharacters({at, candidate.size()}, std::string(" "));
            std::string digits = base::fromUtf16(candidate.substr(3, candidate.size() - 4));
            found.emplace_back("a" + digits + ".png", TQTextAttachment::Range{at, 1});
            i = at;  // the loop moves on to the character after the blank
        }
        candidate.clear();
    }
    return found;
}
