/*
 * Builds an emoji page of FaceButtons in a 3 × 7 grid and passes taps to the weakly held delegate,
 * as codes or the delete word.
 */
#include "chat/FacialView.h"

#include "chat/FaceButton.h"
#include "platform/ui/Screen.h"

void FacialView::loadFacialView(int startIndex, const base::Value& list) {
    double screenWidth = ui::Screen::mainScreen().width();
    // Eight equal gaps around seven 30-point keys: a 375-point screen gives (375 - 210) / 8 =
    // 20.625.
    double g = (screenWidth - kColumns * kKeySize) / 8;
    double h = (height() - kRows * kKeySize) / 4;
    size_t available = list.is_array() ? list.size() : 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            bool isDelete = r == kRows - 1 && c == kColumns - 1;
            // count advances with each key laid out, so the i-th face key takes entry startIndex +
            // i.
            size_t index = size_t(startIndex) + size_t(count);
            // The delete key in the last place is laid out even when the list has run out.
            if (!isDelete && (startIndex < 0 || index >= available)) continue;  // the list ended early
            auto button = std::make_shared<FaceButton>(
                ui::Rect{g + (g + kKeySize) * c, h + (h + kKeySize) * r, kKeySize, kKeySize});
            if (isDelete) {
                // Calls the base class's setImage, so the delete key carries no code.
                button->ui::Button::setImage(ui::Image::named("keyboard_del_pressed"));
                button->setTag(kDeleteTag);
            } else {
                const base::Value& entry = list[index];
                button->setImage(ui::Image::named(base::stringValue(base::member(entry, "png"))),
                                 base::stringValue(base::member(entry, "chs")));
            }
            button->addTarget(this, &FacialView::tapAction, ui::ControlEventTouchUpInside);
            addSubview(button);
            ++count;
        }
    }
}

void FacialView::tapAction(ui::Control& sender) {
    auto* d = delegate.get();
    if (!d) return;
    if (sender.tag() == kDeleteTag) {
        d->selectedFacialView("删除");
        return;
    }
    if (auto* face = dynamic_cast<FaceButton*>(&sender)) d->selectedFacialView(face->imageText);
}
