#pragma once
// One badge of a chat row: fan, VIP, user level, super administrator, room administrator or host.
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}

class QBPlayerLiveBottomChatCellView : public ui::View {
public:
    enum class Kind { Fan, Vip, Level, GM, RoomGM, Host };

    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithFanViewLabel(const std::string& label,
                                                                              const std::string& level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithVipViewLabel(const std::string& label,
                                                                              const std::string& level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithLevelViewLabel(long long level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithGMView();
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithRoomGMView();
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithHostView();

    QBPlayerLiveBottomChatCellView(Kind kind, const ui::Rect& frame);

    Kind kind() const { return kind_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    // The text on fan and VIP badges; null on the others.
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    void addImage(const std::string& name, const ui::Rect& frame);
    void addLabel(const std::string& text, const ui::Rect& frame, const ui::Color& color);

    Kind kind_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
};
