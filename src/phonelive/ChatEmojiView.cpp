#include "phonelive/ChatEmojiView.h"

#include "chat/FaceButton.h"

void ChatEmojiView::loadEmojiView(int startIndex, const base::Value& list) {
    double gapX = (width() - kColumns * kKeySize) / 8;
    double gapY = (height() - kRows * kKeySize) / 4;
    size_t available = list.is_array() ? list.size() : 0;
    int face = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            ui::Rect frame{gapX + (gapX + kKeySize) * c, gapY + (gapY + kKeySize) * r, kKeySize, kKeySize};
            bool isDelete = r == kRows - 1 && c == kColumns - 1;
            size_t index = size_t(startIndex) + size_t(face++);
            // A short list stops the page at its end rather than reading past it.
            if (!isDelete && (startIndex < 0 || index >= available)) continue;
            auto key = std::make_shared<FaceButton>(frame);
            if (isDelete) {
                key->ui::Button::setImage(ui::Image::named("keyboard_del_pressed"));
                key->setTag(kDeleteTag);
            } else {
                const base::Value& entry = list[index];
                key->setImage(ui::Image::named(base::stringValue(base::member(entry, "png"))),
                              base::stringValue(base::member(entry, "chs")));
            }
            key->addTarget(this, &ChatEmojiView::tapAction, ui::ControlEventTouchUpInside);
            addSubview(key);
            ++count;
        }
    }
}

void ChatEmojiView::tapAction(ui::Control& sender) {
    auto* d = emojiDelegate.get();
    if (!d) return;
    if (sender.tag() == kDeleteTag) {
        d->selectedEmojiView("删除");
        return;
    }
    if (auto* key = dynamic_cast<FaceButton*>(&sender)) d->selectedEmojiView(key->imageText);
}
