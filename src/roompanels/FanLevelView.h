#pragma once
// A fan-level badge: the level picture with the fan name drawn over its left part.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class FanLevelView : public ui::View {
public:
    explicit FanLevelView(const ui::Rect& frame = {});
    static std::shared_ptr<FanLevelView> initWithFrame(const ui::Rect& frame) { return std::make_shared<FanLevelView>(frame); }

    std::shared_ptr<ui::ImageView> imgFan;
    std::shared_ptr<ui::Label> labFan;
};
