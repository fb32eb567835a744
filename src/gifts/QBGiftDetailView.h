#pragma once
// The gift grid: three columns of two rows in portrait (further rows scroll inside the grid), one row
// of equal tiles in landscape.
#include "gifts/QBGiftImage.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class ScrollView;
}
class ModelGiftDetail;
class QBGiftDetailView;

class QBGiftDetailViewDelegate {
public:
    virtual ~QBGiftDetailViewDelegate() = default;
    virtual void QBGiftDetailViewDidSelectedItem(QBGiftDetailView& view, ui::Button& button, QBGiftImage& image) {}
};

class QBGiftDetailView : public ui::View, public QBGiftImageDelegate {
public:
    QBGiftDetailView(const ui::Rect& frame, bool isHorizontal, bool isOutDoor);
    static std::shared_ptr<QBGiftDetailView> initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor);

    // Adds one tile per gift.
    void getGiftDetails(const std::vector<std::shared_ptr<ModelGiftDetail>>& gifts);
    void QBGiftImageDidSelectedItem(QBGiftImage& image, ui::Button& button) override;

    void setGiftDetailDelegate(ui::Weak<QBGiftDetailViewDelegate> d) { delegate_ = d; }
    const std::vector<std::shared_ptr<QBGiftImage>>& tiles() const { return tiles_; }
    // The scrolling area the tiles sit in (the grid's bounds).
    std::shared_ptr<ui::ScrollView> tileArea() const { return tileArea_; }
    std::shared_ptr<ui::View> lineT() const { return lineT_; }
    std::shared_ptr<ui::View> lineB() const { return lineB_; }

private:
    bool isHorizontal_;
    bool isOutDoor_;
    std::shared_ptr<ui::ScrollView> tileArea_;
    std::shared_ptr<ui::View> lineT_;
    std::shared_ptr<ui::View> lineB_;
    std::vector<std::shared_ptr<QBGiftImage>> tiles_;
    ui::Weak<QBGiftDetailViewDelegate> delegate_;
};
