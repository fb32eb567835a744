#pragma once
// One page of the viewer room's emoji panel: 3 rows of 7 keys spread over the page, 20 faces of the
// emoji list from a start index, and the delete key last.
#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <string>

namespace ui { class Control; }

class EmojiViewDelegate {
public:
    virtual ~EmojiViewDelegate() = default;
    // A face's code, or "删除" for the delete key.
    virtual void selectedEmojiView(const std::string& text) {}
};

class ChatEmojiView : public ui::View {
public:
    static constexpr int kDeleteTag = 888;
    static constexpr int kRows = 3, kColumns = 7;
    static constexpr double kKeySize = 30;

    using ui::View::View;

    // Lays the page out; a list that ends before start + 20 leaves those places empty.
    void loadEmojiView(int startIndex, const base::Value& list);
    void tapAction(ui::Control& sender);

    // Keys laid out so far, the delete key included.
    int count = 0;
    ui::Weak<EmojiViewDelegate> emojiDelegate;
};
