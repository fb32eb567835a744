#pragma once
// A single-gift banner of the same family as the combo banner; no screen creates it.
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
}
class SocketMessageVO;

class QBGiftAnimationView : public ui::View {
public:
    QBGiftAnimationView();
    // Placed in the key window, hidden to the left.
    static std::shared_ptr<QBGiftAnimationView> init();

    void getGiftView(const SocketMessageVO& message);
    void aniViewShow();
    void aniViewHide();
    void addAnimationWithLabelGiftNum(const std::shared_ptr<ui::Label>& label);

    bool animationIsHide() const { return animationIsHide_; }
    std::shared_ptr<ui::ImageView> avatar() const { return avatar_; }
    std::shared_ptr<ui::Label> senderLabel() const { return senderLabel_; }
    std::shared_ptr<ui::Label> giftLabel() const { return giftLabel_; }
    std::shared_ptr<ui::ImageView> giftPicture() const { return giftPicture_; }
    std::shared_ptr<ui::Label> countLabel() const { return countLabel_; }

private:
    bool animationIsHide_ = true;
    std::shared_ptr<ui::ImageView> avatar_;
    std::shared_ptr<ui::Label> senderLabel_;
    std::shared_ptr<ui::Label> giftLabel_;
    std::shared_ptr<ui::ImageView> giftPicture_;
    std::shared_ptr<ui::Label> countLabel_;
};
