#pragma once
// The placeholder for a room that is not live: a picture over a tip line. No screen builds it.
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}

class QBNoLivingTipView : public ui::View {
public:
    // Picture centred at the top (70 x 70, "quibra_noLivingImg"), tip line below it; starts hidden.
    explicit QBNoLivingTipView(const ui::Rect& frame);
    // Type 0: the picture "quibra_nolive" fills the view; the tip line is not laid out.
    QBNoLivingTipView(const ui::Rect& frame, int withDefultImageType);

    std::shared_ptr<ui::ImageView> imageV();
    std::shared_ptr<ui::Label> tip();

    // Shows the view with the text.
    void tipTitle(const std::string& title);
    void show();
    void hide();

private:
    std::shared_ptr<ui::ImageView> imageV_;
    std::shared_ptr<ui::Label> tip_;
};
