#pragma once
// One gift tile: picture, name, price and a transparent select button over the picture.
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
}
class ModelGiftDetail;
class QBGiftImage;

class QBGiftImageDelegate {
public:
    virtual ~QBGiftImageDelegate() = default;
    virtual void QBGiftImageDidSelectedItem(QBGiftImage& image, ui::Button& button) {}
};

class QBGiftImage : public ui::View {
public:
    QBGiftImage(const ui::Rect& frame, bool isHorizontal, bool isOutDoor);
    static std::shared_ptr<QBGiftImage> initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor);

    // Fills the tile; null shows the placeholder picture only.
    void getGiftImageData(const std::shared_ptr<ModelGiftDetail>& gift);
    void onClickButtonGiftImg(ui::Button& button);

    // The price text of (price1, price2, price3) by the first rule that fits; empty for no text.
    static std::string priceText(const std::string& price1, const std::string& price2, const std::string& price3);

    void setDelegate(ui::Weak<QBGiftImageDelegate> d) { delegate_ = d; }
    const std::string& giftID() const { return giftID_; }
    std::shared_ptr<ui::ImageView> giftImg() const { return giftImg_; }
    std::shared_ptr<ui::Label> giftName() const { return giftName_; }
    std::shared_ptr<ui::Label> giftAmount() const { return giftAmount_; }
    std::shared_ptr<ui::Button> imgSelectBtn() const { return imgSelectBtn_; }

private:
    std::string giftID_;
    std::shared_ptr<ui::ImageView> giftImg_;
    std::shared_ptr<ui::Label> giftName_;
    std::shared_ptr<ui::Label> giftAmount_;
    std::shared_ptr<ui::Button> imgSelectBtn_;
    ui::Weak<QBGiftImageDelegate> delegate_;
};
